/*
 * Builds a complete sample setup below a root folder, so the program can run without the games
 * installed. foldersBelow derives every path from the root. makeDemoEnvironment deletes the root,
 * then runs the add* steps in a fixed order and stops at the first one that fails, naming it in
 * the error. The steps here that write settings each open their own RegistryRuntime on the single
 * file registry.reg. Later steps rely on earlier ones: the language step checks for English.lng,
 * which the delivered-files step copied.
 */
#include "app/demo_environment.h"

#include "app/demo/big_demo.h"
#include "app/demo/csf_demo.h"
#include "app/demo/install_demo.h"
#include "app/demo/replay_demo.h"
#include "app/demo/shellmap_demo.h"
#include "big/big_archive.h"
#include "core/game_environment.h"
#include "core/ini_runtime.h"
#include "core/paths.h"
#include "core/registry_runtime.h"
#include "core/safe_write.h"
#include "launch/launch_game.h"
#include "launch/startup_options.h"

#include <QDir>
#include <QFile>
#include <functional>

namespace marvok::demo {
namespace {

const QString kShellFolders =
    QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders");

struct GameKey {
    const char* key;
    const char* installFolder;
    const char* leafName; // UserDataLeafName; nullptr where the game has none
};

// Rows are read by game index in foldersBelow and addGameSettings. Each row holds the registry
// key, the installation folder name and the UserDataLeafName value, if the game has one.
const GameKey kGames[3] = {
    {"SOFTWARE\\Electronic Arts\\EA Games\\Generals", "Command and Conquer Generals", nullptr},
    {"SOFTWARE\\Electronic Arts\\EA Games\\Command and Conquer Generals Zero Hour",
     "Command and Conquer Generals Zero Hour", "Command and Conquer Generals Zero Hour Data"},
    {"SOFTWARE\\Electronic Arts\\EA Games\\The Battle for Middle-Earth", "The Battle for Middle-earth",
     "My Battle for Middle-earth Files"},
};

// A picture as the game writes it beside a map: an uncompressed 24-bit TGA, top row first, here a
// sky-to-ground gradient tinted per map.
QByteArray mapPicture(int tint) {
    // An 18-byte header followed by the pixels, 18 + 128 × 96 × 3 = 36882 bytes in all.
    constexpr int width = 128;
    constexpr int height = 96;
    QByteArray tga(18, '\0');
    tga[2] = 2; // uncompressed true colour
    // Width and height are stored little-endian in bytes 12..15, and byte 16 gives the bits per
    // pixel.
    tga[12] = char(width & 0xFF);
    tga[13] = char(width >> 8);
    tga[14] = char(height & 0xFF);
    tga[15] = char(height >> 8);
    tga[16] = 24;
    tga[17] = 0x20; // top-left origin
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const bool sky = y < height / 2;
            // In the upper half, shade falls from 255 to 161 over rows 0..47. In the lower half,
            // shade runs 80..169 in diagonal bands shifted by the tint; e.g. tint 2 at x 0, y 48
            // gives 80 + 128 % 90 = 118, and red becomes (118 + 60) % 256 = 178.
            const int shade = sky ? 255 - y * 2 : 80 + (x + y + tint * 40) % 90;
            // Pixel bytes go blue, green, red, the order a 24-bit TGA stores.
            tga.append(char(sky ? 255 : shade / 3));                       // blue
            tga.append(char(sky ? shade : shade));                         // green
            tga.append(char(sky ? shade / 2 : (shade + tint * 30) % 256)); // red
        }
    }
    return tga;
}

} // namespace

DemoFolders foldersBelow(const QString& root) {
    DemoFolders f;
    // The root is made absolute and cleaned, so every derived path, the printed variables and the
    // tree that removeTree deletes all use the resolved folder.
    f.root = QDir::cleanPath(QDir(root).absolutePath());
    f.registry = joinPath(f.root, QStringLiteral("registry.reg"));
    f.program = joinPath(f.root, QStringLiteral("program"));
    f.personal = joinPath(f.root, QStringLiteral("home/Documents"));
    f.appData = joinPath(f.root, QStringLiteral("home/AppData"));
    for (int game = 0; game < 3; ++game)
        f.install[game] = joinPath(f.root, u"games/" + QString::fromLatin1(kGames[game].installFolder));
    // Generals has no leaf name in kGames, so its folder name is given here. Zero Hour's data
    // folder lies under Personal, while The Battle for Middle-earth's lies under AppData.
    f.userData[0] = joinPath(f.personal, QStringLiteral("Command and Conquer Generals Data"));
    f.userData[1] = joinPath(f.personal, QString::fromLatin1(kGames[1].leafName));
    f.userData[2] = joinPath(f.appData, QString::fromLatin1(kGames[2].leafName));
    return f;
}

bool addGameSettings(const DemoFolders& folders) {
    // Each call is placed before "&& ok", so one failure does not skip the remaining folders or
    // values; the result is false if any of them failed.
    bool ok = makeFolder(folders.program).ok();
    for (int game = 0; game < 3; ++game) {
        ok = makeFolder(folders.install[game]).ok() && ok;
        ok = makeFolder(joinPath(folders.userData[game], QStringLiteral("Replays"))).ok() && ok;
        ok = makeFolder(joinPath(folders.userData[game], QStringLiteral("Maps"))).ok() && ok;
    }
    RegistryRuntime registry(folders.registry);
    for (int game = 0; game < GameCount; ++game) {
        const QString key = gameRegistryKey(GameKind(game));
        ok =
            registry.SaveString(HKEY_LOCAL_MACHINE, key, QStringLiteral("InstallPath"), folders.install[game])
                .ok() &&
            ok;
        // Generals only gets InstallPath, since its leafName is nullptr.
        if (kGames[game].leafName)
            ok = registry
                     .SaveString(HKEY_LOCAL_MACHINE, key, QStringLiteral("UserDataLeafName"),
                                 QString::fromLatin1(kGames[game].leafName))
                     .ok() &&
                 ok;
    }
    // Points the user's Personal and AppData shell folders at the demo's home folders, which is
    // where the player data folders above were placed.
    ok = registry.SaveString(HKEY_CURRENT_USER, ShellFoldersKey, QStringLiteral("Personal"), folders.personal)
             .ok() &&
         ok;
    ok = registry.SaveString(HKEY_CURRENT_USER, ShellFoldersKey, QStringLiteral("AppData"), folders.appData)
             .ok() &&
         ok;
    return ok;
}

bool addDeliveredFiles(const DemoFolders& folders, const QString& deliveredFolder) {
    bool ok = true;
    // Only files matching *.ini or *.lng directly inside deliveredFolder are copied; when none
    // match, nothing is copied and the result is true.
    for (const QString& name : listFolder(deliveredFolder, QStringLiteral("*.ini;*.lng"), EntryKind::Files))
        ok = copyFile(joinPath(deliveredFolder, name), joinPath(folders.program, name)).ok() && ok;
    return ok;
}

QString runnerPath(const DemoFolders& folders) {
    return joinPath(folders.root, QStringLiteral("runner.sh"));
}

bool addLaunchSamples(const DemoFolders& folders) {
    RegistryRuntime registry(folders.registry);
    // Stored start-up options for Generals and Zero Hour, kept exactly as written, leading space
    // included; The Battle for Middle-earth gets none.
    bool ok = registry
                  .SaveString(HKEY_LOCAL_MACHINE, SettingsKey, optionsValueName(Generals),
                              QStringLiteral(" -win -noshellmap"))
                  .ok();
    ok = registry
             .SaveString(HKEY_LOCAL_MACHINE, SettingsKey, optionsValueName(ZeroHour),
                         QStringLiteral(" -quickstart"))
             .ok() &&
         ok;
    // Three maps per game, each in its own folder Maps/<name> holding <name>.map and a <name>.tga
    // picture tinted by the game's index.
    const char* maps[GameCount][3] = {
        {"Alpine Assault", "Tournament Desert", "Twilight Flame"},
        {"Defcon6", "Tournament Urban", "Winter Wolf"},
        {"Fords of Isen", "Helms Deep", "Rohan"},
    };
    for (int game = 0; game < GameCount; ++game) {
        for (const char* map : maps[game]) {
            const QString name = QString::fromLatin1(map);
            const QString folder = joinPath(folders.userData[game], u"Maps/" + name);
            ok = makeFolder(folder).ok() && ok;
            ok = writeFile(joinPath(folder, name + u".map"), "CkMp").ok() && ok;
            ok = writeFile(joinPath(folder, name + u".tga"), mapPicture(game)).ok() && ok;
        }
        // Stand-ins for the games' executables, so that "/launch" has something to start.
        ok = writeFile(joinPath(folders.install[game], executableName(GameKind(game))), "MZ demo stand-in\n")
                 .ok() &&
             ok;
    }
    // The runner shows what it would start instead of starting Wine: on its output and in
    // launches.log beside it.
    const QByteArray body = R"(#!/bin/sh
# The demo's stand-in for wine: shows what would be started, and from which folder.
line="Would start in $(pwd):"
for a in "$@"; do line="$line [$a]"; done
printf '%s\n' "$line"
printf '%s\n' "$line" >> "$(dirname "$0")/launches.log"
)";
    ok = writeFile(runnerPath(folders), body).ok() && ok;
    // Owner gets read, write and execute; group and others get read and execute, so the script can
    // run as $MARVOK_RUNNER. setPermissions runs even when an earlier write failed.
    return QFile::setPermissions(runnerPath(folders), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                          QFile::ReadGroup | QFile::ExeGroup |
                                                          QFile::ReadOther | QFile::ExeOther) &&
           ok;
}

bool addModSamples(const DemoFolders& folders) {
    // Per game: two mods, one of them described, beside archives named like the game's own.
    const char* mods[GameCount][3] = {
        {"ProGen.big", "Blitzkrieg.big", "INI.big"},
        {"ShockWave.big", "Contra.big", "INIZH.big"},
        {"Edain.big", "Rotwk Units.big", "Data.big"},
    };
    const QString readme = joinPath(folders.root, QStringLiteral("mod-readme.txt"));
    // A temporary ini text, packed into every archive as Data\INI\Mod.ini and deleted at the end.
    bool ok = writeFile(readme, "[Mod]\r\nName=Demo\r\n").ok();
    for (int game = 0; game < GameCount; ++game) {
        for (const char* mod : mods[game]) {
            const QString archive = joinPath(folders.install[game], QString::fromLatin1(mod));
            ok = WriteArchive(archive, {SaveItem::fromFile(readme, QStringLiteral("Data\\INI\\Mod.ini"))}, {},
                              {}, nullptr)
                     .ok() &&
                 ok;
        }
        // The first mod of each game is the described one: "ProGen.big" minus its four-character
        // extension gives "ProGen", whose [Mod] Comments value goes into ProGen.ini beside it.
        const QString described = QString::fromLatin1(mods[game][0]).chopped(4);
        // Success is taken from WriteINI returning "1".
        ok = INIRuntime().WriteINI(QStringLiteral("Mod"), QStringLiteral("Comments"),
                                   u"Mod de démonstration pour " + described,
                                   joinPath(folders.install[game], described + u".ini")) == u"1" &&
             ok;
    }
    // The readme is removed even after a failed write, and the result combines both outcomes.
    return removeTree(readme).ok() && ok;
}

bool addCsfSamples(const DemoFolders& folders) {
    QString error;
    // Stops at the first game whose string table fails; only true or false leaves this function.
    for (int game = 0; game < GameCount; ++game) {
        if (!addCsfDemoContent(folders.install[game], GameKind(game), &error))
            return false;
    }
    return true;
}

bool addReplaySamples(const DemoFolders& folders) {
    // Each game's replays go into the Replays folder that addGameSettings created.
    for (int game = 0; game < GameCount; ++game) {
        if (!addReplayDemoContent(joinPath(folders.userData[game], QStringLiteral("Replays")),
                                  GameKind(game)))
            return false;
    }
    return true;
}

QString packagesFolder(const DemoFolders& folders) {
    // Both folders lie under the demo's Personal folder, the one the settings point the program
    // at.
    return joinPath(folders.personal, QStringLiteral("Paquets à installer"));
}

QString shellMapArchivesFolder(const DemoFolders& folders) {
    return joinPath(folders.personal, QStringLiteral("ShellMaps à installer"));
}

bool makeDemoEnvironment(const QString& root, const QString& deliveredFolder, QString* error) {
    const DemoFolders folders = foldersBelow(root);
    // Any earlier demo below root is deleted first, so every run starts from an empty tree.
    if (!removeTree(folders.root).ok()) {
        *error = u"cannot remove the old demo folder " + folders.root;
        return false;
    }
    // Runs in this order: later steps write into folders and settings made by addGameSettings, and
    // the English step needs the English.lng copied by the delivered-files step.
    const std::pair<const char*, std::function<bool()>> steps[] = {
        {"the settings store and folders", [&] { return addGameSettings(folders); }},
        {"the delivered files", [&] { return addDeliveredFiles(folders, deliveredFolder); }},
        // A newcomer who reads no French sees the program in English.
        {"the choice of the English language file",
         [&] {
             // This step succeeds only if the value is stored, the file exists and the value reads
             // back unchanged.
             const QString english = joinPath(folders.program, QStringLiteral("English.lng"));
             RegistryRuntime registry(folders.registry);
             return registry
                        .SaveString(HKEY_LOCAL_MACHINE, SettingsKey, QStringLiteral("TradFileName"), english)
                        .ok() &&
                    QFile::exists(english) &&
                    registry.GetString(HKEY_LOCAL_MACHINE, SettingsKey, QStringLiteral("TradFileName")) ==
                        english;
         }},
        {"the start-up options, maps and runner", [&] { return addLaunchSamples(folders); }},
        {"the mods", [&] { return addModSamples(folders); }},
        {"the string tables", [&] { return addCsfSamples(folders); }},
        {"the replays", [&] { return addReplaySamples(folders); }},
        {"the BIG archives",
         [&] { return addBigDemoContent(folders.install[ZeroHour], folders.personal, nullptr); }},
        {"the packages to install", [&] { return writeInstallDemoArchives(packagesFolder(folders)); }},
        {"the ShellMaps",
         [&] {
             // The installation folders are passed in game index order, as the std::array that
             // addShellMapDemoContent indexes by GameKind.
             return addShellMapDemoContent(folders.program,
                                           {folders.install[0], folders.install[1], folders.install[2]},
                                           shellMapArchivesFolder(folders), nullptr);
         }},
    };
    // The first failing step ends the run and its description goes into error; whatever earlier
    // steps wrote stays on disk.
    for (const auto& [what, step] : steps) {
        if (!step()) {
            *error = u"cannot make " + QString::fromLatin1(what) + u" below " + folders.root;
            return false;
        }
    }
    return true;
}

} // namespace marvok::demo
