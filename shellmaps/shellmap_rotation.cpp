#include "shellmaps/shellmap_rotation.h"

#include "core/ini_runtime.h"
#include "core/paths.h"
#include "shellmaps/shellmap_catalogue.h"

#include <QFileInfo>
#include <cmath>

namespace marvok {
namespace {

const QString kStartup = QStringLiteral("Startup");
const QString kHideNotice = QStringLiteral("HideDetectedShellMapError");

} // namespace

QString rotationSettingsPath() {
    return joinPath(programFolder(), QStringLiteral("Settings.ini"));
}

bool isDetectedShellMapNoticeHidden() {
    return readWholeNumber(INIRuntime().ReadINI(kStartup, kHideNotice, rotationSettingsPath())).value_or(0) !=
           0;
}

bool setDetectedShellMapNoticeHidden(bool hidden) {
    return INIRuntime().WriteINI(kStartup, kHideNotice, hidden ? QStringLiteral("1") : QStringLiteral("0"),
                                 rotationSettingsPath()) == u"1";
}

int drawnEntry(int count, double x) {
    if (count <= 0)
        return 0;
    const int drawn = static_cast<int>(std::floor(count * x));
    return std::clamp(drawn, 0, count - 1);
}

bool rotateStartupShellMap(GameKind game, const GameEnvironment& env, const RotationHooks& hooks) {
    const QString& install = env.InstallFolder[game];
    if (install.isEmpty())
        return false;
    // The catalogue's name may be spelled in another case in the program's folder.
    const QString catalogue = cataloguePath(game);
    const QString onDisk = existingPathIgnoringCase(programFolder(), QFileInfo(catalogue).fileName());
    const std::optional<int> count = readCatalogueCount(onDisk.isEmpty() ? catalogue : onDisk);
    // No catalogue (no ShellMap installed yet): nothing to rotate, the game starts as it is.
    if (!count)
        return true;

    const QString active = gameFolderPath(install, activeFolderName(game));
    const QFileInfo activeInfo(active);
    if (activeInfo.isDir() && !activeInfo.isSymLink()) {
        bool cleared;
        if (const std::optional<int> index = activeEntryIndex(install, game)) {
            cleared = moveFolder(active, gameFolderPath(install, entryFolderName(*index)));
        } else {
            if (!isDetectedShellMapNoticeHidden() && hooks.showNotice)
                hooks.showNotice();
            cleared = moveFolder(active, gameFolderPath(install, BackupFolderName));
        }
        // A folder that could not be moved stays active: the game starts with it.
        if (!cleared || game != ZeroHour)
            return true;
    }

    const int drawn = drawnEntry(*count, hooks.random ? hooks.random() : 0.0);
    const QString entry = gameFolderPath(install, entryFolderName(drawn));
    if (!moveFolder(entry, active))
        return true;
    const INIRuntime ini;
    const QString marker = markerPath(active);
    const bool marked =
        ini.WriteINI(MarkerSection, QStringLiteral("ZephInstalled"), QStringLiteral("1"), marker) == u"1" &&
        ini.WriteINI(MarkerSection, QStringLiteral("Index"), QString::number(drawn), marker) == u"1";
    // Unmarked, the folder would be taken for a stranger's ShellMap at the next start: it goes back.
    if (!marked && !moveFolder(active, entry))
        qWarning("ShellMap rotation: cannot put %s back", qPrintable(active));
    return true;
}

} // namespace marvok
