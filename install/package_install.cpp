/*
 * Prepares an emptied folder, unpacks a ZIP archive into it through ccZip, finds the maps, replays
 * or mods it holds and copies the chosen ones into a game folder. unpackPackage runs first and
 * findPackageEntries lists what it left. installPackageEntries then copies, collecting each
 * failure as a Failure instead of stopping the rest. describeFailures turns the failures into
 * message text. The entries found are plain files and folders, never symbolic links.
 */
#include "install/package_install.h"

#include "core/general_operations.h"
#include "core/paths.h"
#include "core/safe_write.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <algorithm>
#include <optional>

namespace marvok {
namespace {

// A link to a file is not a plain file, even when its target is one.
bool isPlainFile(const QString& path) {
    const QFileInfo info(path);
    return !info.isSymLink() && info.isFile();
}

bool isPlainFolder(const QString& path) {
    const QFileInfo info(path);
    return !info.isSymLink() && info.isDir();
}

// Returns names, not paths, of the matching files in the folder itself; subfolders are not
// searched.
QStringList plainFiles(const QString& folder, const QString& patterns, bool includeHidden) {
    QStringList files;
    for (const QString& name : listFolder(folder, patterns, EntryKind::Files, includeHidden)) {
        if (isPlainFile(joinPath(folder, name)))
            files.append(name);
    }
    return files;
}

// Read-only folders would keep their content from being deleted; links inside are not followed.
void allowRemoval(const QString& folder) {
    QDirIterator walk(folder, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                      QDirIterator::Subdirectories);
    while (walk.hasNext()) {
        const QString path = walk.next();
        if (!walk.fileInfo().isSymLink())
            QFile::setPermissions(path, QFile::permissions(path) | QFile::ReadUser | QFile::WriteUser |
                                            QFile::ExeUser);
    }
}

QList<PackageEntry> findMaps(const QString& unpackedFolder) {
    QList<PackageEntry> maps;
    QSet<QString> names;
    // Level by level, so that of two maps of the same name the one nearest the top is kept.
    QStringList level{unpackedFolder};
    // The search is breadth-first. Example: with root/Foo/Foo.map and root/x/foo/FOO.MAP, Foo is
    // found at the first level and the second foo is skipped at the next level as a duplicate.
    // Every plain folder goes into next, map folders included, so maps inside maps are found too.
    while (!level.isEmpty()) {
        QStringList next;
        for (const QString& folder : level) {
            for (const QString& name : listFolder(folder, QStringLiteral("*"), EntryKind::Folders)) {
                const QString path = joinPath(folder, name);
                if (!isPlainFolder(path))
                    continue;
                next.append(path);
                // A map is a folder holding a file named after the folder plus ".map", matched
                // ignoring case.
                const QString mapFile = findEntryIgnoringCase(path, name + QStringLiteral(".map"));
                const QString mapPath = joinPath(path, mapFile);
                if (mapFile.isEmpty() || !FileExists(mapPath) || !isPlainFile(mapPath))
                    continue;
                // Names are compared in lower case, so "Foo" and "FOO" count as one map.
                if (names.contains(name.toLower()))
                    continue;
                names.insert(name.toLower());
                maps.append({name, path});
            }
        }
        level = next;
    }
    // The final list is sorted by name ignoring case, not by depth.
    std::sort(maps.begin(), maps.end(),
              [](const PackageEntry& a, const PackageEntry& b) { return lessIgnoringCase(a.name, b.name); });
    return maps;
}

} // namespace

bool keepsFolders(PackageKind kind) {
    // Only replays are unpacked with keepFolders false; maps and mods pass true.
    return kind != PackageKind::Replays;
}

Status prepareEmptyFolder(const QString& folder) {
    const QFileInfo info(folder);
    // Permissions are widened only on a real folder; a link goes straight to removeTree.
    if (info.isDir() && !info.isSymLink()) {
        QFile::setPermissions(folder, QFile::permissions(folder) | QFile::ReadUser | QFile::WriteUser |
                                          QFile::ExeUser);
        allowRemoval(folder);
    }
    // Earlier contents are removed before the folder is made again, so it always starts empty.
    if (Status removed = removeTree(folder); !removed)
        return removed;
    return makeFolder(folder);
}

UnpackResult unpackInto(const QString& archive, const QString& folder, bool keepFolders,
                        const ccZip::PasswordQuestion& question, const ZipLimits& limits) {
    UnpackResult result;
    if (Status prepared = prepareEmptyFolder(folder); !prepared) {
        result.folderFailure = prepared.failure();
        return result;
    }
    // folderReady tells the caller the folder exists and is empty, even if decompression then
    // refuses.
    result.folderReady = true;
    ccZip zip;
    zip.setPasswordQuestion(question);
    zip.setLimits(limits);
    zip.Init(archive);
    // The folder is passed with a trailing separator, and keepFolders is passed as 1 or 0.
    if (zip.Decompress(withTrailingSeparator(folder), QString(), keepFolders ? 1 : 0) == ZipStatus::Refused) {
        result.refusal = zip.refusal();
        // Nothing was written, but what is listed after a refusal must be nothing at all.
        if (Status emptied = prepareEmptyFolder(folder); !emptied) {
            result.folderReady = false;
            result.folderFailure = emptied.failure();
        }
        return result;
    }
    // After a decompression that was not refused, the entries the zip skipped are reported to the
    // caller.
    result.skipped = zip.skippedEntries();
    return result;
}

UnpackResult unpackPackage(const QString& archive, PackageKind kind, const QString& temporaryFolder,
                           const ccZip::PasswordQuestion& question) {
    return unpackInto(archive, temporaryFolder, keepsFolders(kind), question);
}

QList<PackageEntry> findPackageEntries(PackageKind kind, const QString& unpackedFolder) {
    if (kind == PackageKind::Maps)
        return findMaps(unpackedFolder);
    const QString pattern = kind == PackageKind::Replays ? QStringLiteral("*.rep") : QStringLiteral("*.big");
    QList<PackageEntry> entries;
    for (const QString& name : plainFiles(unpackedFolder, pattern, false))
        entries.append({name, joinPath(unpackedFolder, name)});
    return entries;
}

QList<Failure> installPackageEntries(PackageKind kind, const QList<PackageEntry>& entries,
                                     const QString& targetFolder) {
    QList<Failure> failures;
    // With nothing selected, no folder is made and no failure is reported.
    if (entries.isEmpty())
        return failures;
    // Without the target folder nothing can be copied, so this failure is the only one returned.
    if (Status made = makeFolder(targetFolder); !made) {
        failures.append(made.failure());
        return failures;
    }
    const auto copy = [&failures](const QString& from, const QString& to) {
        if (Status copied = copyFile(from, to); !copied)
            failures.append(copied.failure());
    };
    for (const PackageEntry& entry : entries) {
        const QString target = resolvePathIgnoringCase(targetFolder, entry.name);
        // Replays and mods are single files, copied into the target folder itself.
        if (kind != PackageKind::Maps) {
            copy(entry.source, target);
            continue;
        }
        // A link in the game's folder would take the map's files elsewhere.
        if (QFileInfo(target).isSymLink()) {
            failures.append(
                Failure::because(FailedAction::Create, target, QStringLiteral("is a symbolic link")));
            continue;
        }
        if (Status made = makeFolder(target); !made) {
            failures.append(made.failure());
            continue;
        }
        // A map folder's own files are copied, hidden ones included; its subfolders are not.
        for (const QString& file : plainFiles(entry.source, QStringLiteral("*"), true))
            copy(joinPath(entry.source, file), resolvePathIgnoringCase(target, file));
    }
    return failures;
}

QString describeFailures(const QList<Failure>& failures) {
    QStringList lines;
    for (const Failure& failure : failures)
        lines.append(QDir::toNativeSeparators(failure.path) + QStringLiteral(" : ") + failure.reason);
    // One line per failure, such as "C:\Jeux\x.map : reason", joined with CRLF.
    return lines.join(QStringLiteral("\r\n"));
}

} // namespace marvok
