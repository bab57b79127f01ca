/*
 * Exercises the folder helpers behind the mod and map lists. They list mod archives while leaving
 * out each game's own, list installed maps, delete a map folder or an archive, and find a map's or
 * a mod's files whatever the case of their names. Every test builds its files in a fresh
 * TempFolder. The deletion tests add links and read-only folders to show that removal stays inside
 * the maps folder and changes nothing a link points to.
 */
#include "launch/installed_maps.h"
#include "launch/mods.h"
#include "tests/support/test_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace marvok;
using marvok::test::TempFolder;

TEST(Mods, TheGamesOwnArchivesAreLeftOut) {
    TempFolder dir;
    for (const char* name : {"music.big", "Audio.big", "MyMod.big", "INIZH.big", "readme.txt", "Other.BIG"})
        test::writeBytes(dir.file(QString::fromLatin1(name)), "BIGF");
    QDir(dir.path()).mkdir(QStringLiteral("Folder.big"));
    // Only regular files ending in .big, in any case, are listed, sorted by name; readme.txt and
    // the folder Folder.big are dropped. music.big is left out for every kind, Audio.big for
    // Generals and BattleForMiddleEarth, and INIZH.big for ZeroHour only.
    EXPECT_EQ(
        listModArchives(dir.path(), Generals),
        QStringList({QStringLiteral("INIZH.big"), QStringLiteral("MyMod.big"), QStringLiteral("Other.BIG")}));
    EXPECT_EQ(
        listModArchives(dir.path(), ZeroHour),
        QStringList({QStringLiteral("Audio.big"), QStringLiteral("MyMod.big"), QStringLiteral("Other.BIG")}));
    EXPECT_EQ(
        listModArchives(dir.path(), BattleForMiddleEarth),
        QStringList({QStringLiteral("INIZH.big"), QStringLiteral("MyMod.big"), QStringLiteral("Other.BIG")}));
    // Each name sits between its own pair of semicolons, so a whole name can be matched as ;name;
    // without hitting part of a longer one.
    EXPECT_TRUE(ownArchives(Generals).startsWith(QStringLiteral(";Audio.big;;AudioFrench.big;")));
    EXPECT_TRUE(ownArchives(Generals).endsWith(QStringLiteral(";Gensec.big;")));
    EXPECT_TRUE(listModArchives(QString(), Generals).isEmpty());
}

TEST(InstalledMaps, NamesWithoutADotAreMaps) {
    TempFolder dir;
    QDir(dir.path()).mkpath(QStringLiteral("Alpine Assault"));
    QDir(dir.path()).mkpath(QStringLiteral("my.map.folder"));
    test::writeBytes(dir.file(QStringLiteral("NoExtension")), "x");
    test::writeBytes(dir.file(QStringLiteral("readme.txt")), "x");
    // Entries whose name has no dot are maps, whether folders or files, and a trailing slash on
    // the folder path changes nothing.
    EXPECT_EQ(listInstalledMaps(dir.path() + u'/'),
              QStringList({QStringLiteral("Alpine Assault"), QStringLiteral("NoExtension")}));
    EXPECT_TRUE(listInstalledMaps(dir.file(QStringLiteral("missing"))).isEmpty());
}

TEST(InstalledMaps, DeletionStaysInsideTheMapsFolder) {
    TempFolder dir;
    const QString maps = dir.file(QStringLiteral("Maps"));
    test::writeBytes(maps + QStringLiteral("/Defcon6/Defcon6.map"), "map");
    test::writeBytes(maps + QStringLiteral("/Defcon6/sub/readonly.tga"), "tga");
    // The file is read-only and its folder keeps only read and search permission, so its entries
    // cannot be unlinked as they stand, yet the deletion below must still succeed.
    QFile::setPermissions(maps + QStringLiteral("/Defcon6/sub/readonly.tga"), QFile::ReadOwner);
    QFile::setPermissions(maps + QStringLiteral("/Defcon6/sub"), QFile::ReadOwner | QFile::ExeOwner);
    test::writeBytes(dir.file(QStringLiteral("precious/keep.txt")), "keep");
    ASSERT_TRUE(QFile::link(dir.file(QStringLiteral("precious")), maps + QStringLiteral("/Linked")));

    QString error;
    EXPECT_TRUE(deleteInstalledMap(maps, QStringLiteral("Defcon6"), &error)) << error.toStdString();
    EXPECT_FALSE(QFile::exists(maps + QStringLiteral("/Defcon6")));
    // A link is removed as a link: what it points to stays.
    EXPECT_TRUE(deleteInstalledMap(maps, QStringLiteral("Linked"), &error)) << error.toStdString();
    EXPECT_TRUE(QFile::exists(dir.file(QStringLiteral("precious/keep.txt"))));
    // Each name that is not an existing entry directly inside the maps folder is refused with a
    // message. This includes a name that does not exist, unlike deleteReplay, which reports a
    // missing file as done.
    for (const char* outside : {"..", ".", "../precious", "", "a/b", "Missing"}) {
        EXPECT_FALSE(deleteInstalledMap(maps, QString::fromLatin1(outside), &error)) << outside;
        EXPECT_FALSE(error.isEmpty());
    }
    EXPECT_TRUE(QFile::exists(dir.file(QStringLiteral("precious/keep.txt"))));
}

// Deleting a map folder removes the links inside as links: what they point to, outside the maps
// folder, keeps its content and its permissions.
TEST(InstalledMaps, DeletingThroughLinksChangesNothingOutside) {
    TempFolder dir;
    const QString maps = dir.file(QStringLiteral("Maps"));
    const QString outside = dir.file(QStringLiteral("outside"));
    test::writeBytes(outside + QStringLiteral("/keep.txt"), "keep");
    test::writeBytes(maps + QStringLiteral("/Defcon6/Defcon6.map"), "map");
    ASSERT_TRUE(QFile::link(outside, maps + QStringLiteral("/Defcon6/folder link")));
    ASSERT_TRUE(
        QFile::link(outside + QStringLiteral("/keep.txt"), maps + QStringLiteral("/Defcon6/file link")));
    // A read-only folder inside the map is emptied all the same.
    test::writeBytes(maps + QStringLiteral("/Defcon6/sub/x.tga"), "tga");
    // Read-only modes go on the map's sub folder and on the link targets. The checks below read
    // the targets back with lstat to show that no permission was changed through a link.
    ASSERT_EQ(chmod(QFile::encodeName(maps + QStringLiteral("/Defcon6/sub")).constData(), 0500), 0);
    ASSERT_EQ(chmod(QFile::encodeName(outside + QStringLiteral("/keep.txt")).constData(), 0400), 0);
    ASSERT_EQ(chmod(QFile::encodeName(outside).constData(), 0500), 0);
    const auto modeOf = [](const QString& path) {
        struct stat status {};
        EXPECT_EQ(lstat(QFile::encodeName(path).constData(), &status), 0);
        // 07777 keeps the permission bits with set-user-ID, set-group-ID and sticky, and drops the
        // file type.
        return status.st_mode & 07777;
    };

    QString error;
    EXPECT_TRUE(deleteInstalledMap(maps, QStringLiteral("Defcon6"), &error)) << error.toStdString();
    EXPECT_FALSE(QFileInfo::exists(maps + QStringLiteral("/Defcon6")));
    EXPECT_EQ(modeOf(outside), 0500u);
    EXPECT_EQ(modeOf(outside + QStringLiteral("/keep.txt")), 0400u);
    EXPECT_EQ(test::readBytes(outside + QStringLiteral("/keep.txt")), "keep");
    // Gives the owner write access back; under 0500, keep.txt could not be unlinked from outside
    // afterwards.
    ASSERT_EQ(chmod(QFile::encodeName(outside).constData(), 0700), 0);
}

TEST(InstalledMaps, DetailsAreFoundWithoutRegardToCase) {
    TempFolder dir;
    test::writeBytes(dir.file(QStringLiteral("Alpine/ALPINE.MAP")), "12345");
    test::writeBytes(dir.file(QStringLiteral("Alpine/alpine.tga")), "t");
    test::writeBytes(dir.file(QStringLiteral("Loose")), "123");
    QDir().mkpath(dir.file(QStringLiteral("Empty")));
    const MapDetails alpine = mapDetails(dir.path(), QStringLiteral("Alpine"));
    EXPECT_EQ(alpine.mapFile, dir.file(QStringLiteral("Alpine/ALPINE.MAP")));
    EXPECT_EQ(alpine.picture, dir.file(QStringLiteral("Alpine/alpine.tga")));
    // Size is that of the .map file alone: 5 bytes, not 6 with the picture. A loose file reports
    // its own size, and a folder without a .map file gives -1 and an empty mapFile.
    EXPECT_EQ(alpine.size, 5);
    const MapDetails loose = mapDetails(dir.path(), QStringLiteral("Loose"));
    EXPECT_EQ(loose.size, 3);
    EXPECT_TRUE(loose.picture.isEmpty());
    const MapDetails empty = mapDetails(dir.path(), QStringLiteral("Empty"));
    EXPECT_EQ(empty.size, -1);
    EXPECT_TRUE(empty.mapFile.isEmpty());
}

TEST(Mods, FilesAreFoundWithoutRegardToCase) {
    TempFolder dir;
    test::writeBytes(dir.file(QStringLiteral("UpperMod.BIG")), "BIGF");
    test::writeBytes(dir.file(QStringLiteral("CASED.INI")), "[Mod]\r\n");
    EXPECT_EQ(modArchivePath(dir.path(), QStringLiteral("uppermod")),
              dir.file(QStringLiteral("UpperMod.BIG")));
    EXPECT_EQ(modDescriptionPath(dir.path(), QStringLiteral("Cased")), dir.file(QStringLiteral("CASED.INI")));
    // When no description exists, the path is built from the name as given plus a lower-case .ini.
    EXPECT_EQ(modDescriptionPath(dir.path(), QStringLiteral("New")), dir.file(QStringLiteral("New.ini")));
    EXPECT_TRUE(isSameArchive(QStringLiteral("uppermod.big"), QStringLiteral("UpperMod.BIG")));
    EXPECT_FALSE(isSameArchive(QString(), QStringLiteral("UpperMod.BIG")));
    QString error;
    EXPECT_TRUE(deleteModArchive(dir.path(), QStringLiteral("UPPERMOD"), &error)) << error.toStdString();
    EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("UpperMod.BIG"))));
    // Deleting an archive that is already gone fails, where deleteReplay reports success.
    EXPECT_FALSE(deleteModArchive(dir.path(), QStringLiteral("UPPERMOD"), &error));
}
