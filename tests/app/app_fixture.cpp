/*
 * Sets up a throwaway registry and program folder for a test and undoes it afterwards. The
 * constructor points MARVOK_REGISTRY and MARVOK_HOME into the fixture's folder, empties the shared
 * environment and writes the install paths of the listed games, both user data leaf names and the
 * Documents and AppData shell folders. The destructor empties the environment, rebuilds the
 * services on the saved registry and restores both variables. It must exist before runStartup so
 * startup reads these values.
 */
#include "tests/app/app_fixture.h"

#include <QDir>
#include <gtest/gtest.h>

namespace marvok::test {

// The variables are saved before they are overwritten so the destructor can restore them.
GameSetup::GameSetup(std::initializer_list<GameKind> installed)
    : m_savedRegistry(qgetenv("MARVOK_REGISTRY"))
    , m_savedHome(qgetenv("MARVOK_HOME")) {
    qputenv("MARVOK_REGISTRY", store().toLocal8Bit());
    qputenv("MARVOK_HOME", programFolder().toLocal8Bit());
    QDir().mkpath(programFolder());
    environment() = GameEnvironment{};
    RegistryRuntime registry(store());
    // Only the listed games get a folder and an install path; the others appear as not installed.
    for (GameKind game : installed) {
        QDir().mkpath(installFolder(game));
        EXPECT_TRUE(registry
                        .SaveString(HKEY_LOCAL_MACHINE, gameRegistryKey(game), QStringLiteral("InstallPath"),
                                    installFolder(game))
                        .ok());
    }
    EXPECT_TRUE(registry
                    .SaveString(HKEY_LOCAL_MACHINE, gameRegistryKey(ZeroHour),
                                QStringLiteral("UserDataLeafName"), QStringLiteral("Zero Hour Data"))
                    .ok());
    EXPECT_TRUE(registry
                    .SaveString(HKEY_LOCAL_MACHINE, gameRegistryKey(BattleForMiddleEarth),
                                QStringLiteral("UserDataLeafName"), QStringLiteral("BFME Files"))
                    .ok());
    EXPECT_TRUE(registry
                    .SaveString(HKEY_CURRENT_USER, ShellFoldersKey, QStringLiteral("Personal"),
                                m_folder.file(QStringLiteral("Documents")))
                    .ok());
    EXPECT_TRUE(registry
                    .SaveString(HKEY_CURRENT_USER, ShellFoldersKey, QStringLiteral("AppData"),
                                m_folder.file(QStringLiteral("AppData")))
                    .ok());
}

GameSetup::~GameSetup() {
    environment() = GameEnvironment{};
    createServices(QString::fromLocal8Bit(m_savedRegistry));
    qputenv("MARVOK_REGISTRY", m_savedRegistry);
    qputenv("MARVOK_HOME", m_savedHome);
}

QString GameSetup::installFolder(GameKind game) const {
    // Indexed by GameKind in the order Generals, Zero Hour, The Battle for Middle-earth: Zero Hour
    // gives the folder's "games/Zero Hour".
    static const char* names[GameCount] = {"Generals", "Zero Hour", "BFME"};
    // Stored without a trailing separator, as a user may write it.
    return m_folder.file(u"games/" + QString::fromLatin1(names[game]));
}

} // namespace marvok::test
