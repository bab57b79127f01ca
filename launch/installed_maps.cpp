/*
 * Lists, describes and deletes the entries of a game's user maps folder. Deletion accepts only a
 * plain entry name before removing its whole tree. mapDetails looks inside a folder map for its
 * ".map" and ".tga" files, and falls back to the entry itself for size and date.
 */
#include "launch/installed_maps.h"

#include "core/paths.h"
#include "core/safe_write.h"

#include <QFileInfo>

namespace marvok {

QStringList listInstalledMaps(const QString& mapsFolder) {
    QStringList maps;
    for (const QString& name : listFolder(mapsFolder, QStringLiteral("*.*"), EntryKind::FilesAndFolders)) {
        // Only dotless names count as maps: "Tournament" is kept, "readme.txt" is not.
        if (!name.contains(u'.'))
            maps << name;
    }
    return maps;
}

bool deleteInstalledMap(const QString& mapsFolder, const QString& name, QString* error) {
    // An empty name, "." or "..", or any name with a separator would point at the folder itself or
    // outside it, so it is refused before a path is built.
    if (name.isEmpty() || name == u"." || name == u".." || name.contains(u'/') || name.contains(u'\\')) {
        *error = u"\"" + name + u"\" is not a map of this folder";
        return false;
    }
    const QString path = joinPath(mapsFolder, name);
    // exists() follows a link, so a dangling link alone would look absent; testing isSymLink first
    // lets such a link still be deleted.
    if (!QFileInfo(path).isSymLink() && !QFileInfo::exists(path)) {
        *error = path + u": no such map";
        return false;
    }
    // Links inside are removed as links; nothing they point to changes.
    if (Status removed = removeTree(path); !removed) {
        *error = removed.failure().path + u": " + removed.failure().reason;
        return false;
    }
    return true;
}

MapDetails mapDetails(const QString& mapsFolder, const QString& name) {
    MapDetails details;
    const QString entry = joinPath(mapsFolder, name);
    const QFileInfo info(entry);
    // A map is a folder "X" holding "X.map" (and the game's picture "X.tga"), or a file of its own.
    if (info.isDir()) {
        details.mapFile = existingPathIgnoringCase(entry, name + u".map");
        details.picture = existingPathIgnoringCase(entry, name + u".tga");
    } else if (info.isFile()) {
        details.mapFile = entry;
    }
    // When no map file is found, the entry itself is measured: a folder without "X.map" gets size
    // -1 but the folder's own date.
    const QFileInfo mapFile(details.mapFile.isEmpty() ? entry : details.mapFile);
    if (mapFile.exists()) {
        details.size = mapFile.isFile() ? mapFile.size() : -1;
        details.modified = mapFile.lastModified();
    }
    return details;
}

} // namespace marvok
