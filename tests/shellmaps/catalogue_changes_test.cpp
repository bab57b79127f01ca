// What removing and adding entries does to a catalogue and its folders, whatever state they are in.
#include "controls/user_control1.h"
#include "core/messages.h"
#include "core/paths.h"
#include "shellmaps/shellmap_catalogue.h"
#include "shellmaps/shellmap_dialogs.h"
#include "shellmaps/shellmap_install.h"
#include "shellmaps/shellmaps_page.h"
#include "tests/shellmaps/shellmap_fixture.h"
#include "tests/support/widget_actions.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QTest>

using namespace marvok;
using marvok::test::click;
using marvok::test::in;

namespace {

QStringList texts(std::initializer_list<const char*> items) {
    QStringList list;
    for (const char* item : items)
        list << QString::fromUtf8(item);
    return list;
}

// Drives the first install form: presses CommandButton2 and, only if the form is still showing
// afterwards, CommandButton3, so the dialog is closed either way; the result code goes back to the
// modal driver.
int pressNextThenCancel(QDialog& form) {
    click(in<UserControl1>(form, "CommandButton2"));
    if (form.isVisible())
        click(in<UserControl1>(form, "CommandButton3"));
    return form.result();
}

// Closes the second form with CommandButton3 alone and reports the dialog's result code.
int cancel(QDialog& form) {
    click(in<UserControl1>(form, "CommandButton3"));
    return form.result();
}

// One row of the table below: a starting catalogue and set of folders, one action (remove a row or
// install), and the catalogue bytes, folder listing and message number expected afterwards.
struct CatalogueCase {
    const char* what;
    QByteArray before; // nullptr: no catalogue; "%M" stands for the game's Maps folder
    // Folder names created under Maps before the action; each folder is given its own name as
    // content, so a rename shows up in the listing.
    QStringList folders;
    int removeRow; // 0: install a ShellMap instead
    QByteArray after;
    // Expected Maps listing as "folder:content"; "ZephShellMap0:ZephShellMap1" means the folder
    // first created as ZephShellMap1 now carries number 0.
    QStringList foldersAfter;
    int message; // 0: none
};

// Windows-1252 text, as the catalogues of the first versions were written.
QByteArray windows1252(const char* utf8) {
    // é and ê lie inside Latin-1, where Windows-1252 uses the same bytes, so toLatin1 yields the
    // old encoding here.
    return QString::fromUtf8(utf8).toLatin1();
}

} // namespace

TEST(CatalogueChanges, RemovingAndAddingKeepEveryOtherLineAndNeverOverwrite) {
    const QByteArray longText(300, 'x');
    // removeRow counts from 1. In the first case, row 2 is [ShellMap1]: Count goes from 3 to 2, C
    // moves to [ShellMap1] with its path and folder renumbered, and the path under [Autre] stays
    // as written. In the overflow case, Count=2147483647 with one section and one folder gives new
    // number 1 and Count=2. In the "below" case, sections 0 and 2 plus folders 0 and 1 give new
    // number 3 and Count=4.
    const CatalogueCase cases[] = {
        {"removal keeps long values, unknown keys, comments and other sections",
         "; Catalogue\r\n[Global]\r\nCount=3\r\nAuteur=Moi\r\n"
         "[ShellMap0]\r\nName=A\r\nScreenShot=%M/ZephShellMap0/a.jpg\r\n"
         "[ShellMap1]\r\nName=B\r\nScreenShot=%M/ZephShellMap1/b.jpg\r\n"
         "[ShellMap2]\r\nName=C\r\nDescription=" +
             longText +
             "\r\nScreenShot=%M/ZephShellMap2/c.jpg\r\n; garde ceci\r\nExtra=oui\r\n"
             "[Autre]\r\nKey=%M/ZephShellMap2/c.jpg\r\n",
         texts({"ZephShellMap0", "ZephShellMap1", "ZephShellMap2"}), 2,
         "; Catalogue\r\n[Global]\r\nCount=2\r\nAuteur=Moi\r\n"
         "[ShellMap0]\r\nName=A\r\nScreenShot=%M/ZephShellMap0/a.jpg\r\n"
         "[ShellMap1]\r\nName=C\r\nDescription=" +
             longText +
             "\r\nScreenShot=%M/ZephShellMap1/c.jpg\r\n; garde ceci\r\nExtra=oui\r\n"
             "[Autre]\r\nKey=%M/ZephShellMap2/c.jpg\r\n",
         texts({"ZephShellMap0:ZephShellMap0", "ZephShellMap1:ZephShellMap2"}), 0},
        {"removal keeps the encoding and renumbers a path written with backslashes",
         windows1252("[Global]\nCount=2\n[ShellMap0]\nName=Désert\n[ShellMap1]\nName=Forêt\n"
                     "ScreenShot=%W\\ZephShellMap1\\f.jpg\n"),
         texts({"ZephShellMap0", "ZephShellMap1"}), 1,
         windows1252("[Global]\nCount=1\n[ShellMap0]\nName=Forêt\nScreenShot=%W\\ZephShellMap0\\f.jpg\n"),
         texts({"ZephShellMap0:ZephShellMap1"}), 0},
        {"a new entry after the folders of a missing catalogue", QByteArray(),
         texts({"ZephShellMap0", "ZephShellMap1"}), 0,
         "[ShellMap2]\r\nDate=%D\r\nScreenShot=\r\n[Global]\r\nCount=3\r\n",
         texts({"ZephShellMap0:ZephShellMap0", "ZephShellMap1:ZephShellMap1", "ZephShellMap2:new"}), 0},
        {"a negative count is repaired from the sections",
         "[Global]\r\nCount=-4\r\n[ShellMap0]\r\nName=A\r\n[ShellMap1]\r\nName=B\r\n",
         {},
         0,
         "[Global]\r\nCount=3\r\n[ShellMap0]\r\nName=A\r\n[ShellMap1]\r\nName=B\r\n"
         "[ShellMap2]\r\nDate=%D\r\nScreenShot=\r\n",
         texts({"ZephShellMap2:new"}),
         0},
        {"the highest count there is cannot overflow",
         "[Global]\r\nCount=2147483647\r\n[ShellMap0]\r\nName=A\r\n", texts({"ZephShellMap0"}), 0,
         "[Global]\r\nCount=2\r\n[ShellMap0]\r\nName=A\r\n[ShellMap1]\r\nDate=%D\r\nScreenShot=\r\n",
         texts({"ZephShellMap0:ZephShellMap0", "ZephShellMap1:new"}), 0},
        {"a count past any number is repaired",
         "[Global]\r\nCount=99999999999999999999\r\n[ShellMap0]\r\nName=A\r\n",
         {},
         0,
         "[Global]\r\nCount=2\r\n[ShellMap0]\r\nName=A\r\n[ShellMap1]\r\nDate=%D\r\nScreenShot=\r\n",
         texts({"ZephShellMap1:new"}),
         0},
        {"a count that is no number is repaired", "[Global]\r\nCount=trois\r\n", texts({"ZephShellMap0"}), 0,
         "[Global]\r\nCount=2\r\n[ShellMap1]\r\nDate=%D\r\nScreenShot=\r\n",
         texts({"ZephShellMap0:ZephShellMap0", "ZephShellMap1:new"}), 0},
        {"a count below the folders and sections present takes the next free number",
         "[Global]\r\nCount=1\r\n[ShellMap0]\r\nName=A\r\n[ShellMap2]\r\nName=Perdue\r\n",
         texts({"ZephShellMap0", "ZephShellMap1"}), 0,
         "[Global]\r\nCount=4\r\n[ShellMap0]\r\nName=A\r\n[ShellMap2]\r\nName=Perdue\r\n"
         "[ShellMap3]\r\nDate=%D\r\nScreenShot=\r\n",
         texts({"ZephShellMap0:ZephShellMap0", "ZephShellMap1:ZephShellMap1", "ZephShellMap3:new"}), 0},
        {"a catalogue with no number left installs nothing",
         "[Global]\r\nCount=10000\r\n",
         {},
         0,
         "[Global]\r\nCount=10000\r\n",
         {},
         Msg::ShellMapCatalogueUnusable},
    };
    // Each case gets a fresh world, so no files or queued answers carry over.
    for (const CatalogueCase& c : cases) {
        SCOPED_TRACE(c.what);
        test::ShellMapWorld world;
        // The expected message is registered before acting, so the dialog stub can accept it when
        // it comes.
        if (c.message)
            world.dialogs.expectMessage(c.message);
        environment().CurrentGame = Generals;
        const QString maps = joinPath(world.install(Generals), QStringLiteral("Maps"));
        // %M is the Maps path with forward slashes and %W the same path with backslashes. %D is
        // whatever catalogueDate returns, so the expected Date line matches the one the install
        // writes.
        const auto expand = [&](QByteArray text) {
            return text.replace("%M", maps.toUtf8())
                .replace("%W", QDir::toNativeSeparators(maps).replace(u'/', u'\\').toUtf8())
                .replace("%D", catalogueDate().toUtf8());
        };
        // A null QByteArray means no catalogue file at all, which is kept apart from a file that
        // is empty.
        if (!c.before.isNull())
            world.writeCatalogueFile(Generals, expand(c.before));
        for (const QString& folder : c.folders)
            world.addFolder(Generals, folder, folder);

        // A positive row removes an entry; the qint16 cast matches the row type RemoveShellMap
        // takes.
        if (c.removeRow > 0) {
            RemoveShellMap(qint16(c.removeRow), Generals);
        } else {
            // Install path: the archive holds a map and an id.txt whose text "new" marks the
            // installed folder in the expected listing. The open-file answer and the two modal
            // drivers are queued in the order the dialogs appear.
            const QString archive = joinPath(world.games.folder(), QStringLiteral("pack.zip"));
            test::makeZip(archive, {{"ShellMap1.map", "map", {}}, {"id.txt", "new", {}}});
            world.dialogs.answerOpenFile(archive);
            world.dialogs.driveModal(pressNextThenCancel);
            world.dialogs.driveModal(cancel);
            openShellMapInstallation(QString(), {});
        }

        // The catalogue is compared byte for byte, so line endings, encoding, comments and unknown
        // keys must all survive.
        EXPECT_EQ(test::readBytes(cataloguePath(Generals)), expand(c.after));
        EXPECT_EQ(world.mapsContent(Generals), c.foldersAfter);
        std::vector<int> messages;
        for (const DialogCall& call : world.dialogs.messages())
            messages.push_back(call.number);
        EXPECT_EQ(messages, c.message ? std::vector<int>{c.message} : std::vector<int>{});
        // Whether the action succeeds or is refused, no set-aside copy of the catalogue may
        // remain.
        EXPECT_FALSE(QFile::exists(setAsideCataloguePath(Generals)));
    }
}

// A directory made at the catalogue path cannot be read as a file. The install must then show the
// unusable-catalogue message, return false and create no folder, rather than start a new
// catalogue.
TEST(CatalogueChanges, AnUnreadableCatalogueIsNeverTakenForAnEmptyOne) {
    test::ShellMapWorld world;
    world.dialogs.expectMessage(Msg::ShellMapCatalogueUnusable);
    environment().CurrentGame = Generals;
    QDir().mkpath(cataloguePath(Generals));
    const QString archive = joinPath(world.games.folder(), QStringLiteral("pack.zip"));
    test::makeZip(archive, {{"ShellMap1.map", "map", {}}});
    world.dialogs.answerOpenFile(archive);
    world.dialogs.driveModal(pressNextThenCancel);
    EXPECT_FALSE(openShellMapInstallation(QString(), {}));
    ASSERT_EQ(world.dialogs.messages().size(), 1u);
    EXPECT_EQ(world.dialogs.messages()[0].number, Msg::ShellMapCatalogueUnusable);
    EXPECT_EQ(world.mapsContent(Generals), QStringList());
}

// After Form2 and Form3 ran for another game, installed or cancelled, the page still shows its own.
TEST(CatalogueChanges, ThePageShowsItsOwnGameAfterAnInstallForAnother) {
    // Runs once with Form3 cancelled and once with it completed; the page must end up the same in
    // both.
    for (const bool completeForm3 : {false, true}) {
        SCOPED_TRACE(completeForm3 ? "Form3 completed" : "Form3 cancelled");
        test::ShellMapWorld world;
        environment().CurrentGame = ZeroHour;
        // The page's own game gets two entries, and the other game gets different name, date and
        // URL values, so any leak into the labels would show.
        world.writeCatalogueFile(ZeroHour, test::ShellMapWorld::catalogueText(2, texts({"Heure H", "Deux"})));
        world.writeCatalogueFile(BattleForMiddleEarth,
                                 "[Global]\r\nCount=1\r\n[ShellMap0]\r\nName=Terre\r\nDate=99/99/9999\r\n"
                                 "URL=http://bfme.example\r\n");
        QWidget panel;
        panel.resize(660, 470);
        ShellMapsPage page(&panel);
        // The page is listed for ZeroHour before the install, so the checks below test that it
        // comes back to that game.
        page.ListShellMaps(ZeroHour);

        const QString archive = joinPath(world.games.folder(), QStringLiteral("pack.zip"));
        test::makeZip(archive, {{"ShellMap1.map", "map", {}}});
        world.dialogs.answerOpenFile(archive);
        // Combo1 is indexed by game number; the test switches it to BattleForMiddleEarth before
        // going on to Form3.
        world.dialogs.driveModal([](QDialog& form) {
            in<QComboBox>(form, "Combo1")->setCurrentIndex(BattleForMiddleEarth);
            click(in<UserControl1>(form, "CommandButton2"));
            return form.result();
        });
        world.dialogs.driveModal([&](QDialog& form) {
            click(in<UserControl1>(form, completeForm3 ? "CommandButton2" : "CommandButton3"));
            return form.result();
        });
        // Clicking the page's add button starts the queued open-file answer and form drivers.
        click(page.addButton());
        // In both runs the test expects the other game's catalogue to report two entries.
        EXPECT_EQ(catalogueCount(cataloguePath(BattleForMiddleEarth)), 2);

        // The page's list must still hold ZeroHour's two entries and not the other game's one.
        auto* list = panel.findChild<QListWidget*>(QStringLiteral("ListView1"));
        ASSERT_EQ(list->count(), 2);
        EXPECT_EQ(list->item(1)->text(), QStringLiteral("Deux"));
        // Selecting the first row fills the labels; the date and URL expected here are the ones
        // catalogueText writes for entry 0.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
        EXPECT_EQ(panel.findChild<QLabel*>(QStringLiteral("SMName"))->text(), QStringLiteral("Heure H"));
        EXPECT_EQ(panel.findChild<QLabel*>(QStringLiteral("SMDate"))->text(), QStringLiteral("00/01/2024"));
        EXPECT_EQ(panel.findChild<QLabel*>(QStringLiteral("SMURL"))->text(),
                  QStringLiteral("http://example.org/0"));
        // The current catalogue must point back to ZeroHour after the detour through the other
        // game.
        EXPECT_EQ(currentCatalogue(), cataloguePath(ZeroHour));
    }
}
