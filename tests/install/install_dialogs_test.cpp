/*
 * Exercises the install dialogs from archive to disk. Each test builds a throwaway game setup
 * through InstallWorld and writes a zip with libzip. It answers the file chooser and message boxes
 * through a ScriptedDialogService, then opens a dialog. Afterwards it checks the listed rows, the
 * files left below the target folders and the sequence of message numbers. A table of PackageCase
 * rows drives one parameterised test over maps, replays and mods, while the other tests cover
 * captions, selection, overwriting, failures, links, refused archives, lone replays, command-line
 * launch and the language file. Folders are compared as sorted "path=content" lists, so any stray
 * or missing write shows up as a list difference.
 */
#include "app/demo/install_demo.h"
#include "big/big_archive.h"
#include "controls/user_control1.h"
#include "controls/vorn_controls.h"
#include "core/messages.h"
#include "core/paths.h"
#include "core/safe_write.h"
#include "core/translation_keys.h"
#include "install/install_dialogs.h"
#include "shellmaps/shellmap_install.h"
#include "tests/app/app_fixture.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/widget_actions.h"

#include <QComboBox>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <vector>
#include <zip.h>

using namespace marvok;
using marvok::test::click;
using marvok::test::clickRow;
using marvok::test::GameSetup;
using marvok::test::in;

namespace {

// One archive member for makeZip to write. Fields left at their defaults leave libzip's own
// modification time in place and store the entry unencrypted.
struct Entry {
    QByteArray name;
    // Holds the member's bytes; for a link, these bytes are the stored target text.
    QByteArray data; // a link's target for a link
    // When set, makeZip gives the entry Unix link attributes, so a reader that honours them sees a
    // symbolic link rather than a plain file.
    bool link = false;
    // An invalid (default) QDateTime skips zip_file_set_mtime entirely.
    QDateTime modified = {};
    // An empty password skips encryption; a non-empty one encrypts the entry with AES-256, so
    // reading it back needs the same password.
    QByteArray password = {};
};

// Turns UTF-8 literals into a QStringList, so expected names with accents compare equal to what Qt
// reads back from disk.
QStringList texts(std::initializer_list<const char*> utf8) {
    QStringList list;
    for (const char* text : utf8)
        list << QString::fromUtf8(text);
    return list;
}

// Aggregate order is name, data, link, so the target becomes the member's data, which is what a
// zip reader takes as the link text.
Entry symbolicLink(const char* name, const char* target) {
    return {name, target, true};
}

// Writes a fresh archive holding the entries in the given order. The ASSERT_* macros inside a void
// helper only return from this helper, so a caller keeps running after a failure here.
void makeZip(const QString& path, const std::vector<Entry>& entries) {
    int error = 0;
    // ZIP_TRUNCATE replaces an archive already at this path, which matters because several tests
    // rewrite the same pack.zip between cases.
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(archive, nullptr) << error;
    for (const Entry& entry : entries) {
        // With a free flag of 0 libzip neither copies nor frees the buffer, and it reads the bytes
        // only at zip_close. The entries vector is referenced until then, so the data stays valid.
        zip_source_t* source = zip_source_buffer(archive, entry.data.constData(),
                                                 static_cast<zip_uint64_t>(entry.data.size()), 0);
        // ZIP_FL_ENC_UTF_8 marks the stored name as UTF-8, so names with accents come back
        // unchanged.
        const zip_int64_t index = zip_file_add(archive, entry.name.constData(), source, ZIP_FL_ENC_UTF_8);
        ASSERT_GE(index, 0) << entry.name.constData() << ": " << zip_strerror(archive);
        const auto at = static_cast<zip_uint64_t>(index);
        if (entry.link) {
            // The upper 16 bits of the external attributes carry the Unix mode. S_IFLNK | 0777
            // shifted left by 16 marks the entry as a symbolic link whose data is its target.
            ASSERT_EQ(zip_file_set_external_attributes(archive, at, 0, ZIP_OPSYS_UNIX,
                                                       static_cast<zip_uint32_t>(S_IFLNK | 0777) << 16),
                      0);
        }
        if (entry.modified.isValid()) {
            // The time goes in as whole seconds since the epoch. The zip header keeps a coarse DOS
            // time, so tests use times with even seconds.
            ASSERT_EQ(zip_file_set_mtime(archive, at, time_t(entry.modified.toSecsSinceEpoch()), 0), 0);
        }
        if (!entry.password.isEmpty()) {
            ASSERT_EQ(zip_file_set_encryption(archive, at, ZIP_EM_AES_256, entry.password.constData()), 0);
        }
    }
    // Nothing reaches the disk until zip_close, so a bad source or encryption error surfaces here
    // with zip_strerror.
    ASSERT_EQ(zip_close(archive), 0) << zip_strerror(archive);
}

// Every file below `folder` as "relative/path=content", sorted; links marked with "@".
QStringList filesBelow(const QString& folder, const QStringList& leftOut = {}) {
    QStringList files;
    // Without QDir::Dirs only files are reported, so empty folders never appear. Without
    // FollowSymlinks the walk does not descend through a linked folder. Hidden and System widen it
    // to dot files and special entries.
    QDirIterator walk(folder, QDir::Files | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot,
                      QDirIterator::Subdirectories);
    while (walk.hasNext()) {
        const QString path = walk.next();
        const QString relative = QDir(folder).relativeFilePath(path);
        // Each leftOut item is a prefix of the relative path. "program/tmp/" skips only what is
        // inside that folder, while "pack.zip" would also skip a sibling such as "pack.zip.old".
        if (std::any_of(leftOut.begin(), leftOut.end(),
                        [&](const QString& p) { return relative.startsWith(p); }))
            continue;
        // A link is recorded as "@relative" without reading through it, so a link pointing outside
        // is reported as a link and never by its target's bytes.
        if (walk.fileInfo().isSymLink())
            files << u'@' + relative;
        else
            files << relative + u'=' + QString::fromUtf8(test::readBytes(path));
    }
    // Sorting makes the result independent of directory order. QString compares code units, so
    // uppercase sorts first: "B.big=b" comes before "a.BIG=a", which is why the expected lists are
    // written that way.
    files.sort();
    return files;
}

// Returns the item texts in the order the list shows them, which is the order the tests expect.
QStringList rows(const QListWidget* list) {
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->item(i)->text();
    return texts;
}

// The replay dialog's list carries the object name "File1", while the map and mod dialogs use
// "List1".
const char* listName(PackageKind kind) {
    return kind == PackageKind::Replays ? "File1" : "List1";
}

// Keeps only each call's number, so a whole message sequence can be compared with one vector
// equality.
std::vector<int> numbers(const std::vector<DialogCall>& messages) {
    std::vector<int> found;
    for (const DialogCall& call : messages)
        found.push_back(call.number);
    return found;
}

// Owns one test's games, scripted dialogs, archive path and refresh counter. games is declared
// first, so it is constructed before archive's initializer calls games.folder().
class InstallWorld {
public:
    explicit InstallWorld(std::initializer_list<GameKind> installed = {Generals, ZeroHour,
                                                                       BattleForMiddleEarth})
        : games(installed)
        , archive(joinPath(games.folder(), QStringLiteral("pack.zip"))) {
        // Services, install folders and player folders are set up in this order once the games
        // exist. targetOf and the tests read environment() folders only after this constructor has
        // run.
        createServices(games.store());
        readInstallFolders(registry(), environment());
        composePlayerFolders(registry(), environment());
    }

    // Mods go straight into the game's install folder, not a subfolder. For example, (Replays,
    // game g) yields env.ReplaysFolder[g].
    static QString targetOf(PackageKind kind, GameKind game) {
        const GameEnvironment& env = environment();
        return kind == PackageKind::Maps      ? env.MapsFolder[game]
               : kind == PackageKind::Replays ? env.ReplaysFolder[game]
                                              : env.InstallFolder[game];
    }

    // Everything in the test's folder except the archive and what the dialogs unpack.
    QStringList everything() const {
        // The prefixes are matched against paths relative to games.folder(), exactly as filesBelow
        // matches them.
        return filesBelow(games.folder(), {QStringLiteral("pack.zip"), QStringLiteral("program/tmp/"),
                                           QStringLiteral("registry.reg")});
    }

    // Opens the dialog as a page does; `drive` gets it shown.
    bool open(PackageKind kind, const std::function<int(QDialog&)>& drive) {
        // The archive is queued as the file chooser's answer before the dialog is opened. The
        // returned value is openInstallDialog's own result, and each refresh callback increments
        // refreshed.
        dialogs.answerOpenFile(archive);
        dialogs.driveModal(drive);
        return openInstallDialog(kind, [this] { ++refreshed; });
    }

    GameSetup games;
    ScriptedDialogService dialogs;
    QString archive;
    // Counts refresh callbacks, so a test can tell whether the page would reload its listing after
    // an install.
    int refreshed = 0;
};

// Selects every row and presses "Installer".
int installAll(QDialog& dialog, const char* list) {
    // Clicking a row toggles its selection, as the selection test shows with two clicks on row 1.
    // One click per row therefore selects everything only when nothing starts selected.
    auto* entries = in<QListWidget>(dialog, list);
    for (int row = 0; row < entries->count(); ++row)
        clickRow(entries, row);
    click(in<UserControl1>(dialog, "CommandButton2"));
    // Returns the dialog's result after the install click, so the driving callback can hand it
    // back.
    return dialog.result();
}

// Archive contents -> entries listed -> files installed (below the game's folder for the kind).
struct PackageCase {
    // label names the generated test; listed holds the rows expected in the dialog's list;
    // installed holds the "path=content" lines expected below the kind's target folder, sorted as
    // filesBelow sorts.
    const char* label;
    PackageKind kind;
    std::vector<Entry> contents;
    std::vector<const char*> listed;
    std::vector<const char*> installed;
};

// The vector overload exists because a stored std::vector cannot be turned back into an
// initializer_list for the other overload.
QStringList texts(const std::vector<const char*>& utf8) {
    QStringList list;
    for (const char* text : utf8)
        list << QString::fromUtf8(text);
    return list;
}

// Each case pins one listing rule. A map is a folder holding a .map of its own name. Folders
// sitting directly under a Maps folder are matched case-insensitively, and of two folders with the
// same name the shallower one wins, so "Desert/Desert.map" installs "new" over "Old/Maps/Desert".
// Only a map folder's direct files are copied, hidden ones included, and its "old" subfolder is
// dropped.
std::vector<PackageCase> packageCases() {
    using P = PackageKind;
    // Replays are flattened to their file names, and only .rep files at any case count. Mods must
    // be .big files at the top of the archive, so "Data/Mod.big" and the folder "Folder.big" are
    // not mods. Entries climbing out with "..", absolute paths and link entries are never listed
    // or written.
    return {
        {"MapWithItsPreview",
         P::Maps,
         {{"Desert/Desert.map", "map"}, {"Desert/Desert.tga", "tga"}},
         {"Desert"},
         {"Desert/Desert.map=map", "Desert/Desert.tga=tga"}},
        {"FolderWithoutAMapOfItsName", P::Maps, {{"Desert/Other.map", "map"}}, {}, {}},
        {"MapPackInAMapsFolderLetterCaseIgnored",
         P::Maps,
         {{"readme.txt", "lisez-moi"},
          {"Maps/Oasis/Oasis.map", "oasis"},
          {"Maps/Oasis/Oasis.tga", "tga"},
          {"Maps/Delta/delta.MAP", "delta"},
          {"Maps/Notes/ideas.txt", "rien"}},
         {"Delta", "Oasis"},
         {"Delta/delta.MAP=delta", "Oasis/Oasis.map=oasis", "Oasis/Oasis.tga=tga"}},
        {"MapFilesOnlyNoSubfoldersHiddenFilesToo",
         P::Maps,
         {{"Desert/Desert.map", "map"}, {"Desert/.settings", "hidden"}, {"Desert/old/Desert.bak", "old"}},
         {"Desert"},
         {"Desert/.settings=hidden", "Desert/Desert.map=map"}},
        {"SameMapNameTwiceTheNearestTheTopWins",
         P::Maps,
         {{"Old/Maps/Desert/Desert.map", "old"}, {"Desert/Desert.map", "new"}},
         {"Desert"},
         {"Desert/Desert.map=new"}},
        {"MapEntriesUnpackingRefusedStayOut",
         P::Maps,
         {{"../Evil/Evil.map", "evil"},
          {"Desert/../../Escape/Escape.map", "escape"},
          {"/tmp/Abs/Abs.map", "abs"},
          symbolicLink("Linked/Linked.map", "/etc/passwd"),
          symbolicLink("Desert/Desert.tga", "/etc/passwd"),
          {"Desert/Desert.map", "map"}},
         {"Desert"},
         {"Desert/Desert.map=map"}},
        {"ReplayFoldersDropped",
         P::Replays,
         {{"Games/1v1/Final.rep", "rep"}},
         {"Final.rep"},
         {"Final.rep=rep"}},
        {"ReplaysOnlyAndNoMacintoshShadowFiles",
         P::Replays,
         {{"b.REP", "b"}, {"notes.txt", "txt"}, {"__MACOSX/._b.REP", "shadow"}, {"a.rep", "a"}},
         {"a.rep", "b.REP"},
         {"a.rep=a", "b.REP=b"}},
        {"NoReplay", P::Replays, {{"notes.txt", "txt"}}, {}, {}},
        {"ReplayEntriesUnpackingRefusedStayOut",
         P::Replays,
         {{"../../outside.rep", "out"}, symbolicLink("linked.rep", "/etc/passwd"), {"ok.rep", "ok"}},
         {"ok.rep"},
         {"ok.rep=ok"}},
        {"ModInAFolderIsNoMod", P::Mods, {{"Data/Mod.big", "big"}}, {}, {}},
        {"ModAtTheTop", P::Mods, {{"Mod.big", "big"}, {"Mod.ini", "ini"}}, {"Mod.big"}, {"Mod.big=big"}},
        {"ModsAreFilesNotFolders",
         P::Mods,
         {{"B.big", "b"}, {"a.BIG", "a"}, {"readme.txt", "txt"}, {"Folder.big/inner.txt", "inner"}},
         {"a.BIG", "B.big"},
         {"B.big=b", "a.BIG=a"}},
    };
}

// gtest calls this to print a failing parameter, so the report shows the case label instead of raw
// bytes.
void PrintTo(const PackageCase& row, std::ostream* os) {
    *os << row.label;
}

// Parameterised over PackageCase; the fixture holds no state, since each test builds its own
// InstallWorld.
class PackageCases : public ::testing::TestWithParam<PackageCase> {};

} // namespace

TEST_P(PackageCases, ListAndInstallIntoTheCurrentGame) {
    const PackageCase& row = GetParam();
    InstallWorld world;
    // A current game is set before opening, so the install goes into its target without asking for
    // a game.
    environment().CurrentGame = ZeroHour;
    makeZip(world.archive, row.contents);
    const QString target = InstallWorld::targetOf(row.kind, ZeroHour);
    // Snapshot of every file before the install, so the later diff shows only what this install
    // wrote.
    const QStringList before = world.everything();
    // The expected message depends on the kind and on whether anything is listed. A Replays row
    // with nothing listed expects 23, and a Mods row with entries expects 27.
    const int empty = row.kind == PackageKind::Maps ? 21 : row.kind == PackageKind::Replays ? 23 : 26;
    const int success = row.kind == PackageKind::Maps ? 20 : row.kind == PackageKind::Replays ? 22 : 27;
    world.dialogs.expectMessage(row.listed.empty() ? empty : success);

    QStringList listed;
    // The rows are read before installAll, so the listing is checked even for cases that install
    // nothing.
    const bool installed = world.open(row.kind, [&](QDialog& dialog) {
        listed = rows(in<QListWidget>(dialog, listName(row.kind)));
        return installAll(dialog, listName(row.kind));
    });

    EXPECT_EQ(listed, texts(row.listed));
    EXPECT_EQ(filesBelow(target), texts(row.installed));
    // For these rows, openInstallDialog reports true exactly when the list had something to
    // install.
    EXPECT_EQ(installed, !row.listed.empty());
    EXPECT_EQ(numbers(world.dialogs.messages()), std::vector<int>{row.listed.empty() ? empty : success});
    // Exactly one refresh per successful install and none when nothing was listed.
    EXPECT_EQ(world.refreshed, row.listed.empty() ? 0 : 1);
    EXPECT_EQ(environment().CurrentGame, ZeroHour);
    // Nothing else was written anywhere, inside or outside the games' folders.
    QStringList written = world.everything();
    // removeOne drops one matching line per earlier file. A file whose content changed keeps a new
    // "path=content" line and therefore shows up in written.
    for (const QString& file : before)
        written.removeOne(file);
    QStringList expected;
    // Expected new lines are the installed lines prefixed with the target's path relative to the
    // games folder, as everything() reports them.
    const QString relativeTarget = QDir(world.games.folder()).relativeFilePath(target);
    for (const QString& file : texts(row.installed))
        expected << relativeTarget + u'/' + file;
    EXPECT_EQ(written, expected);
    // These paths match the "../Evil" and absolute "/tmp/Abs" entries of the refusal case, which
    // must land nowhere. For other rows the checks hold trivially.
    EXPECT_FALSE(QFileInfo::exists(joinPath(world.games.folder(), QStringLiteral("Evil"))));
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/tmp/Abs/Abs.map")));
}

// The label becomes the test name, so labels are written in CamelCase without blanks, as gtest
// names require.
INSTANTIATE_TEST_SUITE_P(Packages, PackageCases, ::testing::ValuesIn(packageCases()),
                         [](const ::testing::TestParamInfo<PackageCase>& info) {
                             return std::string(info.param.label);
                         });

namespace {

// Mixing InstallWorld into the fixture lets each test body use dialogs, archive and games
// directly, with the three games of the default list installed.
class InstallTest : public ::testing::Test, public InstallWorld {};

} // namespace

// Builds each dialog directly, without loading or showing it, and checks object names, titles,
// captions and translation keys, the empty game choice and the list's name.
TEST_F(InstallTest, TheDialogsCarryTheirNamesCaptionsAndKeys) {
    const struct {
        PackageKind kind;
        const char* name;
        const char* title;
        const char* instruction;
        const char* key;
    } dialogsToCheck[] = {
        {PackageKind::Maps, "frmInstallMap", "Installer des cartes",
         "Sélectionnez les cartes à installer :", "SelectMaps"},
        {PackageKind::Replays, "frmInstallRep", "Installer des replays",
         "Sélectionnez les replays à installer :", "SelectReplay"},
        {PackageKind::Mods, "frmInstallMod", "Installer des mods",
         "Sélectionnez les mods à installer :", "SelectMods"},
    };
    const auto check = [](QWidget& window, const char* name, const char* text, const char* key) {
        QWidget* control = in(window, name);
        ASSERT_NE(control, nullptr);
        // A control is checked through its "caption" property when it defines one, otherwise
        // through "text". This lets the same check cover labels, option buttons and UserControl1
        // buttons.
        const QString shown = control->property("caption").isValid() ? control->property("caption").toString()
                                                                     : control->property("text").toString();
        EXPECT_EQ(shown, QString::fromUtf8(text)) << name;
        EXPECT_EQ(translationKey(control), QLatin1String(key)) << name;
    };
    for (const auto& expected : dialogsToCheck) {
        // Held through the InstallDialog base, so one loop body checks all three dialog classes.
        std::unique_ptr<InstallDialog> dialog;
        if (expected.kind == PackageKind::Maps)
            dialog = std::make_unique<frmInstallMap>();
        else if (expected.kind == PackageKind::Replays)
            dialog = std::make_unique<frmInstallRep>();
        else
            dialog = std::make_unique<frmInstallMod>();
        EXPECT_EQ(dialog->objectName(), QLatin1String(expected.name));
        EXPECT_EQ(dialog->windowTitle(), QString::fromUtf8(expected.title));
        check(*dialog, "Label1", expected.instruction, expected.key);
        check(*dialog, "Label2", "Fichier : ", "File");
        check(*dialog, "Label3", "-", "");
        check(*dialog, "Label4", "Jeu :", "Game");
        check(*dialog, "CommandButton2", "Installer", "Install");
        check(*dialog, "CommandButton3", "Annuler", "Cancel");
        // Install starts disabled and only becomes enabled once a row is selected, as the
        // selection test shows.
        EXPECT_FALSE(in<UserControl1>(*dialog, "CommandButton2")->isEnabled());
        auto* games = in<QComboBox>(*dialog, "Combo1");
        EXPECT_EQ(games->count(), 3);
        EXPECT_EQ(games->itemText(0), QStringLiteral("Generals"));
        EXPECT_EQ(games->itemText(1), QStringLiteral("Generals : Heure H"));
        EXPECT_EQ(games->itemText(2), QStringLiteral("Bataille pour la Terre du Milieu"));
        // An index of -1 means no game is preselected in a freshly built dialog.
        EXPECT_EQ(games->currentIndex(), -1);
        EXPECT_NE(in<QListWidget>(*dialog, listName(expected.kind)), nullptr);
    }

    // The home window takes the file's path at construction; its options are checked before load
    // is called.
    frmInstallHome home(QStringLiteral("pack.zip"));
    EXPECT_EQ(home.windowTitle(), QStringLiteral("Installer un fichier"));
    check(home, "Label1", "Fichier :", "File");
    check(home, "Label2", "Options :", "Options");
    check(home, "Option1", "Installer une shellmap", "InstallShellmap");
    check(home, "Option2", "Installer une/des carte(s)", "InstallMap");
    check(home, "Option3", "Installer un/des replay(s)", "InstallReplay");
    check(home, "Option4", "Installer un/des mod(s)", "InstallMod");
    check(home, "CommandButton2", "Installer", "Install");
    check(home, "CommandButton3", "Annuler", "Cancel");
    // The first option starts chosen and the other three start cleared.
    EXPECT_EQ(in<VornOptionButton>(home, "Option1")->value(), 1);
    for (const char* other : {"Option2", "Option3", "Option4"})
        EXPECT_EQ(in<VornOptionButton>(home, other)->value(), 0);
    // Top to bottom in their order.
    EXPECT_LT(in(home, "Option1")->y(), in(home, "Option2")->y());
    EXPECT_LT(in(home, "Option2")->y(), in(home, "Option3")->y());
    EXPECT_LT(in(home, "Option3")->y(), in(home, "Option4")->y());
}

TEST_F(InstallTest, OnlyTheSelectedEntriesAreInstalledAndInstallerFollowsTheSelection) {
    dialogs.expectMessage(Msg::ModsInstalled);
    makeZip(archive, {{"One.big", "1"}, {"Two.big", "2"}, {"Three.big", "3"}});
    // A game folder that is gone is made again, as the player's folders are.
    ASSERT_TRUE(QDir(games.installFolder(Generals)).removeRecursively());
    open(PackageKind::Mods, [&](QDialog& dialog) {
        auto* list = in<QListWidget>(dialog, "List1");
        auto* install = in<UserControl1>(dialog, "CommandButton2");
        // Rows appear sorted, not in archive order. The archive holds One, Two, Three, and the
        // list shows One, Three, Two.
        EXPECT_EQ(rows(list), texts({"One.big", "Three.big", "Two.big"}));
        // Opened from a page, the dialog hides its game label and chooser, because the current
        // game is used.
        EXPECT_FALSE(in(dialog, "Label4")->isVisible());
        EXPECT_FALSE(in(dialog, "Combo1")->isVisible());
        EXPECT_EQ(in<QLabel>(dialog, "Label3")->text(), archive);
        EXPECT_FALSE(install->isEnabled());
        // Row 1 is "Three.big": one click enables install and a second click clears it. Rows 2 and
        // 0 ("Two.big" and "One.big") are then selected, so only those two are installed.
        clickRow(list, 1);
        EXPECT_TRUE(install->isEnabled());
        clickRow(list, 1);
        EXPECT_FALSE(install->isEnabled());
        clickRow(list, 2);
        clickRow(list, 0);
        click(install);
        return dialog.result();
    });
    EXPECT_EQ(filesBelow(games.installFolder(Generals)), texts({"One.big=1", "Two.big=2"}));
    EXPECT_EQ(numbers(dialogs.messages()), std::vector<int>{Msg::ModsInstalled});
    ASSERT_FALSE(dialogs.calls().empty());
    EXPECT_EQ(dialogs.calls().front().kind, DialogCall::Kind::OpenFile);
    // Checks the filter string the file chooser was opened with.
    EXPECT_EQ(dialogs.calls().front().filter, QStringLiteral("Fichiers compressés ZIP|*.zip"));
}

TEST_F(InstallTest, AMapIsInstalledOverItsExistingFolder) {
    dialogs.expectMessage(Msg::MapsInstalled);
    const QString maps = environment().MapsFolder[Generals];
    // The existing folder and map are lowercase, so the expected result shows the archive's
    // "Desert.map" overwriting "desert.map" by a case-insensitive match. "notes.txt" is kept, and
    // "Desert.tga" is added inside the lowercase folder.
    test::writeBytes(joinPath(maps, QStringLiteral("desert/desert.map")), "old map");
    test::writeBytes(joinPath(maps, QStringLiteral("desert/notes.txt")), "kept");
    makeZip(archive, {{"Desert/Desert.map", "new map"}, {"Desert/Desert.tga", "tga"}});
    // Left by the last install: the temporary folder is emptied first.
    test::writeBytes(joinPath(temporaryFolder(), QStringLiteral("Stale/Stale.map")), "old archive");
    open(PackageKind::Maps, [&](QDialog& dialog) {
        EXPECT_EQ(rows(in<QListWidget>(dialog, "List1")), texts({"Desert"}));
        return installAll(dialog, "List1");
    });
    EXPECT_EQ(filesBelow(maps),
              texts({"desert/Desert.tga=tga", "desert/desert.map=new map", "desert/notes.txt=kept"}));
    EXPECT_EQ(numbers(dialogs.messages()), std::vector<int>{Msg::MapsInstalled});
}

TEST_F(InstallTest, ACancelledChoiceOrAnUnreadableArchiveClosesTheDialog) {
    // The chooser's answer is an empty path.
    dialogs.answerOpenFile(QString()); // cancelled
    EXPECT_FALSE(openInstallDialog(PackageKind::Maps, [this] { ++refreshed; }));
    EXPECT_TRUE(dialogs.messages().empty());

    // A file that is not a zip ends in the empty-replays message without ever showing the dialog,
    // as the loop over calls checks.
    test::writeBytes(archive, "not a zip archive");
    dialogs.answerOpenFile(archive);
    dialogs.expectMessage(Msg::NoReplayFound);
    EXPECT_FALSE(openInstallDialog(PackageKind::Replays, [this] { ++refreshed; }));
    EXPECT_EQ(numbers(dialogs.messages()), std::vector<int>{Msg::NoReplayFound});
    EXPECT_EQ(refreshed, 0);
    for (const DialogCall& call : dialogs.calls())
        EXPECT_NE(call.kind, DialogCall::Kind::Modal);
}

TEST_F(InstallTest, ACopyThatFailsIsNamedAndNotReportedAsSuccess) {
    // Two failure messages are allowed in total, one for each open below.
    dialogs.expectMessage(62, 2);
    const QString replays = environment().ReplaysFolder[Generals];
    // A folder where the second replay should go: it cannot be replaced by a file.
    QDir().mkpath(joinPath(replays, QStringLiteral("b.rep")));
    makeZip(archive, {{"a.rep", "a"}, {"b.rep", "b"}});
    open(PackageKind::Replays, [&](QDialog& dialog) { return installAll(dialog, "File1"); });
    // a.rep is copied before b.rep fails, so the failure stops neither the earlier copy nor the
    // refresh.
    EXPECT_EQ(filesBelow(replays), texts({"a.rep=a"}));
    const std::vector<DialogCall> messages = dialogs.messages();
    ASSERT_EQ(numbers(messages), std::vector<int>{Msg::InstallCopyFailed});
    // The message must name the failing destination in native separators.
    EXPECT_TRUE(
        messages[0].text.contains(QDir::toNativeSeparators(joinPath(replays, QStringLiteral("b.rep")))))
        << messages[0].text.toStdString();
    EXPECT_EQ(messages[0].style, MsgStyle::Critical);
    EXPECT_EQ(refreshed, 1); // a.rep is there to be listed

    // A maps folder that cannot be made.
    dialogs.clear();
    const QString maps = environment().MapsFolder[Generals];
    // cleanPath drops any trailing separator, so the plain file takes the exact path where the
    // maps folder should be.
    test::writeBytes(QDir::cleanPath(maps), "a file in the way");
    makeZip(archive, {{"Desert/Desert.map", "map"}});
    open(PackageKind::Maps, [&](QDialog& dialog) { return installAll(dialog, "List1"); });
    ASSERT_EQ(numbers(dialogs.messages()), std::vector<int>{Msg::InstallCopyFailed});
    EXPECT_TRUE(dialogs.messages()[0].text.contains(QDir::toNativeSeparators(maps)));
}

TEST_F(InstallTest, AnInstalledReplayKeepsTheDateTheArchiveGivesIt) {
    dialogs.expectMessage(Msg::ReplaysInstalled);
    const QDateTime played(QDate(2024, 9, 14), QTime(21, 7, 0));
    // The entry carries a modification time and a password. The answer queued next is what the
    // password prompt receives.
    makeZip(archive, {{"Tournoi/Finale.rep", "rep", false, played, "secret"}});
    dialogs.answerInput(QStringLiteral("secret"));
    open(PackageKind::Replays, [&](QDialog& dialog) { return installAll(dialog, "File1"); });
    const QFileInfo installed(joinPath(environment().ReplaysFolder[Generals], QStringLiteral("Finale.rep")));
    ASSERT_TRUE(installed.isFile());
    // The installed file's modification time must equal the one stored in the archive, not the
    // time of the copy.
    EXPECT_EQ(installed.lastModified(), played);
    const auto input =
        std::find_if(dialogs.calls().begin(), dialogs.calls().end(),
                     [](const DialogCall& call) { return call.kind == DialogCall::Kind::Input; });
    ASSERT_NE(input, dialogs.calls().end());
    // The prompt's text and its empty title are checked exactly.
    EXPECT_EQ(input->text, QStringLiteral("Please Enter The Password!"));
    EXPECT_TRUE(input->title.isEmpty());
}

TEST_F(InstallTest, InTheGeneratorTheLoadingDoesNothing) {
    // With this command line, load succeeds without opening any chooser or message, and the path
    // label keeps its placeholder "-".
    environment().CommandLine = QStringLiteral("/genlanfile");
    frmInstallMap dialog;
    EXPECT_TRUE(dialog.load());
    EXPECT_TRUE(dialogs.calls().empty());
    EXPECT_EQ(in<QLabel>(dialog, "Label3")->text(), QStringLiteral("-"));
    frmInstallHome home(QStringLiteral("pack.zip"));
    home.load();
    EXPECT_EQ(in<QLabel>(home, "Label3")->text(), QStringLiteral("-"));
}

namespace {

// Only two games are installed here, so choosing the one left out triggers the not-installed
// message.
class CommandLineTest : public ::testing::Test, public InstallWorld {
protected:
    CommandLineTest()
        : InstallWorld({Generals, BattleForMiddleEarth}) {}
};

} // namespace

// Started as "marvok <file>": the path as typed, in quotes because it holds a blank.
TEST_F(CommandLineTest, TheFileIsInstalledIntoTheChosenGameAndTheProgramEndsWithTheLastWindow) {
    // Messages are expected in this order: no game chosen, game not installed, then success.
    dialogs.expectMessage(60);
    dialogs.expectMessage(61);
    dialogs.expectMessage(Msg::MapsInstalled);
    // The path holds a blank, an accented letter and an uppercase extension. This checks that the
    // quotes are stripped while the case and characters are kept.
    const QString typed = joinPath(games.folder(), QStringLiteral("Mes Packs/Pack Désert.ZIP"));
    QDir().mkpath(QFileInfo(typed).path());
    makeZip(typed, {{"Maps/Desert/Desert.map", "map"}});
    environment().CommandLineAsTyped = u'"' + typed + u'"';
    // CommandLine is lowercased while CommandLineAsTyped keeps the case; the home window gets the
    // typed form.
    environment().CommandLine = environment().CommandLineAsTyped.toLower();
    QSignalSpy lastWindowClosed(qApp, &QGuiApplication::lastWindowClosed);

    QPointer<frmInstallHome> home = openInstallHome(environment().CommandLineAsTyped);
    ASSERT_TRUE(home);
    EXPECT_TRUE(home->isVisible());
    EXPECT_EQ(in<QLabel>(*home, "Label3")->text(), typed);
    // Choosing the second option clears the first, as in a radio group.
    click(in(*home, "Option2"));
    EXPECT_EQ(in<VornOptionButton>(*home, "Option1")->value(), 0);

    // This callback runs for the map dialog that the home window's install button opens.
    dialogs.driveModal([&](QDialog& dialog) {
        EXPECT_EQ(dialog.objectName(), QStringLiteral("frmInstallMap"));
        EXPECT_EQ(in<QLabel>(dialog, "Label3")->text(), typed);
        EXPECT_TRUE(in(dialog, "Label4")->isVisible());
        auto* game = in<QComboBox>(dialog, "Combo1");
        EXPECT_TRUE(game->isVisible());
        EXPECT_EQ(game->currentIndex(), -1);
        auto* list = in<QListWidget>(dialog, "List1");
        EXPECT_EQ(rows(list), texts({"Desert"}));
        clickRow(list, 0);
        auto* install = in<UserControl1>(dialog, "CommandButton2");

        // Each rejected click must leave the dialog open and unaccepted. The GameKind values are
        // used directly as combo indexes.
        click(install); // no game chosen
        game->setCurrentIndex(ZeroHour);
        click(install); // a game that is not installed
        EXPECT_NE(dialog.result(), QDialog::Accepted);
        EXPECT_TRUE(dialog.isVisible());

        game->setCurrentIndex(BattleForMiddleEarth);
        click(install);
        return dialog.result();
    });
    click(in(*home, "CommandButton2"));

    const std::vector<DialogCall> messages = dialogs.messages();
    ASSERT_EQ(numbers(messages),
              std::vector<int>({Msg::InstallGameNotChosen, Msg::InstallGameNotInstalled, 20}));
    // The not-installed message is built with the chosen game's displayed name.
    EXPECT_EQ(messages[1].text,
              messageText(Msg::InstallGameNotInstalled, QStringLiteral("Generals : Heure H")));
    for (const DialogCall& call : dialogs.calls())
        EXPECT_NE(call.kind, DialogCall::Kind::OpenFile);
    // A successful install makes the chosen game current and writes only into that game's maps
    // folder.
    EXPECT_EQ(environment().CurrentGame, BattleForMiddleEarth);
    EXPECT_EQ(filesBelow(environment().MapsFolder[BattleForMiddleEarth]), texts({"Desert/Desert.map=map"}));
    EXPECT_TRUE(filesBelow(environment().MapsFolder[Generals]).isEmpty());

    // The home window is there again for the same file, until it is closed; then the program's event
    // loop ends by itself, since no window is left.
    ASSERT_TRUE(home);
    EXPECT_TRUE(home->isVisible());
    // The posted click runs only once exec starts. The single-shot guard exits with 1 after 20000
    // ms if closing the home window does not end the loop by itself.
    QTimer::singleShot(0, home, [&] { click(in(*home, "CommandButton3")); });
    bool endedByItself = true;
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [&] {
        endedByItself = false;
        QApplication::exit(1);
    });
    guard.start(20000);
    // exec returns 0 only when the loop ends through the last window closing, which the spy counts
    // once.
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_TRUE(endedByItself);
    EXPECT_EQ(lastWindowClosed.count(), 1);
    // Deferred deletions run here, so the QPointer going null shows the home window was deleted
    // after closing.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(home);
}

// Each option opens a child dialog of the home window for the same file; cancelling it leaves the
// home window visible.
TEST_F(CommandLineTest, EachOptionOpensItsDialogForTheFile) {
    makeZip(archive, {{"Desert/Desert.map", "map"}, {"Final.rep", "rep"}, {"Mod.big", "big"}});
    frmInstallHome home(u'"' + archive + u'"');
    home.load();
    home.show();
    const struct {
        const char* option;
        const char* window;
        // The shell map window Form2 shows the path in Label4, while the install dialogs use
        // Label3.
        const char* pathLabel;
    } cases[] = {{"Option1", "Form2", "Label4"},
                 {"Option2", "frmInstallMap", "Label3"},
                 {"Option3", "frmInstallRep", "Label3"},
                 {"Option4", "frmInstallMod", "Label3"}};
    for (const auto& expected : cases) {
        click(in(home, expected.option));
        QString opened;
        QString path;
        dialogs.driveModal([&](QDialog& dialog) {
            opened = dialog.objectName();
            path = in<QLabel>(dialog, expected.pathLabel)->text();
            EXPECT_EQ(dialog.parentWidget(), &home);
            click(in(dialog, "CommandButton3"));
            return dialog.result();
        });
        click(in(home, "CommandButton2"));
        EXPECT_EQ(opened, QLatin1String(expected.window));
        EXPECT_EQ(path, archive);
        EXPECT_TRUE(home.isVisible());
    }
    // No scripted answer went unused and no message appeared.
    EXPECT_EQ(dialogs.unexpected(), 0);
    EXPECT_TRUE(dialogs.messages().empty());
}

TEST_F(InstallTest, TheDemoPackagesInstall) {
    dialogs.expectMessage(Msg::MapsInstalled);
    dialogs.expectMessage(Msg::ReplaysInstalled);
    dialogs.expectMessage(Msg::ModsInstalled);
    const QString folder = joinPath(games.folder(), QStringLiteral("demo"));
    QString error;
    // Writes the demo archives into their own folder; error explains a failure.
    ASSERT_TRUE(writeInstallDemoArchives(folder, &error)) << error.toStdString();
    environment().CurrentGame = ZeroHour;
    const struct {
        PackageKind kind;
        const char* file;
        std::initializer_list<const char*> listed;
    } packages[] = {
        {PackageKind::Maps, "Pack de cartes.zip", {"Col du Loup", "Delta", "Oasis"}},
        {PackageKind::Replays, "Pack de replays.zip", {"Demi-finale.rep", "Duel du soir.rep", "Finale.rep"}},
        {PackageKind::Mods, "Mod Hiver rouge.zip", {"Hiver rouge.big"}},
    };
    for (const auto& package : packages) {
        // archive is reassigned, so each open below answers the chooser with the next demo
        // package.
        archive = joinPath(folder, QString::fromUtf8(package.file));
        QStringList listed;
        open(package.kind, [&](QDialog& dialog) {
            listed = rows(in<QListWidget>(dialog, listName(package.kind)));
            return installAll(dialog, listName(package.kind));
        });
        EXPECT_EQ(listed, texts(package.listed)) << package.file;
    }
    EXPECT_EQ(numbers(dialogs.messages()),
              std::vector<int>({Msg::MapsInstalled, Msg::ReplaysInstalled, Msg::ModsInstalled}));
    const GameEnvironment& env = environment();
    for (const char* map : {"Col du Loup", "Delta", "Oasis"}) {
        const QString name = QString::fromUtf8(map);
        EXPECT_TRUE(QFileInfo(joinPath(env.MapsFolder[ZeroHour], name + u'/' + name + QStringLiteral(".map")))
                        .isFile())
            << map;
    }
    const QFileInfo finale(joinPath(env.ReplaysFolder[ZeroHour], QStringLiteral("Finale.rep")));
    // The installed replay must be the demo's real replay bytes, starting with the "GENREP"
    // header.
    EXPECT_TRUE(test::readBytes(finale.filePath()).startsWith("GENREP"));
    EXPECT_EQ(finale.lastModified().date(), QDate(2024, 9, 14));
    ArchiveEntries index;
    // The installed mod must read back as a valid archive index with three entries.
    ASSERT_EQ(
        ReadArchiveIndex(joinPath(env.InstallFolder[ZeroHour], QStringLiteral("Hiver rouge.big")), index),
        IndexReadResult::Read);
    EXPECT_EQ(index.size(), 3);
}

// A link standing as the temporary folder is removed, never followed: whatever the dialog, the folder it
// points at keeps its content and the archive unpacks into a real folder.
TEST_F(InstallTest, ATemporaryFolderThatIsALinkIsReplacedNeverFollowed) {
    // A folder outside the temporary one whose content must survive every dialog.
    const QString precious = joinPath(games.folder(), QStringLiteral("precious"));
    test::writeBytes(joinPath(precious, QStringLiteral("keep.txt")), "mine");
    makeZip(archive,
            {{"Desert/Desert.map", "map"}, {"a.rep", "a"}, {"Mod.big", "big"}, {"ShellMap1.map", "shell"}});
    const struct {
        const char* what;
        std::function<void()> open;
        const char* unpacked;
    } dialogsToOpen[] = {
        {"frmInstallMap", [this] { open(PackageKind::Maps, [](QDialog& d) { return d.result(); }); },
         "Desert/Desert.map"},
        {"frmInstallRep", [this] { open(PackageKind::Replays, [](QDialog& d) { return d.result(); }); },
         "a.rep"},
        {"frmInstallMod", [this] { open(PackageKind::Mods, [](QDialog& d) { return d.result(); }); },
         "Mod.big"},
        {"Form2",
         [this] {
             dialogs.answerOpenFile(archive);
             dialogs.driveModal([](QDialog& d) { return d.result(); });
             // The shell map window is opened with an empty path, so the chooser's queued answer
             // supplies the archive.
             openShellMapInstallation(QString(), {});
         },
         "ShellMap1.map"},
        {"frmInstallHome",
         [this] {
             frmInstallHome home(archive);
             home.load();
             // The fourth option is chosen by value before the install click, so the home window
             // opens the mod dialog.
             in<VornOptionButton>(home, "Option4")->setValue(1);
             dialogs.driveModal([](QDialog& d) { return d.result(); });
             click(in<UserControl1>(home, "CommandButton2"));
         },
         "Mod.big"},
    };
    // Before each dialog, the temporary folder is replaced by a link to precious. Afterwards the
    // link must be gone, precious intact and the entry unpacked into a real folder.
    for (const auto& dialog : dialogsToOpen) {
        SCOPED_TRACE(dialog.what);
        const QString tmp = temporaryFolder();
        ASSERT_TRUE(removeTree(tmp).ok());
        ASSERT_TRUE(QFile::link(precious, tmp));
        dialog.open();
        EXPECT_EQ(filesBelow(precious), texts({"keep.txt=mine"}));
        EXPECT_FALSE(QFileInfo(tmp).isSymLink());
        EXPECT_TRUE(QFileInfo::exists(joinPath(tmp, QString::fromUtf8(dialog.unpacked))));
        dialogs.clear();
    }
}

// An archive made to fill the disk is refused before anything is written, named in the message, and the
// temporary folder is left empty.
TEST_F(InstallTest, ARefusedArchiveIsNamedAndLeavesTheTemporaryFolderEmpty) {
    dialogs.expectMessage(65);
    // 100 << 20 is 104857600 bytes of zeros, which deflate shrinks to a tiny fraction of that
    // size, so the compression ratio alone gets the archive refused.
    makeZip(archive, {{"zeros.rep", QByteArray(100 << 20, '\0')}, {"ok.rep", "ok"}});
    // A stale file left in the temporary folder must also be gone afterwards, so the folder ends
    // empty.
    test::writeBytes(joinPath(temporaryFolder(), QStringLiteral("Stale/Stale.map")), "old archive");
    EXPECT_FALSE(open(PackageKind::Replays, [](QDialog& dialog) { return dialog.result(); }));
    const std::vector<DialogCall> messages = dialogs.messages();
    ASSERT_EQ(numbers(messages), std::vector<int>{Msg::ArchiveRatioTooHigh});
    EXPECT_TRUE(messages[0].text.contains(QDir::toNativeSeparators(archive)))
        << messages[0].text.toStdString();
    EXPECT_EQ(filesBelow(temporaryFolder()), QStringList());
    EXPECT_EQ(filesBelow(environment().ReplaysFolder[Generals]), QStringList());
}

// A replay sent alone is installed as such, asking before it replaces one of its name.
TEST_F(InstallTest, AReplayGivenAloneIsCopiedAskingBeforeItReplacesOne) {
    // Three success messages in all, one for each case below.
    dialogs.expectMessage(Msg::ReplaysInstalled, 3);
    const QString replays = environment().ReplaysFolder[Generals];
    const QString sent = joinPath(games.folder(), QStringLiteral("Finale.rep"));
    test::writeBytes(sent, "new");
    struct Case {
        const char* what;
        // A null existing means no replay of that name is written first.
        const char* existing; // nullptr: none
        int answer;
        QStringList after;
        std::vector<int> messages;
    };
    const Case cases[] = {
        {"no replay of that name", nullptr, 0, texts({"Finale.rep=new"}), {22}},
        {"one replaced", "old", MsgResult::Yes, texts({"Finale.rep=new"}), {Msg::ReplayReplaceQuestion, 22}},
        {"one kept", "old", MsgResult::No, texts({"Finale.rep=old"}), {Msg::ReplayReplaceQuestion, 22}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(removeTree(replays).ok());
        // The existing file is written as "finale.REP" to check that the name match ignores case.
        if (c.existing)
            test::writeBytes(joinPath(replays, QStringLiteral("finale.REP")), c.existing);
        // An answer of 0 queues nothing, since no question should be asked.
        if (c.answer)
            dialogs.answerMessage(c.answer);
        dialogs.answerOpenFile(sent);
        dialogs.driveModal([&](QDialog& dialog) {
            EXPECT_EQ(rows(in<QListWidget>(dialog, "File1")), texts({"Finale.rep"}));
            return installAll(dialog, "File1");
        });
        // A plain .rep is opened directly with an empty refresh callback and is still listed and
        // installed.
        EXPECT_TRUE(openInstallDialog(PackageKind::Replays, {}));
        QStringList after = filesBelow(replays);
        // The surviving file may keep either spelling of the name, so it is normalised before
        // comparing.
        for (QString& line : after)
            line.replace(QStringLiteral("finale.REP"), QStringLiteral("Finale.rep"));
        EXPECT_EQ(after, c.after);
        EXPECT_EQ(numbers(dialogs.messages()), c.messages);
        if (c.existing) {
            EXPECT_EQ(
                dialogs.messages()[0].text,
                QStringLiteral("Un replay nommé \"Finale.rep\" existe déjà. Voulez-vous le remplacer ?"));
        }
        // The sent file is copied, never moved or altered.
        EXPECT_EQ(test::readBytes(sent), "new");
        dialogs.clear();
    }
    // The file dialog offers replays beside archives.
    dialogs.answerOpenFile(QString());
    openInstallDialog(PackageKind::Replays, {});
    const auto open =
        std::find_if(dialogs.calls().begin(), dialogs.calls().end(),
                     [](const DialogCall& call) { return call.kind == DialogCall::Kind::OpenFile; });
    ASSERT_NE(open, dialogs.calls().end());
    // The chooser's filter must offer .rep files besides archives.
    EXPECT_TRUE(open->filter.contains(QStringLiteral("*.rep")));
}

// A link in the game's folders where an entry goes is never written through.
TEST_F(InstallTest, InstallsNeverWriteThroughALinkInTheGamesFolders) {
    // Three failure messages in all, one per case.
    dialogs.expectMessage(62, 3);
    const QString outside = joinPath(games.folder(), QStringLiteral("outside"));
    test::writeBytes(joinPath(outside, QStringLiteral("file.rep")), "outside");
    const struct {
        PackageKind kind;
        QString link;   // where the link stands
        QString target; // what it points at
        std::vector<Entry> contents;
    } cases[] = {
        {PackageKind::Replays,
         joinPath(environment().ReplaysFolder[Generals], QStringLiteral("a.rep")),
         joinPath(outside, QStringLiteral("file.rep")),
         {{"a.rep", "new"}}},
        {PackageKind::Mods,
         joinPath(environment().InstallFolder[Generals], QStringLiteral("Mod.big")),
         joinPath(outside, QStringLiteral("file.rep")),
         {{"Mod.big", "new"}}},
        {PackageKind::Maps,
         joinPath(environment().MapsFolder[Generals], QStringLiteral("Desert")),
         outside,
         {{"Desert/Desert.map", "new"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.link.toStdString());
        QDir().mkpath(QFileInfo(c.link).path());
        // QFile::link creates a symbolic link from the entry's destination to a file or folder
        // outside the games folders.
        ASSERT_TRUE(QFile::link(c.target, c.link));
        makeZip(archive, c.contents);
        open(c.kind, [&](QDialog& dialog) { return installAll(dialog, listName(c.kind)); });
        EXPECT_EQ(filesBelow(outside), texts({"file.rep=outside"}));
        // The link itself must still be there, untouched, after the refused copy.
        EXPECT_TRUE(QFileInfo(c.link).isSymLink());
        EXPECT_EQ(numbers(dialogs.messages()), std::vector<int>{Msg::InstallCopyFailed});
        // The link is removed so the next case starts from the plain folders.
        ASSERT_TRUE(QFile::remove(c.link));
        dialogs.clear();
    }
}

// A replay sent by a friend, opened with the program: the replay option is chosen, and the replay
// goes into the chosen game's replays folder, asking before it replaces one of its name.
TEST_F(CommandLineTest, AReplayOnTheCommandLineIsCopiedIntoTheChosenGame) {
    dialogs.expectMessage(Msg::ReplaysInstalled);
    const QString sent = joinPath(games.folder(), QStringLiteral("Finale.rep"));
    test::writeBytes(sent, "new");
    const QString replays = environment().ReplaysFolder[BattleForMiddleEarth];
    test::writeBytes(joinPath(replays, QStringLiteral("Finale.rep")), "old");
    // The home window gets the quoted path of a plain .rep, so the replay option is chosen instead
    // of the default first one.
    frmInstallHome home(u'"' + sent + u'"');
    home.load();
    EXPECT_EQ(in<VornOptionButton>(home, "Option3")->value(), 1);
    EXPECT_EQ(in<VornOptionButton>(home, "Option1")->value(), 0);
    dialogs.answerMessage(MsgResult::Yes);
    dialogs.driveModal([&](QDialog& dialog) {
        EXPECT_EQ(dialog.objectName(), QStringLiteral("frmInstallRep"));
        EXPECT_EQ(rows(in<QListWidget>(dialog, "File1")), texts({"Finale.rep"}));
        // Picks the game by its enum value as the combo index.
        in<QComboBox>(dialog, "Combo1")->setCurrentIndex(BattleForMiddleEarth);
        return installAll(dialog, "File1");
    });
    click(in(home, "CommandButton2"));
    EXPECT_EQ(numbers(dialogs.messages()), std::vector<int>({Msg::ReplayReplaceQuestion, 22}));
    EXPECT_EQ(filesBelow(replays), texts({"Finale.rep=new"}));
    EXPECT_TRUE(filesBelow(environment().ReplaysFolder[Generals]).isEmpty());
    // A lone replay is copied straight from where it lies, with nothing left in the temporary
    // folder.
    EXPECT_FALSE(QFileInfo::exists(joinPath(temporaryFolder(), QStringLiteral("Finale.rep"))));
}

// Several replays chosen at once, from the page or from the command line: each is listed and
// copied, asking before each one that would replace a replay of its name.
TEST_F(CommandLineTest, SeveralReplaysInstallAskingBeforeEachReplacement) {
    const QString sent = joinPath(games.folder(), QStringLiteral("sent"));
    const QStringList files = {joinPath(sent, QStringLiteral("a.rep")),
                               joinPath(sent, QStringLiteral("B.REP")),
                               joinPath(sent, QStringLiteral("c.rep"))};
    for (const QString& file : files)
        test::writeBytes(file, QFileInfo(file).baseName().toLower().toUtf8() + "-new");
    const QString replays = environment().ReplaysFolder[Generals];
    struct Case {
        const char* what;
        bool fromCommandLine;
        std::vector<int> answers; // to the replace questions, in list order
        QStringList after;
    };
    const Case cases[] = {
        {"page, a replaced, b kept",
         false,
         {MsgResult::Yes, MsgResult::No},
         texts({"a.rep=a-new", "b.rep=b-old", "c.rep=c-new"})},
        {"command line, both kept",
         true,
         {MsgResult::No, MsgResult::No},
         texts({"a.rep=a-old", "b.rep=b-old", "c.rep=c-new"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(removeTree(replays).ok());
        test::writeBytes(joinPath(replays, QStringLiteral("a.rep")), "a-old");
        test::writeBytes(joinPath(replays, QStringLiteral("b.rep")), "b-old");
        // Answers are queued in list order, followed by the final OK for the installed message.
        for (int answer : c.answers)
            dialogs.answerMessage(answer);
        dialogs.answerMessage(MsgResult::Ok); // installed
        dialogs.driveModal([&](QDialog& dialog) {
            EXPECT_EQ(dialog.objectName(), QStringLiteral("frmInstallRep"));
            EXPECT_EQ(rows(in<QListWidget>(dialog, "File1")), texts({"a.rep", "B.REP", "c.rep"}));
            // The path label joins the file names with ", " in the given order.
            EXPECT_EQ(in<QLabel>(dialog, "Label3")->text(), QStringLiteral("a.rep, B.REP, c.rep"));
            EXPECT_EQ(in<QComboBox>(dialog, "Combo1")->isVisible(), c.fromCommandLine);
            if (c.fromCommandLine)
                in<QComboBox>(dialog, "Combo1")->setCurrentIndex(Generals);
            return installAll(dialog, "File1");
        });
        if (c.fromCommandLine) {
            // The home window takes the list of files directly. With only replays given, the other
            // three options are disabled.
            frmInstallHome home(files);
            home.load();
            EXPECT_EQ(in<VornOptionButton>(home, "Option3")->value(), 1);
            for (const char* other : {"Option1", "Option2", "Option4"})
                EXPECT_FALSE(in(home, other)->isEnabled()) << other;
            EXPECT_EQ(in<QLabel>(home, "Label3")->text(), QStringLiteral("a.rep, B.REP, c.rep"));
            click(in(home, "CommandButton2"));
        } else {
            // From the page, the chooser returns the three files together.
            dialogs.answerOpenFiles(files);
            EXPECT_TRUE(openInstallDialog(PackageKind::Replays, {}));
        }
        QStringList after = filesBelow(replays);
        // The surviving b file may keep either spelling, so it is normalised and re-sorted before
        // comparing.
        for (QString& line : after)
            line.replace(QStringLiteral("B.REP"), QStringLiteral("b.rep"));
        after.sort();
        EXPECT_EQ(after, c.after);
        EXPECT_EQ(numbers(dialogs.messages()),
                  std::vector<int>({Msg::ReplayReplaceQuestion, Msg::ReplayReplaceQuestion, 22}));
        EXPECT_EQ(dialogs.unexpected(), 0);
        for (const QString& file : files)
            EXPECT_TRUE(QFileInfo(file).isFile()) << "the sent file stays";
        dialogs.clear();
    }
}

// With English.lng the install windows' titles and game lists are English too.
TEST_F(CommandLineTest, TitlesAndGameListsFollowTheLanguageFile) {
    // The language file is set before any window is built, so titles and game lists come out in
    // English.
    environment().TradFileName =
        joinPath(QStringLiteral(MARVOK_DELIVERED_DIR), QStringLiteral("English.lng"));
    const QStringList englishGames = {QStringLiteral("Generals"), QStringLiteral("Generals: Zero Hour"),
                                      QStringLiteral("The Battle for Middle-earth")};
    frmInstallHome home(archive);
    home.load();
    EXPECT_EQ(home.windowTitle(), QStringLiteral("Install a file"));
    const std::pair<PackageKind, const char*> dialogsByKind[] = {{PackageKind::Maps, "Install maps"},
                                                                 {PackageKind::Replays, "Install replays"},
                                                                 {PackageKind::Mods, "Install mods"}};
    makeZip(archive, {{"Desert/Desert.map", "map"}, {"Final.rep", "rep"}, {"Mod.big", "big"}});
    for (const auto& [kind, title] : dialogsByKind) {
        // title is copied into the lambda because a structured binding cannot be captured by name
        // in C++17.
        dialogs.driveModal([&, title = title](QDialog& dialog) {
            EXPECT_EQ(dialog.windowTitle(), QString::fromLatin1(title));
            auto* games = in<QComboBox>(dialog, "Combo1");
            QStringList items;
            for (int i = 0; i < games->count(); ++i)
                items << games->itemText(i);
            EXPECT_EQ(items, englishGames);
            // Rejecting closes each dialog after its checks, with nothing installed.
            return int(QDialog::Rejected);
        });
        // The path is passed directly, so no file chooser is needed.
        openInstallDialog(kind, {}, nullptr, archive);
    }
    Form2 shellMap(archive);
    shellMap.load();
    EXPECT_EQ(shellMap.windowTitle(), QStringLiteral("Add a ShellMap"));
    QStringList items;
    for (int i = 0; i < in<QComboBox>(shellMap, "Combo1")->count(); ++i)
        items << in<QComboBox>(shellMap, "Combo1")->itemText(i);
    EXPECT_EQ(items, englishGames);
    EXPECT_EQ(dialogs.unexpected(), 0);
    // The language file and the MsgStrings and CaptionStrings tables are emptied, so later tests
    // do not start with English strings.
    environment().TradFileName.clear();
    MsgStrings().fill(QString());
    CaptionStrings().clear();
}
