/*
 * Tests the startup option, mod and map pages, built on a bare panel. Their list widgets and
 * UserControl1 buttons are driven with simulated mouse and key input. The checks cover the
 * settings store, the files on disk, the labels, and the messages the scripted dialog service
 * records. The fixture creates the services on a GameSetup store and reads install and player
 * folders before any page is built. Tests queue answers with answerMessage before pressing a
 * button that asks a question. Widgets are found by object name, so renaming a child in the pages
 * breaks these lookups.
 */
#include "controls/user_control1.h"
#include "core/ini_runtime.h"
#include "core/messages.h"
#include "launch/launch_pages.h"
#include "launch/startup_options.h"
#include "tests/app/app_fixture.h"
#include "tests/support/scripted_dialogs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QTest>
#include <gtest/gtest.h>

using namespace marvok;
using marvok::test::GameSetup;

namespace {

// The members are built in order, games then dialogs then panel, so the store exists before the
// constructor body creates the services on it.
class PagesTest : public ::testing::Test {
protected:
    PagesTest() {
        createServices(games.store());
        readInstallFolders(registry(), environment());
        composePlayerFolders(registry(), environment());
        panel.resize(660, 470);
    }
    // Searches all descendants of the panel by object name. A missing widget is reported by name
    // and nullptr is returned.
    template <typename T = QWidget> T* child(const char* name) {
        T* found = panel.findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    // Clicks the centre of the row's rectangle on the viewport, so the row is selected and made
    // current through the list's own mouse handling.
    void clickRow(QListWidget* list, int row) {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(list->item(row)).center());
    }
    // Sets the check state directly instead of clicking the check box, so the page reacts only to
    // the state change and the current row stays as it was.
    void toggleRow(QListWidget* list, int row) {
        QListWidgetItem* item = list->item(row);
        item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    }
    void press(const char* button) {
        auto* control = child<UserControl1>(button);
        QTest::mouseClick(control, Qt::LeftButton, {}, control->rect().center());
    }
    // Reads from the same store the pages write to.
    QString stored(const QString& name) {
        return registry().GetString(HKEY_LOCAL_MACHINE, SettingsKey, name);
    }
    QStringList rows(QListWidget* list) {
        QStringList texts;
        for (int i = 0; i < list->count(); ++i)
            texts << list->item(i)->text();
        return texts;
    }

    GameSetup games;
    ScriptedDialogService dialogs;
    QWidget panel;
};

} // namespace

TEST_F(PagesTest, StartupOptionsAreListedTickedAndStored) {
    // Two saves are pressed below, and each shows StartupOptionsSaved once.
    dialogs.expectMessage(Msg::StartupOptionsSaved, 2);
    INIRuntime ini;
    // The middle name is empty, and it still gets a row of its own.
    ini.WriteINI(QStringLiteral("ZH"), QStringLiteral("Options"), QStringLiteral("noshellmap,,shaders"),
                 optionsFilePath());
    ini.WriteINI(QStringLiteral("Gen"), QStringLiteral("Options"), QString(), optionsFilePath());
    // " -noshaders" ticks "shaders" by substring and the empty name trivially, but not
    // "noshellmap".
    EXPECT_TRUE(registry()
                    .SaveString(HKEY_LOCAL_MACHINE, SettingsKey, QStringLiteral("ZHStartupOptions"),
                                QStringLiteral(" -noshaders"))
                    .ok());
    const QString language = games.folder() + QStringLiteral("/English.lng");
    // Only "noshellmap" has a text in the language file. "shaders" has none, so its description is
    // empty.
    ini.WriteINI(QStringLiteral("LNG"), QStringLiteral("noshellmap"),
                 QStringLiteral("Starts without the menu map"), language);
    environment().TradFileName = language;
    environment().CurrentGame = ZeroHour;

    StartupOptionsPage page(&panel);
    page.LoadStartupOptions();
    auto* list = child<QListWidget>("ListView2");
    ASSERT_EQ(rows(list), QStringList({QStringLiteral("noshellmap"), QString(), QStringLiteral("shaders")}));
    EXPECT_EQ(list->item(0)->checkState(), Qt::Unchecked);
    EXPECT_EQ(list->item(1)->checkState(), Qt::Checked); // the empty name occurs in every value
    EXPECT_EQ(list->item(2)->checkState(), Qt::Checked);
    // Before any row is clicked the description shows "-".
    EXPECT_EQ(child<QLabel>("Label57")->text(), QStringLiteral("-"));

    clickRow(list, 0);
    EXPECT_EQ(child<QLabel>("Label57")->text(), QStringLiteral("Starts without the menu map"));
    clickRow(list, 2);
    EXPECT_EQ(child<QLabel>("Label57")->text(), QString());

    // After both toggles, noshellmap and the empty name are ticked, and storedOptionsValue gives "
    // -noshellmap" + " -".
    toggleRow(list, 0);
    toggleRow(list, 2);
    press("UserControl12");
    EXPECT_EQ(stored(QStringLiteral("ZHStartupOptions")), QStringLiteral(" -noshellmap -"));
    EXPECT_EQ(dialogs.messages().back().number, Msg::StartupOptionsSaved);

    // Generals has an empty option list, so the page shows no rows and the save stores an empty
    // value.
    environment().CurrentGame = Generals;
    page.LoadStartupOptions();
    EXPECT_EQ(list->count(), 0);
    press("UserControl12");
    EXPECT_EQ(stored(QStringLiteral("GenStartupOptions")), QString());
}

TEST_F(PagesTest, OneModAtMostIsChosenAndDescribed) {
    const QString folder = games.installFolder(Generals);
    // Music.big is on disk but is left out of the rows below. The rows drop the ".big" extension.
    for (const char* name : {"Alpha.big", "Beta.big", "Music.big"})
        test::writeBytes(folder + u'/' + QString::fromLatin1(name), "BIGF");
    EXPECT_TRUE(
        registry()
            .SaveString(HKEY_LOCAL_MACHINE, SettingsKey, QStringLiteral("GenMod"), QStringLiteral("Beta.big"))
            .ok());
    ModsPage page(&panel);
    page.ListMods();
    auto* list = child<QListWidget>("ListView3");
    ASSERT_EQ(rows(list), QStringList({QStringLiteral("Alpha"), QStringLiteral("Beta")}));
    EXPECT_EQ(list->item(1)->checkState(), Qt::Checked);

    // Ticking Alpha stores its archive name and unticks Beta, so at most one row is ever ticked.
    toggleRow(list, 0);
    EXPECT_EQ(stored(QStringLiteral("GenMod")), QStringLiteral("Alpha.big"));
    EXPECT_EQ(list->item(0)->checkState(), Qt::Checked);
    EXPECT_EQ(list->item(1)->checkState(), Qt::Unchecked);
    // Unticking the only ticked row stores an empty mod.
    toggleRow(list, 0);
    EXPECT_EQ(stored(QStringLiteral("GenMod")), QString());
    EXPECT_EQ(list->item(0)->checkState(), Qt::Unchecked);

    // Typing a description creates the mod's description file.
    clickRow(list, 0);
    EXPECT_EQ(child<QLabel>("Label58")->text(), QStringLiteral("Alpha.big"));
    auto* description = child<QLineEdit>("Text7");
    EXPECT_EQ(description->text(), QString());
    // Each keystroke writes the text to the [Mod] Comments entry of the archive's .ini.
    QTest::keyClicks(description, QStringLiteral("Tanks"));
    EXPECT_EQ(INIRuntime().ReadINI(QStringLiteral("Mod"), QStringLiteral("Comments"),
                                   folder + QStringLiteral("/Alpha.ini")),
              QStringLiteral("Tanks"));
    // Switching rows reloads each row's description from its own file.
    clickRow(list, 1);
    EXPECT_EQ(description->text(), QString());
    clickRow(list, 0);
    EXPECT_EQ(description->text(), QStringLiteral("Tanks"));
}

TEST_F(PagesTest, DeletingAModAsksFirst) {
    const QString folder = games.installFolder(Generals);
    test::writeBytes(folder + QStringLiteral("/Alpha.big"), "BIGF");
    test::writeBytes(folder + QStringLiteral("/Alpha.ini"), "[Mod]\r\nComments=x\r\n");
    EXPECT_TRUE(registry()
                    .SaveString(HKEY_LOCAL_MACHINE, SettingsKey, QStringLiteral("GenMod"),
                                QStringLiteral("Alpha.big"))
                    .ok());
    ModsPage page(&panel);
    page.ListMods();
    auto* list = child<QListWidget>("ListView3");
    clickRow(list, 0);
    // Answering No leaves the archive in place; the question itself is DeleteModQuestion.
    dialogs.answerMessage(MsgResult::No);
    press("UserControl110");
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/Alpha.big")));
    EXPECT_EQ(dialogs.messages().back().number, Msg::DeleteModQuestion);

    clickRow(list, 0);
    // Yes deletes only the archive. The .ini stays, GenMod still names the deleted archive, and
    // the list is rebuilt empty.
    dialogs.answerMessage(MsgResult::Yes);
    press("UserControl110");
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/Alpha.big")));
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/Alpha.ini")));
    EXPECT_EQ(stored(QStringLiteral("GenMod")), QStringLiteral("Alpha.big"));
    EXPECT_EQ(list->count(), 0);
}

TEST_F(PagesTest, AMapIsDeletedOnlyAfterYes) {
    // MapsFolder ends with a separator, so map folder names are appended directly.
    const QString maps = environment().MapsFolder[Generals];
    test::writeBytes(maps + QStringLiteral("Alpine/Alpine.map"), "map");
    test::writeBytes(maps + QStringLiteral("Desert/Desert.map"), "map");
    MapsPage page(&panel);
    page.ListInstalledMaps();
    auto* list = child<QListWidget>("List2");
    auto* remove = child<UserControl1>("UserControl14");
    ASSERT_EQ(rows(list), QStringList({QStringLiteral("Alpine"), QStringLiteral("Desert")}));
    // The delete button stays disabled until a row is selected.
    EXPECT_FALSE(remove->isEnabled());

    clickRow(list, 1);
    EXPECT_TRUE(remove->isEnabled());
    dialogs.answerMessage(MsgResult::No);
    press("UserControl14");
    // The question names the selected map.
    EXPECT_EQ(dialogs.messages().back().text,
              QStringLiteral("Êtes-vous sûr de vouloir supprimer la carte Desert?"));
    EXPECT_TRUE(QFile::exists(maps + QStringLiteral("Desert/Desert.map")));

    dialogs.answerMessage(MsgResult::Yes);
    press("UserControl14");
    // The map's whole folder is removed, not just its .map file.
    EXPECT_FALSE(QFile::exists(maps + QStringLiteral("Desert")));
    EXPECT_EQ(rows(list), QStringList({QStringLiteral("Alpine")}));
    // The button stays enabled after the deletion although no row is selected, and pressing it
    // asks nothing, so the message count is unchanged.
    EXPECT_TRUE(remove->isEnabled());
    const auto asked = dialogs.messages().size();
    press("UserControl14"); // no row selected any more
    EXPECT_EQ(dialogs.messages().size(), asked);
}

// Mouse, keys and ticks all move "Fichier" and the description together; what is typed goes to the
// description file of that row, found without regard to case.
TEST_F(PagesTest, TheDescriptionAlwaysBelongsToTheRowInFichier) {
    const QString folder = games.installFolder(Generals);
    for (const char* name : {"Alpha.big", "Beta.big", "Gamma.BIG"})
        test::writeBytes(folder + u'/' + QString::fromLatin1(name), "BIGF");
    // An existing description file, upper-cased and with LF line ends, must be found for the row
    // "Gamma".
    test::writeBytes(folder + QStringLiteral("/GAMMA.INI"), "[Mod]\nComments=old\n");
    // The stored choice differs from the archive's name in case only.
    EXPECT_TRUE(registry()
                    .SaveString(HKEY_LOCAL_MACHINE, SettingsKey, QStringLiteral("GenMod"),
                                QStringLiteral("gamma.big"))
                    .ok());
    ModsPage page(&panel);
    // The panel is shown so the list can take focus and react to keys.
    panel.show();
    page.ListMods();
    auto* list = child<QListWidget>("ListView3");
    auto* fileName = child<QLabel>("Label58");
    auto* description = child<QLineEdit>("Text7");
    ASSERT_EQ(rows(list),
              QStringList({QStringLiteral("Alpha"), QStringLiteral("Beta"), QStringLiteral("Gamma")}));
    // The stored "gamma.big" matches "Gamma.BIG" without regard to case.
    EXPECT_EQ(list->item(2)->checkState(), Qt::Checked);

    clickRow(list, 0);
    list->setFocus();
    // Down moves the current row from Alpha to Beta, and the shown file name follows.
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(fileName->text(), QStringLiteral("Beta.big"));
    // Typing creates Beta.ini for the row shown.
    QTest::keyClicks(description, QStringLiteral("B"));
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(fileName->text(), QStringLiteral("Gamma.BIG"));
    // GAMMA.INI is found for Gamma.BIG, and its text "old" is loaded.
    EXPECT_EQ(description->text(), QStringLiteral("old"));
    QTest::keyClicks(description, QStringLiteral("!"));

    // Ticking another row shows that row.
    toggleRow(list, 0);
    EXPECT_EQ(stored(QStringLiteral("GenMod")), QStringLiteral("Alpha.big"));
    EXPECT_EQ(list->item(2)->checkState(), Qt::Unchecked);
    EXPECT_EQ(fileName->text(), QStringLiteral("Alpha.big"));
    EXPECT_EQ(description->text(), QString());
    QTest::keyClicks(description, QStringLiteral("A"));
    // Space on the current row unticks it, and the row stays shown.
    list->setFocus();
    // Space toggles the current row's tick. Unticking clears GenMod, and Alpha stays shown.
    QTest::keyClick(list, Qt::Key_Space);
    EXPECT_EQ(stored(QStringLiteral("GenMod")), QString());
    EXPECT_EQ(fileName->text(), QStringLiteral("Alpha.big"));

    // New description files take the row's name plus ".ini". The existing GAMMA.INI keeps its
    // name.
    EXPECT_EQ(
        QDir(folder).entryList(QDir::Files, QDir::Name),
        QStringList({QStringLiteral("Alpha.big"), QStringLiteral("Alpha.ini"), QStringLiteral("Beta.big"),
                     QStringLiteral("Beta.ini"), QStringLiteral("GAMMA.INI"), QStringLiteral("Gamma.BIG")}));
    // Newly written files use CRLF line ends, while GAMMA.INI keeps its LF ends and only its value
    // changes.
    EXPECT_EQ(test::readBytes(folder + QStringLiteral("/Alpha.ini")), "[Mod]\r\nComments=A\r\n");
    EXPECT_EQ(test::readBytes(folder + QStringLiteral("/Beta.ini")), "[Mod]\r\nComments=B\r\n");
    EXPECT_EQ(test::readBytes(folder + QStringLiteral("/GAMMA.INI")), "[Mod]\nComments=old!\n");

    // A mod whose archive differs in case from its row is deleted too.
    list->setCurrentRow(2);
    dialogs.answerMessage(MsgResult::Yes);
    press("UserControl110");
    // The archive is found and deleted although its extension differs in case from ".big".
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/Gamma.BIG")));
    EXPECT_EQ(rows(list), QStringList({QStringLiteral("Alpha"), QStringLiteral("Beta")}));
}

TEST_F(PagesTest, AFailedWriteOfTheStoreIsReported) {
    // A folder where the store should be: it cannot be read, so it is not written either.
    QFile::remove(games.store());
    QDir().mkpath(games.store());
    StartupOptionsPage page(&panel);
    page.LoadStartupOptions();
    // Ok is queued to close the error message the failed save shows.
    dialogs.answerMessage(MsgResult::Ok);
    press("UserControl12");
    ASSERT_FALSE(dialogs.messages().empty());
    EXPECT_EQ(dialogs.messages().back().number, Msg::WriteFailed);
    // The message names the store path, and the folder itself is left in place.
    EXPECT_TRUE(dialogs.messages().back().text.contains(games.store()));
    EXPECT_TRUE(QFileInfo(games.store()).isDir());
}

TEST_F(PagesTest, AMapShowsItsPictureSizeAndDate) {
    const QString maps = environment().MapsFolder[Generals];
    // A 2048-byte map gives a known size for formattedDataSize.
    test::writeBytes(maps + QStringLiteral("Alpine/Alpine.map"), QByteArray(2048, 'm'));
    // The game's picture, named in another case.
    QImage picture(16, 8, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QDir().mkpath(maps + QStringLiteral("Alpine"));
    // Qt writes no TGA: the picture goes as the game writes it, uncompressed and bottom row first.
    QByteArray file(18, '\0');
    file[2] = 2;
    file[12] = char(picture.width());
    file[14] = char(picture.height());
    file[16] = 24;
    for (int pixel = 0; pixel < picture.width() * picture.height(); ++pixel)
        file.append(QByteArray("\x00\x00\xff", 3));
    test::writeBytes(maps + QStringLiteral("Alpine/ALPINE.TGA"), file);
    // Without Qt's plugins only the common kinds are read: this one is not.
    const bool tga = QImageReader::supportedImageFormats().contains("tga");
    test::writeBytes(maps + QStringLiteral("Cracked/Cracked.map"), "m");
    test::writeBytes(maps + QStringLiteral("Cracked/Cracked.tga"), "not read here");
    // Sorted by name the rows are Alpine, Bare, Cracked, so row 1 is Bare and row 2 is Cracked.
    test::writeBytes(maps + QStringLiteral("Bare/Bare.map"), "m");
    MapsPage page(&panel);
    page.ListInstalledMaps();
    auto* list = child<QListWidget>("List2");
    auto* image = child<QLabel>("ImageMapPicture");
    auto* size = child<QLabel>("LabelMapSizeValue");
    auto* date = child<QLabel>("LabelMapDateValue");
    // Before a row is chosen the size shows "-".
    EXPECT_EQ(size->text(), QStringLiteral("-"));

    clickRow(list, 0);
    EXPECT_EQ(size->text(), QLocale().formattedDataSize(2048));
    // The date is the .map file's last change, in the locale's short format.
    EXPECT_EQ(date->text(),
              QLocale().toString(QFileInfo(maps + QStringLiteral("Alpine/Alpine.map")).lastModified(),
                                 QLocale::ShortFormat));
    ASSERT_FALSE(image->pixmap().isNull());
    EXPECT_EQ(image->pixmap().toImage().pixelColor(0, 0), QColor(Qt::red));

    clickRow(list, 2);
    EXPECT_TRUE(image->pixmap().isNull());
    // Cracked's picture yields no pixmap. Its text is empty when a TGA reader exists, and
    // MapPictureUnreadable otherwise.
    EXPECT_EQ(image->text(), tga ? QString() : messageText(Msg::MapPictureUnreadable));

    clickRow(list, 1);
    EXPECT_EQ(size->text(), QLocale().formattedDataSize(1));
    // Bare has no picture at all, so both the pixmap and the text stay empty.
    EXPECT_TRUE(image->pixmap().isNull());
    EXPECT_EQ(image->text(), QString());
}

// The game's pictures carry no TGA 2.0 footer, which Qt's own reader asks for.
TEST_F(PagesTest, AMapPictureAsTheGameWritesItIsShown) {
    const QString maps = environment().MapsFolder[Generals];
    test::writeBytes(maps + QStringLiteral("Desert/Desert.map"), "m");
    // A one-pixel, 24-bit, uncompressed header is written. The file is named in lower case and has
    // no footer.
    QByteArray tga(18, '\0');
    tga[2] = 2;
    tga[12] = 1;
    tga[14] = 1;
    tga[16] = 24;
    test::writeBytes(maps + QStringLiteral("Desert/desert.tga"), tga + QByteArray("\x10\x20\x30", 3));
    MapsPage page(&panel);
    page.ListInstalledMaps();
    clickRow(child<QListWidget>("List2"), 0);
    const QLabel* image = child<QLabel>("ImageMapPicture");
    ASSERT_FALSE(image->pixmap().isNull());
    // The pixel bytes 10 20 30 are read in blue, green, red order, giving the colour (0x30, 0x20,
    // 0x10).
    EXPECT_EQ(image->pixmap().toImage().pixelColor(0, 0), QColor(0x30, 0x20, 0x10));
    EXPECT_EQ(image->text(), QString());
}
