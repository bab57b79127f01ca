/*
 * Tests how a game is started: startup option names are split, matched and stored; a command line
 * is built from the stored options and mod; that line is split into arguments as Windows splits
 * it, and the runner setting as a shell splits it; and LaunchGame starts the game through the
 * runner named by MARVOK_RUNNER. Each test builds a GameSetup store and calls createServices on it
 * before it uses registry() or environment(). Any test that launches calls readInstallFolders
 * first, so install folders and prefixes are known. The fake runners are shell scripts that write
 * their folder, environment and arguments to a record file, and the test reads that file back.
 */
#include "launch/launch_game.h"
#include "launch/startup_options.h"
#include "tests/app/app_fixture.h"
#include "tests/core/wine_prefix.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <gtest/gtest.h>
#include <unistd.h>
#include <vector>

using namespace marvok;
using marvok::test::GameSetup;

namespace {

// Writes one value under SettingsKey in the store of `games`. buildLaunchCommandLine and
// LaunchGame read their options and mod from there. A failed save is reported, but the test goes
// on.
void store(const GameSetup& games, const QString& name, const QString& value) {
    EXPECT_TRUE(RegistryRuntime(games.store()).SaveString(HKEY_LOCAL_MACHINE, SettingsKey, name, value).ok());
}

} // namespace

TEST(StartupOptions, SplitAndTickRules) {
    // An empty value gives no names at all, not one empty name.
    EXPECT_EQ(splitOptionNames(QString()), QStringList());
    // Empty names between commas are kept, and blanks around a name are not trimmed.
    EXPECT_EQ(splitOptionNames(QStringLiteral("a,,b")),
              QStringList({QStringLiteral("a"), QString(), QStringLiteral("b")}));
    EXPECT_EQ(splitOptionNames(QStringLiteral(" a ,")), QStringList({QStringLiteral(" a "), QString()}));
    // A name counts as ticked when it occurs anywhere in the stored value, so "shaders" matches
    // inside "-noshaders".
    EXPECT_TRUE(isOptionTicked(QStringLiteral("shaders"), QStringLiteral(" -noshaders")));
    // The match heeds case, so "Win" is not found in "-win".
    EXPECT_FALSE(isOptionTicked(QStringLiteral("Win"), QStringLiteral(" -win")));
    const QStringList names = {QStringLiteral("noshellmap"), QString(), QStringLiteral("noaudio")};
    // Each ticked name is written as a blank, a dash and the name, so the empty name adds a lone "
    // -". With nothing ticked the value is empty.
    EXPECT_EQ(storedOptionsValue(names, {true, true, true}), QStringLiteral(" -noshellmap - -noaudio"));
    EXPECT_EQ(storedOptionsValue(names, {false, false, false}), QString());
}

TEST(LaunchCommandLine, IsBuiltAsTheGameExpectsIt) {
    GameSetup games;
    createServices(games.store());
    // The entries follow GameKind order, as the Generals case shows. A folder ending in a
    // backslash still gets "/generals.exe" appended as it stands.
    environment().InstallFolder = {QStringLiteral("C:\\Gen\\"), QStringLiteral("/zh/"),
                                   QStringLiteral("/bfme")};
    struct Case {
        GameKind game;
        const char* options;
        const char* mod;
        const char* commandLine;
    };
    // Each expected line is the quoted executable path and a blank, then the stored options as
    // they are, with their own leading blank. " -mod " and the mod follow only when a mod is
    // stored. Empty options still leave the blank after the path.
    const Case cases[] = {
        {ZeroHour, " -noshellmap", "X.big", "\"/zh/generals.exe\"  -noshellmap -mod X.big"},
        {ZeroHour, "", "", "\"/zh/generals.exe\" "},
        {BattleForMiddleEarth, "", "Mod.big", "\"/bfme/lotrbfme.exe\"  -mod Mod.big"},
        {Generals, " -win -", "", "\"C:\\Gen\\/generals.exe\"  -win -"},
    };
    // Both values are stored again for each case, so an empty string replaces the previous case's
    // value.
    for (const Case& c : cases) {
        store(games, optionsValueName(c.game), QString::fromUtf8(c.options));
        store(games, modValueName(c.game), QString::fromUtf8(c.mod));
        EXPECT_EQ(buildLaunchCommandLine(c.game, environment(), registry()),
                  QString::fromUtf8(c.commandLine));
    }
}

// As Windows splits a command line after the program's name (CommandLineToArgvW).
TEST(LaunchCommandLine, SwitchesAreSplitAsWindowsSplitsThem) {
    struct Case {
        const char* text;
        std::vector<const char*> arguments;
    };
    // Backslashes are literal unless a quote follows them. Before a quote, 2n backslashes give n
    // and the quote toggles quoting; 2n+1 give n and a literal quote. For example a\\"b c" gives
    // a\b c. An unclosed quote runs to the end, and a trailing backslash is kept.
    const Case cases[] = {
        {"", {}},
        {"   \t ", {}},
        {" -win  -noshellmap", {"-win", "-noshellmap"}},
        {"-mod My Mod.big", {"-mod", "My", "Mod.big"}},
        {"-mod \"My Mod.big\"", {"-mod", "My Mod.big"}},
        {"a\"b c\"d e", {"ab cd", "e"}},
        {"\"\"", {""}},
        {"a \"\" b", {"a", "", "b"}},
        {"C:\\Games\\ x", {"C:\\Games\\", "x"}},
        {"\"C:\\Games\\\\\" x", {"C:\\Games\\", "x"}},
        {"a\\\\\"b c\"", {"a\\b c"}},
        {"a\\\"b", {"a\"b"}},
        {"a\\\\\\\"b", {"a\\\"b"}},
        {"\"a\"\"b\"", {"a\"b"}},
        {"\"a\"\"\" b", {"a\" b"}}, // the third quote of a run opens again
        {"\"open", {"open"}},
        {"x\\", {"x\\"}},
    };
    for (const Case& c : cases) {
        QStringList expected;
        for (const char* argument : c.arguments)
            expected << QString::fromUtf8(argument);
        EXPECT_EQ(splitWindowsArguments(QString::fromUtf8(c.text)), expected) << c.text;
    }
    // launchPlan takes the first shell word of the runner as the program. The arguments are the
    // runner's other words, then the executable path as one argument with its quotes untouched,
    // then the options split Windows-style.
    const LaunchPlan plan =
        launchPlan(QStringLiteral("wine start /unix"), QStringLiteral("/g/a \"b\"/generals.exe"),
                   QStringLiteral(" -win -mod \"X Y.big\""), QStringLiteral("/g/a \"b\""));
    EXPECT_EQ(plan.program, QStringLiteral("wine"));
    EXPECT_EQ(plan.arguments, QStringList({QStringLiteral("start"), QStringLiteral("/unix"),
                                           QStringLiteral("/g/a \"b\"/generals.exe"), QStringLiteral("-win"),
                                           QStringLiteral("-mod"), QStringLiteral("X Y.big")}));
    // The working folder is passed through exactly as given.
    EXPECT_EQ(plan.workingFolder, QStringLiteral("/g/a \"b\""));
}

// $MARVOK_RUNNER is split as a shell would split it, with no expansion.
TEST(LaunchCommandLine, TheRunnerSettingIsSplitLikeAShellCommand) {
    struct Case {
        const char* text;
        std::vector<const char*> words;
    };
    // Single quotes keep everything literal. Inside double quotes a backslash escapes a quote.
    // Outside quotes a backslash escapes a blank, and '' yields an empty word. $HOME stays as
    // text.
    const Case cases[] = {
        {"wine", {"wine"}},
        {"  wine start   /unix ", {"wine", "start", "/unix"}},
        {"'/opt/my wine/bin/wine' --x", {"/opt/my wine/bin/wine", "--x"}},
        {"\"/opt/a \\\"b\\\"/wine\" $HOME", {"/opt/a \"b\"/wine", "$HOME"}},
        {"/opt/my\\ wine ''", {"/opt/my wine", ""}},
        {"a\"b c\"d", {"ab cd"}},
        {"", {}},
    };
    for (const Case& c : cases) {
        QStringList expected;
        for (const char* word : c.words)
            expected << QString::fromUtf8(word);
        EXPECT_EQ(splitShellWords(QString::fromUtf8(c.text)), expected) << c.text;
    }
}

namespace {

// A runner that writes its folder and its arguments, one a line, to `record`, and then ends with
// `status` after writing `complaint` to its error output.
QString writeArgumentRunner(const QString& path, const QString& record, int status = 0,
                            const QByteArray& complaint = {}) {
    // encodeName gives the path in its local 8-bit form, so it can be placed in the script bytes.
    const QByteArray to = QFile::encodeName(record);
    // The script writes to a ".part" file and then renames it, so a waiting reader never sees a
    // half-written record. Each argument is put in brackets, so empty arguments and edge blanks
    // show. `complaint` sits inside single quotes and so must hold none itself.
    test::writeBytes(path, "#!/bin/sh\n{ pwd; for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done; } > \"" +
                               to + ".part\"\nmv \"" + to + ".part\" \"" + to + "\"\nprintf '%s' '" +
                               complaint + "' >&2\nexit " + QByteArray::number(status) + "\n");
    // Without the owner's execute bit the runner could not be started.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

} // namespace

TEST(LaunchGame, TheGameGetsItsFolderAndItsArgumentsAsOnWindows) {
    GameSetup games;
    createServices(games.store());
    // An installation folder stored in another case than on disk, holding a blank and a quote.
    const QString folder = games.folder() + QStringLiteral("/Games \"Gold\"/Zero Hour");
    QDir().mkpath(folder);
    // The stored path differs from the disk in case. readInstallFolders resolves it to the on-disk
    // spelling, as the next assertion checks.
    EXPECT_TRUE(RegistryRuntime(games.store())
                    .SaveString(HKEY_LOCAL_MACHINE, gameRegistryKey(ZeroHour), QStringLiteral("InstallPath"),
                                games.folder() + QStringLiteral("/GAMES \"gold\"/zero hour"))
                    .ok());
    readInstallFolders(registry(), environment());
    ASSERT_EQ(environment().InstallFolder[ZeroHour], folder);
    // The executable's case also differs from "generals.exe", and the record shows that the
    // on-disk name is passed.
    test::writeBytes(folder + QStringLiteral("/Generals.EXE"), "MZ");
    const QString record = games.folder() + QStringLiteral("/arguments.txt");
    const QString runner = writeArgumentRunner(games.folder() + QStringLiteral("/my runner.sh"), record);
    // The runner setting carries arguments of its own.
    test::ScopedVariable variable("MARVOK_RUNNER",
                                  QFile::encodeName(u'\'' + runner + u"' --flag 'two words'"));
    // The options use Windows quoting: "A B" becomes one argument and a\"b becomes a"b. The mod is
    // added unquoted, so "My Mod.big" becomes two arguments.
    store(games, optionsValueName(ZeroHour), QStringLiteral(" -noshellmap -name \"A B\" -q a\\\"b"));
    store(games, modValueName(ZeroHour), QStringLiteral("My Mod.big"));

    // Started from elsewhere: the game still runs in its own folder.
    const QString before = QDir::currentPath();
    // The current folder is moved away, so the runner's pwd shows it was started in the install
    // folder.
    QDir::setCurrent(games.folder());
    const std::optional<LaunchFailure> failed = LaunchGame(ZeroHour);
    // The folder is restored before any assertion, so a failure does not leave it changed for
    // later tests.
    QDir::setCurrent(before);
    ASSERT_FALSE(failed) << failed->describe().toStdString();
    // Order of the record: working folder, then the runner's own words, then the executable,
    // options and mod arguments.
    EXPECT_EQ(QString::fromUtf8(test::readBytes(record)),
              folder + QStringLiteral("\n[--flag]\n[two words]\n[") + folder +
                  QStringLiteral("/Generals.EXE]\n[-noshellmap]\n[-name]\n[A B]\n[-q]\n[a\"b]\n[-mod]\n[My]\n"
                                 "[Mod.big]\n"));
}

TEST(LaunchGame, AFailedLaunchSaysWhy) {
    // Only Generals and ZeroHour are installed, which makes BattleForMiddleEarth the not-installed
    // case.
    GameSetup games({Generals, ZeroHour});
    createServices(games.store());
    readInstallFolders(registry(), environment());
    const QString record = games.folder() + QStringLiteral("/arguments.txt");
    // Only ZeroHour gets an executable, so Generals fails with ExecutableMissing and its expected
    // path.
    test::writeBytes(games.installFolder(ZeroHour) + QStringLiteral("/generals.exe"), "MZ");

    std::optional<LaunchFailure> failed = LaunchGame(BattleForMiddleEarth);
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->kind, LaunchFailure::NotInstalled);

    failed = LaunchGame(Generals);
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->kind, LaunchFailure::ExecutableMissing);
    EXPECT_EQ(failed->detail, games.installFolder(Generals) + QStringLiteral("/generals.exe"));

    {
        test::ScopedVariable runner("MARVOK_RUNNER", "/no/such/runner --x");
        failed = LaunchGame(ZeroHour);
        ASSERT_TRUE(failed);
        EXPECT_EQ(failed->kind, LaunchFailure::RunnerMissing);
        // The detail names just the first word of the runner setting, not its arguments.
        EXPECT_EQ(failed->detail, QStringLiteral("/no/such/runner"));
    }
    {
        // Wine refusing the file ends at once with an error status and says why on its error output.
        const QString refusing = writeArgumentRunner(games.folder() + QStringLiteral("/refusing.sh"), record,
                                                     53, "wine: Bad EXE format for generals.exe.");
        test::ScopedVariable runner("MARVOK_RUNNER", QFile::encodeName(refusing));
        failed = LaunchGame(ZeroHour);
        ASSERT_TRUE(failed);
        EXPECT_EQ(failed->kind, LaunchFailure::RunnerFailed);
        // Its error output is in the message, unless the tests run on a terminal, which shows it itself.
        const QString status = QStringLiteral("refusing.sh (exit status 53)");
        // The detail always holds the runner's file name and exit status. The complaint text is
        // added only when standard error is not a terminal.
        EXPECT_EQ(failed->detail, isatty(STDERR_FILENO)
                                      ? status
                                      : status + QStringLiteral("\nwine: Bad EXE format for generals.exe."));
    }
    {
        // A runner that goes on running past the watch is a start, whatever it does later.
        const QString lasting = games.folder() + QStringLiteral("/lasting.sh");
        // The script outlives the 300 passed as the watch below, so its later exit status 1 is
        // never seen.
        test::writeBytes(lasting, "#!/bin/sh\nsleep 2\nexit 1\n");
        QFile::setPermissions(lasting, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        test::ScopedVariable runner("MARVOK_RUNNER", QFile::encodeName(lasting));
        EXPECT_FALSE(LaunchGame(ZeroHour, 300));
    }
}

namespace {

// A runner that writes the WINEPREFIX it was given and then its arguments, one a line, to `record`.
QString writeRecordingRunner(const QString& folder, const QString& record) {
    // Unlike writeArgumentRunner, this runner records WINEPREFIX and prints arguments bare,
    // without its working folder.
    const QString runner = folder + QStringLiteral("/prefix-runner.sh");
    const QByteArray to = QFile::encodeName(record);
    test::writeBytes(
        runner, "#!/bin/sh\n{ printf 'WINEPREFIX=%s\\n' \"$WINEPREFIX\"; for a in \"$@\"; do printf '%s\\n' "
                "\"$a\"; done; } > \"" +
                    to + ".part\"\nmv \"" + to + ".part\" \"" + to + "\"\n");
    QFile::setPermissions(runner, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return runner;
}

// A started runner may still be running when LaunchGame returns, so this polls every 20 ms for up
// to 10 s until the record appears. It removes the record afterwards, so the next launch's wait
// cannot see the old one.
QByteArray takeRecord(const QString& record) {
    QElapsedTimer waited;
    waited.start();
    while (!QFile::exists(record) && waited.elapsed() < 10000)
        QThread::msleep(20);
    const QByteArray bytes = test::readBytes(record);
    QFile::remove(record);
    return bytes;
}

} // namespace

TEST(LaunchGame, StartsAGameOfAWinePrefixInThatPrefix) {
    GameSetup games({BattleForMiddleEarth});
    test::writeBytes(games.installFolder(BattleForMiddleEarth) + QStringLiteral("/lotrbfme.exe"), "MZ");
    // A 32-bit prefix gets an installed ZeroHour under Program Files and an InstallPath entry with
    // a C: path in its registry text.
    test::WinePrefix prefix(test::Arch::Win32);
    const QString zeroHour =
        prefix.makeFolder(QStringLiteral("Program Files/EA Games/Command & Conquer Generals Zero Hour"));
    test::writeBytes(zeroHour + QStringLiteral("/generals.exe"), "MZ");
    prefix.writeSystem(
        "[Software\\\\Electronic Arts\\\\EA Games\\\\Command and Conquer Generals Zero Hour] 1\n"
        "\"InstallPath\"=\"C:\\\\Program Files\\\\EA Games\\\\Command & Conquer Generals Zero Hour\"\n");
    // WINEPREFIX is set before createServices and readInstallFolders, so the prefix's game is
    // found and PrefixOf records its prefix.
    test::ScopedVariable wine("WINEPREFIX", QFile::encodeName(prefix.path()));
    createServices(games.store());
    readInstallFolders(registry(), environment());
    // PrefixOf is set only for the game found in the prefix.
    ASSERT_EQ(environment().PrefixOf[ZeroHour], prefix.path());

    const QString record = games.folder() + QStringLiteral("/record.txt");
    test::ScopedVariable runner("MARVOK_RUNNER",
                                QFile::encodeName(writeRecordingRunner(games.folder(), record)));
    // The game's own prefix, whatever the program was started with.
    test::ScopedVariable other("WINEPREFIX", "/some/other/prefix");
    ASSERT_FALSE(LaunchGame(ZeroHour));
    // The runner gets the game's prefix, not the program's current WINEPREFIX. No options or mod
    // are stored, so the executable path is the only argument.
    EXPECT_EQ(takeRecord(record), "WINEPREFIX=" + QFile::encodeName(prefix.path()) + "\n" +
                                      QFile::encodeName(zeroHour) + "/generals.exe\n");
    // A game of the settings store runs in whatever prefix the program was given.
    ASSERT_FALSE(LaunchGame(BattleForMiddleEarth));
    // BattleForMiddleEarth has no entry in PrefixOf, so it inherits "/some/other/prefix".
    EXPECT_EQ(takeRecord(record), "WINEPREFIX=/some/other/prefix\n" +
                                      QFile::encodeName(games.installFolder(BattleForMiddleEarth)) +
                                      "/lotrbfme.exe\n");
}
