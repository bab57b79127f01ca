#pragma once
// Installing maps, replays and mods delivered in a ZIP archive: the archive is unpacked into the
// temporary folder, what is recognised there is listed, and the chosen entries are copied into a
// game's folder.
//   maps     folders kept; a map is a folder X holding a file X.map (letter case ignored), at any
//            depth, since packs often come as "Maps\X\X.map"; installed as the folder X with every
//            file directly in it
//   replays  folders dropped; every "*.rep" file of the temporary folder
//   mods     folders kept; every "*.big" file directly in the temporary folder
// Only plain files and folders of the temporary folder are looked at, never links, and names
// beginning with "." are no entries: what unpacking refused stays out of the game's folders.
#include "core/failure.h"
#include "install/zip_archive.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace marvok {

enum class PackageKind { Maps, Replays, Mods };

// Whether unpacking keeps the archive's folders for `kind`.
bool keepsFolders(PackageKind kind);

// Makes `folder` an empty folder for a new archive: a link standing there is removed, never
// followed; a folder is deleted with everything in it, read-only parts too, and made anew. Nothing
// outside `folder` is deleted or written.
Status prepareEmptyFolder(const QString& folder);

struct UnpackResult {
    // False when the folder could not be emptied or made anew (`folderFailure`): what stands in it then
    // may come from another archive, so nothing of it is to be listed.
    bool folderReady = false;
    std::optional<Failure> folderFailure;
    // Not None when the archive was refused whole; the folder is then left empty.
    ZipRefusal refusal = ZipRefusal::None;
    QList<ZipSkippedEntry> skipped;

    explicit operator bool() const { return folderReady && refusal == ZipRefusal::None; }
};

// Empties `folder` (prepareEmptyFolder) and unpacks `archive` into it, keeping the archive's folders
// or not, within `limits`. The one unpacking of every install dialog.
UnpackResult unpackInto(const QString& archive, const QString& folder, bool keepFolders,
                        const ccZip::PasswordQuestion& question, const ZipLimits& limits = {});

// unpackInto the temporary folder as `kind` needs.
UnpackResult unpackPackage(const QString& archive, PackageKind kind, const QString& temporaryFolder,
                           const ccZip::PasswordQuestion& question);

struct PackageEntry {
    QString name;   // as listed and installed: the map's folder name, or the file name
    QString source; // its path in the temporary folder
};

// The entries of `kind` found in `unpackedFolder`, in ascending order of name without regard to case.
// A map name found twice is listed once, the one nearest the top.
QList<PackageEntry> findPackageEntries(PackageKind kind, const QString& unpackedFolder);

// Copies `entries`, in order, into `targetFolder` (created when missing): maps into a folder of their
// name (an existing one, whatever its letter case, is reused), replays and mods as files of the same
// name. Files of the same name are replaced, each through a temporary file beside it, and keep the
// modification time of their source; a link standing at a target (a map folder included) is never
// written through. A step that fails is passed over and listed.
QList<Failure> installPackageEntries(PackageKind kind, const QList<PackageEntry>& entries,
                                     const QString& targetFolder);

// One line per failure, for the message that reports them.
QString describeFailures(const QList<Failure>& failures);

} // namespace marvok
