/*
 * Checks PrepareStartupShellMap, which at a game's start swaps entry folders inside that game's
 * Maps folder. A table of cases lays out folders, a catalogue Count and the hide setting in a
 * fresh ShellMapWorld, fixes the random draw, and queues an OK answer when the notice window
 * should appear. Each case then compares the return value, the Maps folder as mapsContent lists
 * it, the number of notices and the number of unexpected dialogs. Further tests cover the stored
 * hide setting, how drawnEntry turns a draw into an index, a game that is not installed, and
 * finding a catalogue whose name differs in letter case.
 */
#include "controls/user_control1.h"
#include "controls/vorn_controls.h"
#include "core/ini_runtime.h"
#include "core/paths.h"
#include "shellmaps/shellmap_catalogue.h"
#include "shellmaps/shellmap_rotation.h"
#include "shellmaps/startup_shellmap.h"
#include "tests/shellmaps/shellmap_fixture.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

using namespace marvok;
using marvok::test::ShellMapTest;

namespace {

// One scenario: the folders before the start, the catalogue and setting to write, the value every
// draw returns, and what the call, the Maps folder and the notice count must show afterwards.
struct RotationCase {
    const char* what;
    GameKind game;
    QStringList before; // "<folder>:<id>[:<ZephInstalled>[/<Index>]]" inside Maps
    const char* count;  // the catalogue's "Count"; nullptr: no catalogue
    const char* hide;   // HideDetectedShellMapError; nullptr: not set
    // Every draw returns this value, so the case fixes which entry is drawn; as drawnEntry's test
    // shows, 0.34 with 3 entries names entry 1.
    double draw;
    bool succeeds;
    QStringList after; // as mapsContent() gives it
    // When true, exactly one modal window named Form4 must open, and the case queues an OK answer
    // for it.
    bool notice;
};

// Turns UTF-8 literals into a QStringList so that the cases can be written as brace lists.
QStringList list(std::initializer_list<const char*> items) {
    QStringList texts;
    for (const char* item : items)
        texts << QString::fromUtf8(item);
    return texts;
}

// Trace of the ZeroHour draw case: the active ShellMapMD holds e2 with marker 1/2, so e2 goes back
// to ZephShellMap2; the draw 0.5 over Count 3 names entry 1, so ZephShellMap1 becomes ShellMapMD
// with marker 1/1. The catalogues here carry only Count, so entries are known by number alone.
const RotationCase kCases[] = {
    {"Generals: the first start activates the drawn entry", Generals, list({"ZephShellMap0:e0"}), "1",
     nullptr, 0.0, true, list({"ShellMap1:e0:1/0"}), false},
    {"Generals: the next start puts it back and activates nothing", Generals, list({"ShellMap1:e0:1/0"}), "1",
     nullptr, 0.0, true, list({"ZephShellMap0:e0:1/0"}), false},
    {"Generals: a ShellMap of the player's is moved aside after the notice", Generals,
     list({"ShellMap1:own", "ZephShellMap0:e0"}), "1", nullptr, 0.0, true,
     list({"ShellMapSAV:own", "ZephShellMap0:e0"}), true},
    {"a setting of 0 shows the notice", Generals, list({"ShellMap1:own"}), "1", "0", 0.0, true,
     list({"ShellMapSAV:own"}), true},
    {"a setting that is not a number shows the notice", Generals, list({"ShellMap1:own"}), "1", "oui", 0.0,
     true, list({"ShellMapSAV:own"}), true},
    {"a setting of 1 hides the notice", Generals, list({"ShellMap1:own"}), "1", "1", 0.0, true,
     list({"ShellMapSAV:own"}), false},
    {"a marker other than exactly 1 is not ours", Generals, list({"ShellMap1:own:yes/0"}), "1", "1", 0.0,
     true, list({"ShellMapSAV:own:yes/0"}), false},
    {"a marker without Index names entry 0", Generals, list({"ShellMap1:e0:1"}), "1", nullptr, 0.0, true,
     list({"ZephShellMap0:e0:1/"}), false},
    {"the active folder is found whatever its letter case", Generals, list({"shellmap1:e0:1/0"}), "1",
     nullptr, 0.0, true, list({"ZephShellMap0:e0:1/0"}), false},
    {"The Battle for Middle-earth draws among its entries", BattleForMiddleEarth,
     list({"ZephShellMap0:e0", "ZephShellMap1:e1"}), "2", nullptr, 0.75, true,
     list({"ShellMap1:e1:1/1", "ZephShellMap0:e0"}), false},
    {"Zero Hour puts the active entry back and then draws", ZeroHour,
     list({"ShellMapMD:e2:1/2", "ZephShellMap0:e0", "ZephShellMap1:e1"}), "3", nullptr, 0.5, true,
     list({"ShellMapMD:e1:1/1", "ZephShellMap0:e0", "ZephShellMap2:e2:1/2"}), false},
    {"Zero Hour may draw the same entry again", ZeroHour,
     list({"ShellMapMD:e2:1/2", "ZephShellMap0:e0", "ZephShellMap1:e1"}), "3", nullptr, 0.99, true,
     list({"ShellMapMD:e2:1/2", "ZephShellMap0:e0", "ZephShellMap1:e1"}), false},
    {"Zero Hour moves a ShellMap of the player's aside and then draws", ZeroHour,
     list({"ShellMapMD:own", "ZephShellMap0:e0", "ZephShellMap1:e1"}), "2", nullptr, 0.9, true,
     list({"ShellMapMD:e1:1/1", "ShellMapSAV:own", "ZephShellMap0:e0"}), true},
    {"an existing backup folder stops both moves", ZeroHour,
     list({"ShellMapMD:own", "ShellMapSAV:old", "ZephShellMap0:e0"}), "1", nullptr, 0.0, true,
     list({"ShellMapMD:own", "ShellMapSAV:old", "ZephShellMap0:e0"}), true},
    {"an entry without folder leaves nothing active", Generals, list({}), "0", nullptr, 0.0, true, list({}),
     false},
    // A fresh install has no catalogue: nothing is touched and the game starts.
    {"without a catalogue nothing is touched", Generals, list({"ShellMap1:own", "ZephShellMap0:e0"}), nullptr,
     nullptr, 0.0, true, list({"ShellMap1:own", "ZephShellMap0:e0"}), false},
    {"a count that is not a number counts as no catalogue", ZeroHour, list({"ShellMapMD:e0:1/0"}), "deux",
     nullptr, 0.0, true, list({"ShellMapMD:e0:1/0"}), false},
};

// "ShellMap1:e0:1/0" gives folder ShellMap1, id e0 and marker {1, 0}, while "ShellMap1:e0:1" gives
// a marker without Index. A null count writes no catalogue file and a null hide writes no setting,
// so those cases start with nothing there at all.
void lay(test::ShellMapWorld& world, const RotationCase& c) {
    for (const QString& folder : c.before) {
        const QStringList parts = folder.split(u':');
        world.addFolder(c.game, parts[0], parts[1], parts.size() > 2 ? parts[2].split(u'/') : QStringList());
    }
    if (c.count)
        world.writeCatalogueFile(c.game, "[Global]\r\nCount=" + QByteArray(c.count) + "\r\n");
    if (c.hide)
        INIRuntime().WriteINI(QStringLiteral("Startup"), QStringLiteral("HideDetectedShellMapError"),
                              QString::fromLatin1(c.hide), rotationSettingsPath());
}

// Only modal windows named Form4 count as notices; any other dialog shows up in unexpected()
// instead.
int noticesShown(const ScriptedDialogService& dialogs) {
    return int(std::count_if(dialogs.calls().begin(), dialogs.calls().end(), [](const DialogCall& call) {
        return call.kind == DialogCall::Kind::Modal && call.windowName == u"Form4";
    }));
}

// Closes the notice with "OK", ticking "Ne plus afficher ce message" first when `hide`.
void answerNotice(ScriptedDialogService& dialogs, bool hide) {
    // The driver goes into a queue, so it has to be set before the code under test opens the
    // notice; runModal takes it then and returns what the driver returns.
    dialogs.driveModal([hide](QDialog& notice) {
        if (hide) {
            auto* check = notice.findChild<VornCheckBox*>(QStringLiteral("Check1"));
            QTest::mouseClick(check, Qt::LeftButton, {}, check->rect().center());
        }
        auto* ok = notice.findChild<UserControl1*>(QStringLiteral("Command1"));
        QTest::mouseClick(ok, Qt::LeftButton, {}, ok->rect().center());
        // Whatever result the OK click left on the dialog becomes the result runModal hands back.
        return notice.result();
    });
}

QString noticeSetting() {
    return INIRuntime().ReadINI(QStringLiteral("Startup"), QStringLiteral("HideDetectedShellMapError"),
                                rotationSettingsPath());
}

class RotationTest : public ShellMapTest {
protected:
    // Clears the scripted draw so that a source set by one test does not carry over into the tests
    // that run after it.
    ~RotationTest() override { setShellMapRandomSource({}); }
};

} // namespace

TEST_F(RotationTest, EachCaseLeavesTheMapsFolderAsExpected) {
    for (const RotationCase& c : kCases) {
        SCOPED_TRACE(c.what);
        // Each case gets its own world, so folders, catalogues and the setting of one case never
        // reach the next.
        test::ShellMapWorld world;
        lay(world, c);
        const double draw = c.draw;
        // Captures the value by copy; every draw made during this case returns it.
        setShellMapRandomSource([draw] { return draw; });
        // Without a queued driver the notice would be counted as unexpected and rejected.
        if (c.notice)
            answerNotice(world.dialogs, false);
        EXPECT_EQ(PrepareStartupShellMap(c.game), c.succeeds);
        EXPECT_EQ(world.mapsContent(c.game), c.after);
        EXPECT_EQ(noticesShown(world.dialogs), c.notice ? 1 : 0);
        // A notice that is shown but not expected, or any other dialog, fails here even when the
        // folders match.
        EXPECT_EQ(world.dialogs.unexpected(), 0);
    }
}

// Answering without the tick stores 0; ticking stores 1; after that, the third start moves the
// folder aside without opening the notice, so the count stays at 2.
TEST_F(RotationTest, TheNoticeStoresWhetherItShowsAgain) {
    writeCatalogueFile(Generals, "[Global]\r\nCount=1\r\n");
    addFolder(Generals, QStringLiteral("ShellMap1"), QStringLiteral("own"));
    answerNotice(dialogs, false);
    ASSERT_TRUE(PrepareStartupShellMap(Generals));
    EXPECT_EQ(noticeSetting(), QStringLiteral("0"));

    // The backup folder from the previous start is removed, because an existing ShellMapSAV stops
    // the move, as the case table shows.
    QDir(joinPath(install(Generals), QStringLiteral("Maps/ShellMapSAV"))).removeRecursively();
    addFolder(Generals, QStringLiteral("ShellMap1"), QStringLiteral("own"));
    answerNotice(dialogs, true);
    ASSERT_TRUE(PrepareStartupShellMap(Generals));
    EXPECT_EQ(noticeSetting(), QStringLiteral("1"));
    EXPECT_EQ(noticesShown(dialogs), 2);

    QDir(joinPath(install(Generals), QStringLiteral("Maps/ShellMapSAV"))).removeRecursively();
    addFolder(Generals, QStringLiteral("ShellMap1"), QStringLiteral("own"));
    // No driver is queued: with the setting at 1 no notice may open, yet the player's folder is
    // still moved aside.
    ASSERT_TRUE(PrepareStartupShellMap(Generals));
    EXPECT_EQ(noticesShown(dialogs), 2);
    EXPECT_EQ(mapsContent(Generals), QStringList({QStringLiteral("ShellMapSAV:own")}));
}

// A draw in [0, 1] maps to an index below the count: 0.34 × 3 lies in [1, 2) and gives 1. A count
// of 0 gives 0, and a draw of exactly 1 still gives the last index, 2.
TEST(RotationDraw, EveryEntryCanBeDrawn) {
    EXPECT_EQ(drawnEntry(0, 0.7), 0);
    EXPECT_EQ(drawnEntry(3, 0.0), 0);
    EXPECT_EQ(drawnEntry(3, 0.34), 1);
    EXPECT_EQ(drawnEntry(3, 0.999999), 2);
    EXPECT_EQ(drawnEntry(3, 1.0), 2); // a source that reaches 1 still names an entry
}

TEST(RotationWithoutGame, AGameThatIsNotInstalledFails) {
    // Only Generals is installed, so ZeroHour must fail even though its catalogue file is present.
    test::ShellMapWorld world({Generals});
    world.writeCatalogueFile(ZeroHour, "[Global]\r\nCount=1\r\n");
    EXPECT_FALSE(PrepareStartupShellMap(ZeroHour));
}

// A catalogue whose name differs in case from ours is the game's catalogue.
TEST_F(RotationTest, TheCatalogueIsFoundWithoutRegardToCase) {
    test::ShellMapWorld world;
    world.addFolder(ZeroHour, QStringLiteral("ZephShellMap0"), QStringLiteral("e0"));
    world.writeCatalogueFile(ZeroHour, "[Global]\r\nCount=1\r\n");
    const QString catalogue = cataloguePath(ZeroHour);
    // After the rename only the differently cased file exists; a draw of 0 then activates entry 0
    // as ShellMapMD with marker 1/0.
    ASSERT_TRUE(QFile::rename(catalogue, QFileInfo(catalogue).path() + QStringLiteral("/hhshellmaps.INI")));
    setShellMapRandomSource([] { return 0.0; });
    EXPECT_TRUE(PrepareStartupShellMap(ZeroHour));
    EXPECT_EQ(world.mapsContent(ZeroHour), list({"ShellMapMD:e0:1/0"}));
}
