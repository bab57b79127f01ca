/*
 * Tells a game's own BIG archives from mods, and locates and deletes a mod's files in the
 * installation folder. Each game's own names are held in one string with every name wrapped in
 * semicolons, so a case-insensitive search for ";name;" matches only whole names. Paths are
 * resolved without regard to letter case, so a mod named in one case still finds its files.
 */
#include "launch/mods.h"

#include "core/paths.h"
#include "core/safe_write.h"

#include <QFileInfo>

namespace marvok {

const QString& ownArchives(GameKind game) {
    static const QString lists[GameCount] = {
        QStringLiteral(
            ";Audio.big;;AudioFrench.big;;French.big;;INI.big;;Maps.big;;Music.big;;shaders.big;"
            ";Speech.big;;SpeechFrench.big;;Patch.big;;Terrain.big;;Textures.big;;W3D.big;;Window.big;"
            ";Gensec.big;"),
        QStringLiteral(
            ";AudioZH.big;;AudioFrenchZH.big;;FrenchZH.big;;INIZH.big;;MapsZH.big;;Music.big;"
            ";MusicZH.big;;PatchZH.big;;W3DFrenchZH.big;;shadersZH.big;;SpeechZH.big;"
            ";SpeechFrenchZH.big;;TerrainZH.big;;TexturesZH.big;;W3DZH.big;;WindowZH.big;;GensecZH.big;"),
        QStringLiteral(
            ";AmbientStreams.big;;Audio.big;;Bases.big;;Data.big;;EnglishAudio.big;;FrenchAudio.big;"
            ";French.big;;INI.big;;Libraries.big;;lotrsec.big;;Maps.big;;Music.big;;Shaders.big;"
            ";Terrain.big;;Textures.big;;W3D.big;;Window.big;"),
    };
    // The game must be below GameCount; the table has one list per kind.
    return lists[game];
}

bool isOwnArchive(GameKind game, const QString& fileName) {
    // "Maps.big" finds ";Maps.big;", while "MyMaps.big" searches for ";MyMaps.big;", is not found
    // and so counts as a mod.
    return ownArchives(game).contains(u';' + fileName + u';', Qt::CaseInsensitive);
}

QStringList listModArchives(const QString& installFolder, GameKind game) {
    if (installFolder.isEmpty())
        return {};
    QStringList mods;
    for (const QString& name : listFolder(installFolder, QStringLiteral("*.big"), EntryKind::Files)) {
        if (!isOwnArchive(game, name))
            mods << name;
    }
    return mods;
}

QString modDescriptionPath(const QString& installFolder, const QString& modName) {
    return resolvePathIgnoringCase(installFolder, modName + u".ini");
}

QString modArchivePath(const QString& installFolder, const QString& modName) {
    return resolvePathIgnoringCase(installFolder, modName + u".big");
}

bool isSameArchive(const QString& storedName, const QString& archive) {
    // An empty stored name never matches, so an empty choice names no archive.
    return !storedName.isEmpty() && storedName.compare(archive, Qt::CaseInsensitive) == 0;
}

bool deleteModArchive(const QString& installFolder, const QString& modName, QString* error) {
    const QString path = modArchivePath(installFolder, modName);
    const QFileInfo info(path);
    // A symbolic link passes even when it points nowhere, while a folder of the mod's name is
    // refused; error must not be null.
    if (!info.isSymLink() && !info.isFile()) {
        *error = path + u": no such mod";
        return false;
    }
    // A link is removed as a link.
    if (Status removed = removeTree(path); !removed) {
        *error = removed.failure().path + u": " + removed.failure().reason;
        return false;
    }
    return true;
}

} // namespace marvok
