#pragma once
// The maps a player has installed: one entry per map in the game's user maps folder.
#include <QDateTime>
#include <QStringList>

namespace marvok {

// Entries of `mapsFolder`, files and folders alike, whose name holds no ".".
QStringList listInstalledMaps(const QString& mapsFolder);

// Deletes the map `name` with all its content, read-only files included. `name` must be an entry
// directly inside `mapsFolder`; a symbolic link is removed as a link, never followed. False with
// `error` set when the name is not such an entry or the deletion failed part-way.
bool deleteInstalledMap(const QString& mapsFolder, const QString& name, QString* error);

// What the page shows beside a map: its ".map" file (size and date) and the picture the game writes
// beside it, both found without regard to case. `size` is -1 when there is no map file.
struct MapDetails {
    QString mapFile;
    QString picture; // empty: none
    qint64 size = -1;
    QDateTime modified;
};
MapDetails mapDetails(const QString& mapsFolder, const QString& name);

} // namespace marvok
