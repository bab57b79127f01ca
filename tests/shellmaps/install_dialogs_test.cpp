/*
 * Drives the ShellMap installation dialogs end to end through the fixture's scripted dialogs. In
 * Form2 the user picks the archive's game and screenshot, and in Form3 the name, comment and web
 * site. openShellMapInstallation then copies the files into a ZephShellMapN folder under the
 * game's Maps folder and writes a catalogue entry. Each modal is queued with driveModal, and each
 * file chooser or input box with answerOpenFile or answerInput, in the order the code opens them.
 * Messages a test should see are declared with expectMessage, and tests check that unexpected()
 * stays at zero. Table tests cover how the map file name picks the game, how the screenshot value
 * follows the choices, and how failed steps leave no catalogue entry.
 */
#include "controls/user_control1.h"
#include "controls/vorn_controls.h"
#include "core/ini_runtime.h"
#include "core/messages.h"
#include "core/paths.h"
#include "core/translation_keys.h"
#include "shellmaps/shellmap_catalogue.h"
#include "shellmaps/shellmap_dialogs.h"
#include "shellmaps/shellmap_install.h"
#include "shellmaps/shellmaps_page.h"
#include "shellmaps/startup_shellmap.h"
#include "tests/shellmaps/shellmap_fixture.h"
#include "tests/support/failing_writes.h"
#include "tests/support/widget_actions.h"

#include <QBuffer>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTest>

using namespace marvok;
using marvok::test::click;
using marvok::test::clickRow;
using marvok::test::in;
using marvok::test::ShellMapTest;
using marvok::test::ZipEntry;

namespace {

// Encodes a 40x25 picture of a single colour as JPEG bytes in memory, so archives can carry a real
// image. The colour lets a later check tell which picture a dialog shows.
QByteArray jpegBytes(const QColor& colour) {
    QImage picture(40, 25, QImage::Format_RGB32);
    picture.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "JPG");
    return bytes;
}

// "Suivant >>" of Form2, "Installer" of Form3.
int pressNext(QDialog& form) {
    // The returned result is what driveModal takes as the dialog's outcome, read right after the
    // click.
    click(in<UserControl1>(form, "CommandButton2"));
    return form.result();
}

// CommandButton3 carries the Cancel key on both Form2 and Form3, so one helper closes either
// dialog.
int cancel(QDialog& form) {
    click(in<UserControl1>(form, "CommandButton3"));
    return form.result();
}

// Adds to ShellMapTest an archive path inside the games folder and a record of each game the
// installation asks to list again.
class InstallTest : public ShellMapTest {
protected:
    InstallTest()
        : archive(joinPath(games.folder(), QStringLiteral("pack.zip"))) {}

    // An archive whose files lie in a folder, as archives often come.
    void makeArchive(const QByteArray& mapName, bool withImage = true) {
        // Every entry sits under Pack/, yet the first test expects readme.txt, the map and
        // shot.jpg directly in the entry folder, so the installation drops that folder level.
        std::vector<ZipEntry> entries = {{"Pack/" + mapName, "CkMp map", {}},
                                         {"Pack/readme.txt", "Lisez-moi", {}}};
        // Without the image the archive offers nothing to pick through Option1, which
        // AnArchiveWithoutImagesLeavesOnlyTheOtherFile relies on.
        if (withImage)
            entries.push_back({"Pack/shot.jpg", jpegBytes(Qt::blue), {}});
        test::makeZip(archive, entries);
    }

    // Reads one key of a game's catalogue through the INI runtime, e.g. value(Generals, "Global",
    // "Count") gives the number of entries.
    QString value(GameKind game, const QString& section, const char* key) const {
        return INIRuntime().ReadINI(section, QLatin1String(key), cataloguePath(game));
    }

    // Runs the dialogs for `archive` as the page does; `form2` drives Form2, `form3` (when given) Form3.
    bool runInstallation(const std::function<int(QDialog&)>& form2,
                         const std::function<int(QDialog&)>& form3 = {},
                         const QString& commandLineArchive = QString()) {
        // An empty command-line archive makes the installation ask for a file, so the chooser's
        // answer is queued. A given archive skips the chooser.
        if (commandLineArchive.isEmpty())
            dialogs.answerOpenFile(archive);
        // Modals are queued in the order they open: Form2 first, then Form3 only when a script is
        // given. Tests that stop at Form2 therefore queue just one.
        dialogs.driveModal(form2);
        if (form3)
            dialogs.driveModal(form3);
        // The callback records each game the installation asks to list again, and tests compare
        // the record with the games they expect.
        return openShellMapInstallation(commandLineArchive,
                                        [this](GameKind game) { listed.push_back(game); });
    }

    QString archive;
    std::vector<GameKind> listed;
};

} // namespace

// The Generals catalogue already holds one entry, so the new one becomes entry 1 (Count 2) in
// folder ZephShellMap1. The stale file left in the temporary folder must not reach that folder, as
// the exact folder listing below shows.
TEST_F(InstallTest, AnArchiveBecomesTheNextEntryWithItsScreenshotAndInformation) {
    makeArchive("ShellMap1.map");
    writeCatalogueFile(Generals, catalogueText(1, {QStringLiteral("Ancienne")}));
    test::writeBytes(joinPath(temporaryFolder(), QStringLiteral("stale.map")), "left by the last install");
    const QString entryFolder = joinPath(install(Generals), QStringLiteral("Maps/ZephShellMap1"));

    const bool made = runInstallation(
        [&](QDialog& form) {
            EXPECT_EQ(form.windowTitle(), QStringLiteral("Ajouter une ShellMap"));
            EXPECT_EQ(in<QLabel>(form, "Label4")->text(), archive);
            EXPECT_EQ(in<QComboBox>(form, "Combo1")->currentIndex(), Generals);
            auto* images = in<QListWidget>(form, "File1");
            EXPECT_EQ(images->count(), 1);
            EXPECT_EQ(images->item(0)->text(), QStringLiteral("shot.jpg"));
            auto* check = in<VornCheckBox>(form, "Check1");
            EXPECT_TRUE(check->isEnabled());
            // Before Check1 is ticked, the screenshot frame and the other-file button are disabled
            // while Next is already enabled.
            EXPECT_FALSE(in<QGroupBox>(form, "Frame1")->isEnabled());
            EXPECT_FALSE(in<UserControl1>(form, "CommandButton1")->isEnabled());
            auto* next = in<UserControl1>(form, "CommandButton2");
            EXPECT_TRUE(next->isEnabled());

            click(check);
            EXPECT_TRUE(in<QGroupBox>(form, "Frame1")->isEnabled());
            EXPECT_TRUE(in<VornOptionButton>(form, "Option1")->isEnabled());
            click(in<VornOptionButton>(form, "Option1"));
            // Choosing Option1 with no row selected holds Next back until one of the archive's
            // images is picked.
            EXPECT_FALSE(next->isEnabled()); // no image chosen yet
            clickRow(images, 0);
            EXPECT_TRUE(next->isEnabled());
            return pressNext(form);
        },
        [&](QDialog& form) {
            EXPECT_EQ(in<QLabel>(form, "Label6")->text(), catalogueDate());
            const QImage shown = in<QLabel>(form, "Image1")->pixmap().toImage();
            // The centre pixel must be strongly blue and barely red, which shows the blue shot.jpg
            // from the archive is what Image1 displays.
            const QColor middle = shown.pixelColor(shown.width() / 2, shown.height() / 2);
            EXPECT_GT(middle.blue(), 200);
            EXPECT_LT(middle.red(), 60);
            // The name field starts as "ShellMap", and the test replaces it with "Canyon".
            EXPECT_EQ(in<QLineEdit>(form, "Text1")->text(), QStringLiteral("ShellMap"));
            in<QLineEdit>(form, "Text1")->setText(QStringLiteral("Canyon"));
            in<QPlainTextEdit>(form, "Text2")->setPlainText(QStringLiteral("Deux lignes\nde texte"));
            in<QLineEdit>(form, "Text3")->setText(QStringLiteral("http://example.org/canyon"));
            click(in<UserControl1>(form, "CommandButton2"));
            return form.result();
        });

    EXPECT_TRUE(made);
    EXPECT_EQ(dialogs.unexpected(), 0);
    EXPECT_TRUE(dialogs.messages().empty());
    EXPECT_EQ(listFolder(entryFolder, QStringLiteral("*.*"), EntryKind::FilesAndFolders),
              QStringList({QStringLiteral("readme.txt"), QStringLiteral("ShellMap1.map"),
                           QStringLiteral("shot.jpg")}));
    EXPECT_EQ(value(Generals, QStringLiteral("Global"), "Count"), QStringLiteral("2"));
    const CatalogueEntry entry = readCatalogueEntry(cataloguePath(Generals), 1);
    // The comment's line break is stored as a space: "Deux lignes\nde texte" reads back as "Deux
    // lignes de texte". The screenshot points into the new entry folder.
    EXPECT_EQ(entry, (CatalogueEntry{catalogueDate(), joinPath(entryFolder, QStringLiteral("shot.jpg")),
                                     QStringLiteral("Canyon"), QStringLiteral("Deux lignes de texte"),
                                     QStringLiteral("http://example.org/canyon")}));
    // Adding an entry leaves the earlier entry 0 and its name as they were.
    EXPECT_EQ(readCatalogueEntry(cataloguePath(Generals), 0).name, QStringLiteral("Ancienne"));
    EXPECT_EQ(listed, std::vector<GameKind>({Generals}));
    // After the install, both the relisted game and the current catalogue are Generals.
    EXPECT_EQ(currentCatalogue(), cataloguePath(Generals));
}

// Each case builds a fresh world, packs a screenshot and possibly a map file, and may remove one
// game's install folder. It then runs Form2 with a chosen game. On refusal, one message with that
// number appears, Form2 stays open and no catalogue is written. On success the map lands in
// ZephShellMap0 of the target game. Per the table, ShellMapMD names go to Zero Hour, ShellMap1
// names go to Generals or The Battle for Middle-earth, other names are refused, and letter case
// does not matter.
TEST(InstallTable, TheMapFileChoosesTheGame) {
    struct Case {
        const char* what;
        QByteArray map; // empty: no map file
        GameKind chosen;
        bool commandLine;
        GameKind uninstalled; // one game taken out of the environment; Generals stays
        int refusal;          // 0: installed
        GameKind target;
    };
    // From the command line the map file overrides the combo: ShellMapMD installs to Zero Hour
    // although Generals is chosen. With Zero Hour missing, that path is refused with 10, the same
    // number as choosing Generals for that map, rather than with the not-installed message.
    const Case cases[] = {
        {"a Zero Hour ShellMap needs Zero Hour chosen", "ShellMapMD.map", Generals, false, Generals, 10, {}},
        {"letter case does not matter", "shellmapmd.map", ZeroHour, false, Generals, 0, ZeroHour},
        {"given on the command line it goes to Zero Hour", "ShellMapMD.map", Generals, true, Generals, 0,
         ZeroHour},
        {"a Generals ShellMap does not go to Zero Hour", "ShellMap1.map", ZeroHour, false, Generals, 11, {}},
        {"a Generals ShellMap may go to The Battle for Middle-earth", "SHELLMAP1.MAP", BattleForMiddleEarth,
         false, Generals, 0, BattleForMiddleEarth},
        {"another map file is no ShellMap", "Desert.map", Generals, false, Generals, 13, {}},
        {"no map file at all", "", Generals, false, Generals, 13, {}},
        {"a chosen game that is not installed is refused",
         "ShellMap1.map",
         BattleForMiddleEarth,
         false,
         BattleForMiddleEarth,
         Msg::ShellMapGameNotInstalled,
         {}},
        {"Zero Hour not installed",
         "ShellMapMD.map",
         ZeroHour,
         false,
         ZeroHour,
         Msg::ShellMapGameNotInstalled,
         {}},
        {"Zero Hour not installed, from the command line",
         "ShellMapMD.map",
         Generals,
         true,
         ZeroHour,
         10,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::ShellMapWorld world;
        if (c.refusal != 0)
            world.dialogs.expectMessage(c.refusal);
        const QString zip = joinPath(world.games.folder(), QStringLiteral("pack.zip"));
        std::vector<ZipEntry> entries = {{"Pack/shot.jpg", jpegBytes(Qt::green), {}}};
        if (!c.map.isEmpty())
            entries.push_back({"Pack/" + c.map, "CkMp", {}});
        test::makeZip(zip, entries);
        // Generals stands for "nothing removed", since Generals stays installed in every case.
        if (c.uninstalled != Generals)
            environment().InstallFolder[c.uninstalled].clear();
        if (!c.commandLine)
            world.dialogs.answerOpenFile(zip);
        // On refusal the dialog must still be visible after Next, so the script cancels it itself.
        world.dialogs.driveModal([&](QDialog& form) {
            in<QComboBox>(form, "Combo1")->setCurrentIndex(c.chosen);
            const int result = pressNext(form);
            if (c.refusal != 0) {
                EXPECT_TRUE(form.isVisible()); // the dialog stays open
                return cancel(form);
            }
            return result;
        });
        // A successful Form2 opens Form3, which is cancelled here; the entry is still written,
        // just without a name.
        if (c.refusal == 0)
            world.dialogs.driveModal(cancel);
        // A command-line archive comes wrapped in double quotes, and the installation still finds
        // the file inside them.
        const bool made = openShellMapInstallation(c.commandLine ? u'"' + zip + u'"' : QString(), {});

        EXPECT_EQ(made, c.refusal == 0);
        const auto messages = world.dialogs.messages();
        if (c.refusal == 0) {
            EXPECT_TRUE(messages.empty());
            EXPECT_EQ(catalogueCount(cataloguePath(c.target)), 1);
            // Closing the information dialog leaves the entry without a name.
            EXPECT_EQ(INIRuntime().ReadINI(QStringLiteral("ShellMap0"), QStringLiteral("Name"),
                                           cataloguePath(c.target)),
                      QString());
            EXPECT_TRUE(QFile::exists(
                joinPath(world.install(c.target), u"Maps/ZephShellMap0/" + QString::fromLatin1(c.map))));
        } else {
            ASSERT_EQ(messages.size(), 1u);
            EXPECT_EQ(messages[0].number, c.refusal);
            // Every refusal in this table is shown with style 16.
            EXPECT_EQ(messages[0].style, 16);
            // A refusal writes no catalogue for any of the three games.
            for (GameKind game : {Generals, ZeroHour, BattleForMiddleEarth})
                EXPECT_FALSE(QFile::exists(cataloguePath(game)));
        }
        EXPECT_EQ(world.dialogs.unexpected(), 0);
    }
}

// When the chosen game is not installed, the refusal text names that game in full.
TEST_F(InstallTest, TheRefusalOfAGameNotInstalledNamesIt) {
    dialogs.expectMessage(40);
    makeArchive("ShellMap1.map");
    environment().InstallFolder[BattleForMiddleEarth].clear();
    runInstallation([](QDialog& form) {
        in<QComboBox>(form, "Combo1")->setCurrentIndex(BattleForMiddleEarth);
        // Next's result is dropped because the refusal keeps the dialog open; cancel then closes
        // it.
        pressNext(form);
        return cancel(form);
    });
    ASSERT_EQ(dialogs.messages().size(), 1u);
    EXPECT_EQ(
        dialogs.messages()[0].text,
        QStringLiteral("Le jeu Bataille pour la Terre du Milieu n'a pas été détecté sur votre ordinateur. "
                       "Impossible d'installer la ShellMap."));
}

// An unticked Check1 stores no screenshot. Ticked with nothing picked, it stores an empty value. A
// file chosen through CommandButton1 is stored by its own path, even without an option selected.
// Option1 with the first image row stores that image's path inside the installed entry folder. The
// image chooser opens only when the box is ticked and another file is asked for.
TEST(InstallTable, TheScreenshotValueFollowsTheChoices) {
    struct Case {
        const char* what;
        bool tick;
        int option; // 0 none, 1 the archive's image, 2 another file
        bool chooseOther;
        const char* expected; // "entry": the archive's image in the entry's folder, "other", or empty
    };
    const Case cases[] = {
        {"no screenshot asked for", false, 0, true, ""},
        {"asked for, nothing chosen", true, 0, false, ""},
        {"asked for, another file chosen without an option", true, 0, true, "other"},
        {"the archive's image", true, 1, false, "entry"},
        {"another file", true, 2, true, "other"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::ShellMapWorld world;
        const QString zip = joinPath(world.games.folder(), QStringLiteral("pack.zip"));
        test::makeZip(zip, {{"ShellMap1.map", "CkMp", {}}, {"shot.jpg", jpegBytes(Qt::blue), {}}});
        const QString other = joinPath(world.games.folder(), QStringLiteral("elsewhere/other.bmp"));
        test::writePicture(other, Qt::yellow);
        world.dialogs.answerOpenFile(zip);
        world.dialogs.driveModal([&](QDialog& form) {
            if (c.tick)
                click(in<VornCheckBox>(form, "Check1"));
            if (c.option == 1) {
                click(in<VornOptionButton>(form, "Option1"));
                clickRow(in<QListWidget>(form, "File1"), 0);
            } else if (c.option == 2) {
                click(in<VornOptionButton>(form, "Option2"));
            }
            // Once a file is chosen, Label2 shows its path and Label3 becomes visible.
            if (c.chooseOther && c.tick) {
                world.dialogs.answerOpenFile(other);
                click(in<UserControl1>(form, "CommandButton1"));
                EXPECT_EQ(in<QLabel>(form, "Label2")->text(), other);
                EXPECT_TRUE(in<QLabel>(form, "Label3")->isVisible());
            }
            return pressNext(form);
        });
        world.dialogs.driveModal(cancel);
        ASSERT_TRUE(openShellMapInstallation(QString(), {}));
        const QString expected =
            QString::fromLatin1(c.expected) == u"entry"
                ? joinPath(world.install(Generals), QStringLiteral("Maps/ZephShellMap0/shot.jpg"))
                : (QString::fromLatin1(c.expected) == u"other" ? other : QString());
        EXPECT_EQ(readCatalogueEntry(cataloguePath(Generals), 0).screenShot, expected);
        // Counts only the file choosers opened with the image filter, which tells them apart from
        // the archive chooser.
        const auto images = std::count_if(world.dialogs.calls().begin(), world.dialogs.calls().end(),
                                          [](const DialogCall& call) {
                                              return call.kind == DialogCall::Kind::OpenFile &&
                                                     call.filter == u"Images|*.jpeg;*.jpg;*.bmp;*.gif";
                                          });
        EXPECT_EQ(images, c.chooseOther && c.tick ? 1 : 0);
    }
}

// With no image in the archive, Option1 stays disabled even after ticking, and Option2 is selected
// from the start (value 1). Answering CommandButton4's archive chooser with nothing closes Form2,
// and no catalogue is written.
TEST_F(InstallTest, AnArchiveWithoutImagesLeavesOnlyTheOtherFile) {
    makeArchive("ShellMap1.map", false);
    runInstallation([this](QDialog& form) {
        auto* fromZip = in<VornOptionButton>(form, "Option1");
        auto* fromFile = in<VornOptionButton>(form, "Option2");
        EXPECT_FALSE(fromZip->isEnabled());
        EXPECT_EQ(fromFile->value(), 1);
        // No screenshot is asked for yet, so nothing holds the installation back.
        EXPECT_TRUE(in<UserControl1>(form, "CommandButton2")->isEnabled());
        click(in<VornCheckBox>(form, "Check1"));
        EXPECT_FALSE(fromZip->isEnabled());
        EXPECT_TRUE(fromFile->isEnabled());
        EXPECT_TRUE(in<UserControl1>(form, "CommandButton1")->isEnabled());
        // Cancelling another choice of archive closes the dialog.
        dialogs.answerOpenFile(QString());
        click(in<UserControl1>(form, "CommandButton4"));
        EXPECT_FALSE(form.isVisible());
        return form.result();
    });
    EXPECT_FALSE(QFile::exists(cataloguePath(Generals)));
    EXPECT_EQ(dialogs.unexpected(), 0);
}

// Cancelling the first archive chooser returns false after exactly one dialog call, which uses the
// ZIP filter. A file left in the temporary folder stays, so nothing there is touched before an
// archive is chosen.
TEST_F(InstallTest, CancellingTheArchiveChoiceClosesWithoutAChange) {
    const QString left = joinPath(temporaryFolder(), QStringLiteral("left.map"));
    test::writeBytes(left, "from the last install");
    dialogs.answerOpenFile(QString());
    EXPECT_FALSE(openShellMapInstallation(QString(), {}));
    ASSERT_EQ(dialogs.calls().size(), 1u);
    EXPECT_EQ(dialogs.calls()[0].filter, QStringLiteral("Fichiers ZIP (*.zip)|*.zip"));
    EXPECT_TRUE(QFile::exists(left));
    EXPECT_EQ(dialogs.unexpected(), 0);
}

// The map is encrypted with "secret", and the queued input answers the password prompt. The test
// checks the prompt's text, empty title and empty initial path; no message is shown and the map
// still reaches ZephShellMap0.
TEST_F(InstallTest, AnEncryptedArchiveAsksForItsPassword) {
    test::makeZip(archive, {{"ShellMap1.map", "CkMp", "secret"}});
    dialogs.answerInput(QStringLiteral("secret"));
    runInstallation(pressNext, cancel);
    const auto input =
        std::find_if(dialogs.calls().begin(), dialogs.calls().end(),
                     [](const DialogCall& call) { return call.kind == DialogCall::Kind::Input; });
    ASSERT_NE(input, dialogs.calls().end());
    EXPECT_EQ(input->text, QStringLiteral("Please Enter The Password!"));
    EXPECT_EQ(input->title, QString());
    EXPECT_EQ(input->initialPath, QString());
    EXPECT_TRUE(dialogs.messages().empty());
    EXPECT_TRUE(
        QFile::exists(joinPath(install(Generals), QStringLiteral("Maps/ZephShellMap0/ShellMap1.map"))));
}

// A symbolic link stands where the Generals catalogue should be. The failure shows
// ShellMapInstallFailed with the code 000 and style 0, Form2 stays open, and the already copied
// map stays in ZephShellMap0.
TEST_F(InstallTest, FailedWritesAreReportedWithTheirDigits) {
    dialogs.expectMessage(Msg::ShellMapInstallFailed);
    makeArchive("ShellMap1.map");
    // A link where the catalogue should be: it reads, but no write goes through it.
    const QString elsewhere = joinPath(games.folder(), QStringLiteral("elsewhere.ini"));
    test::writeBytes(elsewhere, "[Global]\r\n");
    ASSERT_TRUE(QFile::link(elsewhere, cataloguePath(Generals)));
    runInstallation([](QDialog& form) {
        pressNext(form);
        EXPECT_TRUE(form.isVisible());
        return cancel(form);
    });
    ASSERT_EQ(dialogs.messages().size(), 1u);
    EXPECT_EQ(dialogs.messages()[0].number, Msg::ShellMapInstallFailed);
    EXPECT_EQ(dialogs.messages()[0].text,
              QStringLiteral("Erreur pendant l'installation de la ShellMap.\r\n\r\nCode d'erreur : 000"));
    EXPECT_EQ(dialogs.messages()[0].style, 0);
    // The copied files stay.
    EXPECT_TRUE(
        QFile::exists(joinPath(install(Generals), QStringLiteral("Maps/ZephShellMap0/ShellMap1.map"))));
}

// Form3 runs on its own over a Zero Hour catalogue. An emptied name gives ShellMapNameMissing with
// style 48 and keeps the dialog open; with a name the entry is saved and Zero Hour is listed
// again. A catalogue path that is a folder then makes the save fail with a message, and only
// cancel closes that form.
TEST_F(InstallTest, TheInformationDialogNeedsANameAndReportsFailedWrites) {
    dialogs.expectMessage(Msg::ShellMapNameMissing);
    dialogs.expectMessage(Msg::ShellMapInfoNotSaved);
    writeCatalogueFile(ZeroHour, "[Global]\r\nCount=1\r\n[ShellMap0]\r\nDate=05/06/2024\r\n");
    currentCatalogue() = cataloguePath(ZeroHour);
    environment().CurrentGame = ZeroHour;
    {
        // load() fills the form from the current catalogue before it is shown, so Label6 carries
        // ShellMap0's Date.
        Form3 form([this](GameKind game) { listed.push_back(game); });
        form.load();
        dialogs.driveModal([](QDialog& dialog) {
            EXPECT_EQ(in<QLabel>(dialog, "Label6")->text(), QStringLiteral("05/06/2024"));
            in<QLineEdit>(dialog, "Text1")->clear();
            click(in<UserControl1>(dialog, "CommandButton2"));
            EXPECT_TRUE(dialog.isVisible());
            in<QLineEdit>(dialog, "Text1")->setText(QStringLiteral("Banquise"));
            click(in<UserControl1>(dialog, "CommandButton2"));
            return dialog.result();
        });
        EXPECT_EQ(dialogs.runModal(form), QDialog::Accepted);
    }
    ASSERT_EQ(dialogs.messages().size(), 1u);
    EXPECT_EQ(dialogs.messages()[0].number, Msg::ShellMapNameMissing);
    EXPECT_EQ(dialogs.messages()[0].style, 48);
    EXPECT_EQ(value(ZeroHour, QStringLiteral("ShellMap0"), "Name"), QStringLiteral("Banquise"));
    EXPECT_EQ(value(ZeroHour, QStringLiteral("ShellMap0"), "URL"), QStringLiteral("http://"));
    EXPECT_EQ(listed, std::vector<GameKind>({ZeroHour}));

    // Clears the recorded calls so the second half counts only its own message.
    dialogs.clear();
    // A folder at the catalogue path makes the information write fail.
    currentCatalogue() = joinPath(games.folder(), QStringLiteral("a folder"));
    QDir().mkpath(currentCatalogue());
    Form3 failing;
    failing.load();
    dialogs.driveModal([](QDialog& dialog) {
        click(in<UserControl1>(dialog, "CommandButton2"));
        EXPECT_TRUE(dialog.isVisible());
        return cancel(dialog);
    });
    EXPECT_EQ(dialogs.runModal(failing), QDialog::Rejected);
    ASSERT_EQ(dialogs.messages().size(), 1u);
    EXPECT_EQ(dialogs.messages()[0].text,
              QStringLiteral("Erreur pendant l'enregistrement des informations.\r\n\r\nCode d'erreur : 000"));
}

// The page's Add button runs the whole installation, and the list then shows the new entry under
// the name typed in Form3.
TEST_F(InstallTest, AddOnThePageInstallsAndListsTheNewEntry) {
    makeArchive("ShellMap1.map");
    QWidget panel;
    panel.resize(660, 470);
    ShellMapsPage page(&panel);
    page.ListShellMaps(Generals);
    dialogs.answerOpenFile(archive);
    dialogs.driveModal(pressNext);
    dialogs.driveModal([](QDialog& form) {
        in<QLineEdit>(form, "Text1")->setText(QStringLiteral("Canyon"));
        return pressNext(form);
    });
    click(page.addButton());
    auto* list = panel.findChild<QListWidget*>(QStringLiteral("ListView1"));
    ASSERT_EQ(list->count(), 1);
    EXPECT_EQ(list->item(0)->text(), QStringLiteral("Canyon"));
    EXPECT_EQ(dialogs.unexpected(), 0);
}

// Each control is found by object name, and its translation key must match the table; nullptr
// means the key is empty. The page's controls and Form4's title are checked the same way.
TEST_F(InstallTest, EveryControlCarriesItsNameAndTranslationKey) {
    const std::pair<const char*, const char*> form2Keys[] = {
        {"Label1", "File"},           {"Label5", "Game"},           {"Frame1", "Capture"},
        {"Option1", "CaptureZIP"},    {"Option2", "CaptureFile"},   {"Check1", "AddCapture"},
        {"CommandButton1", "Choose"}, {"CommandButton4", "Choose"}, {"CommandButton2", "Next"},
        {"CommandButton3", "Cancel"}, {"Label4", nullptr},          {"File1", nullptr},
        {"Label2", nullptr},          {"Label3", nullptr},          {"Combo1", nullptr},
    };
    const std::pair<const char*, const char*> form3Keys[] = {
        {"Frame1", "GeneralInfo"},    {"Label1", "Name"},    {"Label3", "Date"},
        {"Label4", "Comment"},        {"Label7", "WebSite"}, {"CommandButton2", "Install"},
        {"CommandButton3", "Cancel"}, {"Text1", nullptr},    {"Label6", nullptr},
        {"Text2", nullptr},           {"Text3", nullptr},    {"Image1", nullptr},
    };
    const std::pair<const char*, const char*> form4Keys[] = {
        {"Label1", "ShellMapDetected"}, {"Check1", "HideMessage"}, {"Command1", "OK"}};
    // A generic lambda, so the same check takes key tables of different lengths.
    const auto check = [](QWidget& window, const auto& keys) {
        for (const auto& [name, key] : keys) {
            SCOPED_TRACE(name);
            const QWidget* control = window.findChild<QWidget*>(QString::fromLatin1(name));
            ASSERT_NE(control, nullptr);
            EXPECT_EQ(translationKey(control), QString::fromLatin1(key ? key : ""));
        }
    };
    Form2 form2;
    check(form2, form2Keys);
    Form3 form3;
    check(form3, form3Keys);
    Form4 form4;
    check(form4, form4Keys);
    EXPECT_EQ(form4.windowTitle(), QStringLiteral("ShellMap détectée"));

    QWidget panel;
    panel.resize(660, 470);
    ShellMapsPage page(&panel);
    const std::pair<const char*, const char*> pageKeys[] = {
        {"Label21", "InstShellMaps"}, {"Label24", "Date"},          {"Label25", "Description"},
        {"CommandButton1", "Add"},    {"CommandButton2", "Delete"}, {"ListView1", nullptr},
        {"SMName", nullptr},          {"SMDate", nullptr},          {"SMDescription", nullptr},
        {"SMURL", nullptr},           {"Image4", nullptr},
    };
    check(panel, pageKeys);
}

// A ShellMap that could not be unpacked whole, or whose folder or files could not be made, is reported
// and gets no catalogue entry.
TEST_F(InstallTest, AFailedStepIsReportedAndWritesNoCatalogueEntry) {
    // The messages both cases may show are declared once, before the loop.
    dialogs.expectMessage(66);
    dialogs.expectMessage(Msg::NoShellMapFound);
    dialogs.expectMessage(62);
    const QString maps = joinPath(install(Generals), QStringLiteral("Maps"));
    const struct {
        const char* what;
        std::vector<ZipEntry> contents;
        std::function<void()> prepare;
        std::vector<int> messages;
    } cases[] = {
        {"an entry whose password was not given",
         {{"ShellMap1.map", "CkMp", {}}, {"ShellMap1.tga", "tga", "secret"}},
         [] {},
         {Msg::ArchiveEntriesSkipped, 13}},
        {"the Maps folder cannot be made",
         {{"ShellMap1.map", "CkMp", {}}},
         [&] { test::writeBytes(maps, "a file in the way"); },
         {Msg::InstallCopyFailed}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from an empty install folder and no Generals catalogue.
        QDir(install(Generals)).removeRecursively();
        QDir().mkpath(install(Generals));
        QFile::remove(cataloguePath(Generals));
        // The second case puts a file named Maps where the Maps folder must be created.
        c.prepare();
        test::makeZip(archive, c.contents);
        // The empty answer leaves the password prompt unanswered, so the encrypted tga is not
        // unpacked in the first case.
        dialogs.answerInput(QString());
        const bool made = runInstallation([](QDialog& form) {
            pressNext(form);
            EXPECT_TRUE(form.isVisible());
            return cancel(form);
        });
        EXPECT_FALSE(made);
        EXPECT_FALSE(QFile::exists(cataloguePath(Generals)));
        std::vector<int> numbers;
        for (const DialogCall& call : dialogs.messages())
            numbers.push_back(call.number);
        // The message numbers must match the case exactly and in order.
        EXPECT_EQ(numbers, c.messages);
        dialogs.clear();
    }
}

// The disk fills up while the files are copied: the failure is told and the half-made entry goes.
TEST_F(InstallTest, ACopyThatFailsLeavesNoEntryNorFolder) {
    // The 20000-byte map is far larger than the 4096-byte file size limit below, so copying it
    // must fail.
    test::makeZip(archive, {{"ShellMap1.map", QByteArray(20000, 'm'), {}}, {"readme.txt", "lisez", {}}});
    ASSERT_TRUE(unpackIntoTemporaryFolder(archive, {}));
    // Runs the install directly on the unpacked folder under the size limit and turns the outcome
    // into text: either the failure's description or "installed".
    const std::optional<QString> outcome = test::runWithFileSizeLimit(4096, [] {
        const InstalledEntry entry = installCatalogueEntry(temporaryFolder(), Generals, environment(), {});
        return entry.failure ? entry.failure->describe() : QStringLiteral("installed");
    });
    ASSERT_TRUE(outcome.has_value());
    EXPECT_TRUE(outcome->contains(QStringLiteral("File too large"))) << outcome->toStdString();
    // No catalogue and an empty Maps content show that the half-made entry and its folder were
    // removed.
    EXPECT_FALSE(QFile::exists(cataloguePath(Generals)));
    EXPECT_EQ(mapsContent(Generals), QStringList());
}
