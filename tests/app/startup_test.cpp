/*
 * Covers how startup turns the command line into a branch and what each branch leaves behind.
 * dispatchBranch picks the branch and the launched game, and runStartup then runs it. Each test
 * builds a fake machine with GameSetup and records message boxes with ScriptedDialogService. After
 * runStartup it reads the shared environment(), its result, or the visible top-level widgets. Each
 * test deletes any main window it gets back through a unique_ptr, so no window carries over into
 * the next test.
 */
#include "app/form1.h"
#include "app/startup.h"
#include "core/messages.h"
#include "tests/app/app_fixture.h"
#include "tests/core/wine_prefix.h"
#include "tests/support/scripted_dialogs.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

using namespace marvok;
using marvok::test::GameSetup;

TEST(Dispatch, SwitchesAreWholeArgumentsAndAnythingElseIsAFile) {
    // One dispatch case: the arguments as typed, the branch expected, and the game expected, or -1
    // when no game is chosen.
    struct Case {
        std::vector<const char*> arguments;
        StartupBranch branch;
        int game;
    };
    // Switches match whole arguments in any letter case. With /zh among several game switches,
    // ZeroHour wins whether it comes before or after the others and before or after /launch. A
    // lone game switch without /launch, such as "/zh", is taken for a file to install. /launch
    // with no known game, or with a path, falls back to the main window.
    const Case cases[] = {
        {{"/launch", "/bfme"}, StartupBranch::Launch, BattleForMiddleEarth},
        {{"/launch", "/gen"}, StartupBranch::Launch, Generals},
        {{"/LAUNCH", "/Zh"}, StartupBranch::Launch, ZeroHour},
        {{"/launch", "/gen", "/zh"}, StartupBranch::Launch, ZeroHour},
        {{"/zh", "/bfme", "/launch"}, StartupBranch::Launch, ZeroHour},
        {{"/launch", "/genlanfile"}, StartupBranch::MainWindow, -1}, // "/genlanfile" is not "/gen"
        {{"/launch"}, StartupBranch::MainWindow, -1},
        {{"/launch", "/xyz"}, StartupBranch::MainWindow, -1},
        {{"/launch", "/home/me/gen/zh.zip"}, StartupBranch::MainWindow, -1},
        {{"/genlanfile"}, StartupBranch::GenerateLanguageFile, -1},
        {{"/GenLanFile", "extra"}, StartupBranch::GenerateLanguageFile, -1},
        // Paths full of the switches' letters are files.
        {{"/home/me/Launchers/Generals Maps/pack.zip"}, StartupBranch::Install, -1},
        {{"/launch/gen/zh/bfme.zip"}, StartupBranch::Install, -1},
        {{"/tmp/genlanfile"}, StartupBranch::Install, -1},
        {{"/home/me/maps pack.zip"}, StartupBranch::Install, -1},
        {{"/launch /gen"}, StartupBranch::Install, -1}, // one argument holding a blank
        {{"/zh"}, StartupBranch::Install, -1},
        {{}, StartupBranch::MainWindow, -1},
    };
    // The '|'-joined arguments go into each failure message, so a failing case can be told apart
    // from the others.
    for (const Case& c : cases) {
        QStringList arguments;
        for (const char* argument : c.arguments)
            arguments << QString::fromUtf8(argument);
        // Starts at -1, the value every non-launch case expects.
        int game = -1;
        EXPECT_EQ(dispatchBranch(arguments, &game), c.branch) << arguments.join(u'|').toStdString();
        EXPECT_EQ(game, c.game) << arguments.join(u'|').toStdString();
    }
    // fileArguments drops the switches and keeps the paths in order.
    EXPECT_EQ(fileArguments({QStringLiteral("/launch"), QStringLiteral("/home/me/gen.zip")}),
              QStringList({QStringLiteral("/home/me/gen.zip")}));
}

TEST(Dispatch, CommandLineIsLowerCasedAndKeptAsTyped) {
    GameSetup games;
    // The command line goes through commandLineFromArguments, so runStartup sees the same single
    // string the other tests pass.
    const StartupResult result =
        runStartup(commandLineFromArguments({QStringLiteral("/LAUNCH"), QStringLiteral("/XYZ")}));
    std::unique_ptr<Form1> window(result.mainWindow);
    // CommandLine is stored lower-cased, while CommandLineAsTyped keeps the original letters.
    EXPECT_EQ(environment().CommandLine, QStringLiteral("/launch /xyz"));
    EXPECT_EQ(environment().CommandLineAsTyped, QStringLiteral("/LAUNCH /XYZ"));
    // An argument holding a blank is wrapped in double quotes, so joining the arguments does not
    // split it.
    EXPECT_EQ(commandLineFromArguments({QStringLiteral("/home/me/Map Pack.zip")}),
              QStringLiteral("\"/home/me/Map Pack.zip\""));
}

TEST(Startup, NoGameShowsMessage16AndOpensNoWindow) {
    // An empty game list: GameSetup installs no game at all.
    GameSetup games({});
    ScriptedDialogService dialogs;
    dialogs.expectMessage(Msg::NoGameDetected);
    const StartupResult result = runStartup(QString());
    EXPECT_FALSE(result.windowOpened);
    EXPECT_EQ(result.mainWindow, nullptr);
    ASSERT_EQ(dialogs.messages().size(), 1u);
    EXPECT_EQ(dialogs.messages()[0].number, Msg::NoGameDetected);
    EXPECT_EQ(dialogs.messages()[0].title, QStringLiteral("Erreur"));
    // Style 16 and the title "Erreur" are what the dialog service recorded for this message.
    EXPECT_EQ(dialogs.messages()[0].style, 16);
    // Passes either when there is no top-level widget or when none of them is visible.
    EXPECT_TRUE(QApplication::topLevelWidgets().isEmpty() ||
                std::none_of(QApplication::topLevelWidgets().begin(), QApplication::topLevelWidgets().end(),
                             [](QWidget* w) { return w->isVisible(); }));
}

TEST(Startup, ComposesThePlayerFoldersOfAllThreeGames) {
    // Only BattleForMiddleEarth is installed, yet CurrentGame is Generals. The player folders of
    // all three games are still composed, each ending in '/'.
    GameSetup games({BattleForMiddleEarth});
    const StartupResult result = runStartup(QString());
    std::unique_ptr<Form1> window(result.mainWindow);
    const GameEnvironment& env = environment();
    EXPECT_EQ(env.CurrentGame, Generals);
    EXPECT_EQ(env.InstallFolder[Generals], QString());
    EXPECT_EQ(env.InstallFolder[BattleForMiddleEarth], games.installFolder(BattleForMiddleEarth));
    const QString documents = games.folder() + QStringLiteral("/Documents/");
    // Generals and ZeroHour folders sit under Documents, and BattleForMiddleEarth's sit under
    // AppData.
    EXPECT_EQ(env.ReplaysFolder[Generals],
              documents + QStringLiteral("Command and Conquer Generals Data/Replays/"));
    EXPECT_EQ(env.MapsFolder[ZeroHour], documents + QStringLiteral("Zero Hour Data/Maps/"));
    EXPECT_EQ(env.ReplaysFolder[BattleForMiddleEarth],
              games.folder() + QStringLiteral("/AppData/BFME Files/Replays/"));
}

TEST(Startup, ReadsTheLanguageFileSetting) {
    GameSetup games;
    // The setting is written into the fake store before startup, so runStartup reads it from
    // there.
    ASSERT_TRUE(RegistryRuntime(games.store())
                    .SaveString(HKEY_LOCAL_MACHINE, SettingsKey, QStringLiteral("TradFileName"),
                                QStringLiteral("/x/English.lng"))
                    .ok());
    const StartupResult result = runStartup(QString());
    std::unique_ptr<Form1> window(result.mainWindow);
    EXPECT_EQ(environment().TradFileName, QStringLiteral("/x/English.lng"));
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
}

// A fresh install has no ShellMap catalogue: "/launch" starts the game all the same, in its folder.
TEST(Startup, ALaunchWithoutACatalogueStartsTheGame) {
    GameSetup games;
    ScriptedDialogService dialogs;
    // The two bytes only have to make the file exist. The runner script, not this file, is what
    // gets executed.
    test::writeBytes(games.installFolder(Generals) + QStringLiteral("/generals.exe"), "MZ");
    const QString record = games.folder() + QStringLiteral("/started.txt");
    const QString runner = games.folder() + QStringLiteral("/runner.sh");
    // The runner writes its working folder, then each argument on its own line, into started.txt.
    // The record therefore shows where and how the game was started.
    test::writeBytes(runner,
                     "#!/bin/sh\n{ pwd; printf '%s\\n' \"$@\"; } > '" + QFile::encodeName(record) + "'\n");
    QFile::setPermissions(runner, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // MARVOK_RUNNER is set only for this test's scope and names the script that stands between
    // startup and the game.
    test::ScopedVariable variable("MARVOK_RUNNER", QFile::encodeName(runner));
    const StartupResult result = runStartup(QStringList({QStringLiteral("/LAUNCH"), QStringLiteral("/Gen")}));
    EXPECT_FALSE(result.windowOpened);
    EXPECT_EQ(result.mainWindow, nullptr);
    EXPECT_TRUE(dialogs.messages().empty());
    // The game runs in its install folder, with the full path of generals.exe as its only
    // argument.
    EXPECT_EQ(test::readBytes(record), QFile::encodeName(games.installFolder(Generals)) + "\n" +
                                           QFile::encodeName(games.installFolder(Generals)) +
                                           "/generals.exe\n");
}

TEST(Startup, AFailedLaunchSaysWhyAndOpensTheMainWindow) {
    GameSetup games;
    ScriptedDialogService dialogs;
    // No generals.exe exists for ZeroHour, so the launch fails. The main window opens after the
    // message.
    dialogs.expectMessage(71);
    const StartupResult result = runStartup(QStringList({QStringLiteral("/launch"), QStringLiteral("/zh")}));
    std::unique_ptr<Form1> window(result.mainWindow);
    ASSERT_EQ(dialogs.messages().size(), 1u);
    EXPECT_EQ(dialogs.messages()[0].number, Msg::LaunchExecutableMissing);
    // The message text carries the full path of the missing executable.
    EXPECT_EQ(dialogs.messages()[0].text,
              messageText(Msg::LaunchExecutableMissing,
                          games.installFolder(ZeroHour) + QStringLiteral("/generals.exe")));
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
}

// The folders the program derives are found on disk whatever their letter case, also when the
// settings store spells them otherwise.
TEST(Startup, DerivedFoldersFollowTheLetterCaseOnDisk) {
    GameSetup games;
    const QString documents = games.folder() + QStringLiteral("/Documents");
    QDir().mkpath(documents + QStringLiteral("/command and conquer generals data/maps"));
    QDir().mkpath(documents + QStringLiteral("/Zero Hour Data/REPLAYS"));
    // The folders are created on disk in letter cases other than the ones the program composes.
    QDir().mkpath(games.folder() + QStringLiteral("/AppData/bfme files/Maps"));
    // A game folder stored in another case than on disk.
    EXPECT_TRUE(RegistryRuntime(games.store())
                    .SaveString(HKEY_LOCAL_MACHINE, gameRegistryKey(Generals), QStringLiteral("InstallPath"),
                                games.installFolder(Generals).toUpper().replace(games.folder().toUpper(),
                                                                                games.folder()))
                    .ok());
    const StartupResult result = runStartup(QString());
    std::unique_ptr<Form1> window(result.mainWindow);
    const GameEnvironment& env = environment();
    const std::pair<QString, QString> cases[] = {
        {env.InstallFolder[Generals], games.installFolder(Generals)},
        {env.MapsFolder[Generals], documents + QStringLiteral("/command and conquer generals data/maps/")},
        {env.ReplaysFolder[ZeroHour], documents + QStringLiteral("/Zero Hour Data/REPLAYS/")},
        {env.MapsFolder[BattleForMiddleEarth], games.folder() + QStringLiteral("/AppData/bfme files/Maps/")},
        // A folder that does not exist yet keeps the spelling the game gives it.
        {env.MapsFolder[ZeroHour], documents + QStringLiteral("/Zero Hour Data/Maps/")},
    };
    // Each found folder must equal the spelling on disk, with the trailing '/'.
    for (const auto& [found, expected] : cases)
        EXPECT_EQ(found, expected);
}

// "marvok a.rep b.rep": several existing replays are several files; anything else among the
// arguments forms one path, as a path with blanks typed without quotes does.
TEST(Startup, SeveralReplaysOnTheCommandLineAreSeveralFiles) {
    GameSetup games;
    ScriptedDialogService dialogs;
    const QString a = games.folder() + QStringLiteral("/a.rep");
    // The upper-case name checks that a replay is recognised whatever the case of its extension.
    const QString b = games.folder() + QStringLiteral("/B.REP");
    test::writeBytes(a, "a");
    test::writeBytes(b, "b");
    struct Case {
        QStringList arguments;
        QString shown; // the home window's file
    };
    const Case cases[] = {
        {{a, b}, QStringLiteral("a.rep, B.REP")},
        {{games.folder() + QStringLiteral("/Mes"), QStringLiteral("replays.zip")},
         games.folder() + QStringLiteral("/Mes replays.zip")},
        {{a, games.folder() + QStringLiteral("/absent.rep")},
         a + u' ' + games.folder() + QStringLiteral("/absent.rep")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(u'|').toStdString());
        const StartupResult result = runStartup(c.arguments);
        // A window opens, but not the main window. The install home window is looked up among the
        // visible top-level widgets.
        EXPECT_TRUE(result.windowOpened);
        EXPECT_EQ(result.mainWindow, nullptr);
        QWidget* home = nullptr;
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (widget->objectName() == u"frmInstallHome" && widget->isVisible())
                home = widget;
        }
        ASSERT_NE(home, nullptr);
        EXPECT_EQ(home->findChild<QLabel*>(QStringLiteral("Label3"))->text(), c.shown);
        // The home window is deleted after each case, so the next case finds only its own.
        delete home;
    }
    EXPECT_TRUE(dialogs.messages().empty());
}
