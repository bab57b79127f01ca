/*
 * Checks the demo environment end to end. The first test builds it twice, points the registry and
 * home variables at it, runs a normal start and compares the shared environment and the filled
 * lists with the demo's folders. The second launches each game with "/launch" through the demo's
 * runner and reads the runner's log and the active ShellMap folder. Each test empties the
 * environment and recreates the services at its end so later tests start from the default store.
 */
#include "app/demo_environment.h"
#include "app/form1.h"
#include "app/startup.h"
#include "core/game_environment.h"
#include "core/paths.h"
#include "launch/launch_game.h"
#include "tests/core/wine_prefix.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/test_files.h"

#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <gtest/gtest.h>
#include <memory>

using namespace marvok;

// The demo environment is made anew each time and the program starts on it with every page filled.
TEST(DemoEnvironment, IsMadeAnewAndTheProgramStartsOnIt) {
    test::TempFolder dir;
    const QString root = dir.file(QStringLiteral("demo"));
    QString error;
    ASSERT_TRUE(demo::makeDemoEnvironment(root, QStringLiteral(MARVOK_DELIVERED_DIR), &error))
        << error.toStdString();
    // A stray file written between two builds; its absence afterwards shows the second build
    // starts from an empty folder.
    test::writeBytes(root + QStringLiteral("/stale.txt"), "x");
    ASSERT_TRUE(demo::makeDemoEnvironment(root, QStringLiteral(MARVOK_DELIVERED_DIR), &error))
        << error.toStdString();
    EXPECT_FALSE(QFileInfo::exists(root + QStringLiteral("/stale.txt")));

    const demo::DemoFolders folders = demo::foldersBelow(root);
    EXPECT_TRUE(QFileInfo(joinPath(folders.root, QStringLiteral("runner.sh"))).isExecutable());
    const QByteArray savedRegistry = qgetenv("MARVOK_REGISTRY");
    const QByteArray savedHome = qgetenv("MARVOK_HOME");
    qputenv("MARVOK_REGISTRY", folders.registry.toLocal8Bit());
    qputenv("MARVOK_HOME", folders.program.toLocal8Bit());
    environment() = GameEnvironment{};
    // An empty command line opens the main window, which the test owns from here.
    std::unique_ptr<Form1> window(runStartup(QString()).mainWindow);
    ASSERT_NE(window, nullptr);
    for (int game = 0; game < GameCount; ++game)
        EXPECT_EQ(environment().InstallFolder[game], folders.install[game]);
    // The replays folder is the user data folder with "Replays/", trailing separator included.
    EXPECT_EQ(environment().ReplaysFolder[ZeroHour],
              joinPath(folders.userData[ZeroHour], QStringLiteral("Replays/")));
    EXPECT_GT(window->findChild<QListWidget*>(QStringLiteral("List2"))->count(), 0);
    EXPECT_GT(window->findChild<QListWidget*>(QStringLiteral("ListView2"))->count(), 0);

    // The window goes before the environment is emptied and the services are rebuilt on the
    // restored variables.
    window.reset();
    environment() = GameEnvironment{};
    qputenv("MARVOK_REGISTRY", savedRegistry);
    qputenv("MARVOK_HOME", savedHome);
    createServices();
}

// In the demo, "/launch" with each game rotates its ShellMaps and calls the demo's runner in the
// game's folder with the stand-in executable.
TEST(DemoEnvironment, EachGameCanBeLaunched) {
    test::TempFolder dir;
    const QString root = dir.file(QStringLiteral("demo"));
    QString error;
    ASSERT_TRUE(demo::makeDemoEnvironment(root, QStringLiteral(MARVOK_DELIVERED_DIR), &error))
        << error.toStdString();
    const demo::DemoFolders folders = demo::foldersBelow(root);
    test::ScopedVariable registryVariable("MARVOK_REGISTRY", folders.registry.toLocal8Bit());
    test::ScopedVariable home("MARVOK_HOME", folders.program.toLocal8Bit());
    // The launch goes through the demo's runner, which writes each call to "launches.log" instead
    // of starting a game.
    test::ScopedVariable runner("MARVOK_RUNNER", QFile::encodeName(demo::runnerPath(folders)));
    // Records every dialog asked for, so the test can check at the end that none came up.
    ScriptedDialogService dialogs;
    const std::pair<const char*, GameKind> games[] = {
        {"/gen", Generals}, {"/zh", ZeroHour}, {"/bfme", BattleForMiddleEarth}};
    for (const auto& [name, game] : games) {
        SCOPED_TRACE(name);
        // Each launch starts from an empty environment so one game's folders cannot leak into the
        // next.
        environment() = GameEnvironment{};
        const StartupResult result =
            runStartup(QStringList({QStringLiteral("/launch"), QString::fromLatin1(name)}));
        EXPECT_FALSE(result.windowOpened);
        const QString log =
            QString::fromUtf8(test::readBytes(joinPath(root, QStringLiteral("launches.log"))));
        const QString executable = joinPath(folders.install[game], executableName(game));
        // The last log line names the folder and executable and then the game's arguments:
        // "[-quickstart]" for Zero Hour, "[-win] [-noshellmap]" for Generals, none for The Battle
        // for Middle-earth.
        EXPECT_TRUE(log.endsWith(u"Would start in " + folders.install[game] + u": [" + executable + u"]" +
                                 (game == ZeroHour   ? QStringLiteral(" [-quickstart]\n")
                                  : game == Generals ? QStringLiteral(" [-win] [-noshellmap]\n")
                                                     : QStringLiteral("\n"))))
            << log.toStdString();
        // The rotation put a catalogue ShellMap in place.
        EXPECT_TRUE(
            QFileInfo(joinPath(folders.install[game], game == ZeroHour ? QStringLiteral("Maps/ShellMapMD")
                                                                       : QStringLiteral("Maps/ShellMap1")))
                .isDir());
    }
    // Not one message box was asked for over the three launches.
    EXPECT_TRUE(dialogs.messages().empty());
    environment() = GameEnvironment{};
    createServices();
}
