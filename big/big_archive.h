#pragma once
// BIG archives, the games' resource containers.
//
//   0  "BIGF" (the games write "BIG4" too; only "BIG" is tested)
//   4  archive length, little-endian (not read)
//   8  entry count N, big-endian
//  12  first data offset - 1, big-endian (not read)
//  16  N records: data offset (4, big-endian), data size (4, big-endian), name bytes, a zero byte
//      then "L225" and four zero bytes (not read), then the entries' data back to back.
//
// Offsets and sizes are unsigned 32-bit, so an archive holds at most 4 GiB. Names are Windows-1252,
// with "\" (or "/" in some community tools) between folders. Reading loads the index only; data is
// copied file to file (by the kernel where it can, else in fixed-size chunks), so memory stays flat
// whatever the size of an entry.
#include "big/archive_progress.h"
#include "core/failure.h"

#include <QHash>
#include <functional>

#include <QList>
#include <QString>
#include <QtGlobal>

namespace marvok {

struct ArchiveEntry {
    QString Name; // as stored, separators included
    quint32 Offset = 0;
    quint32 Size = 0;

    bool operator==(const ArchiveEntry&) const = default;
};

// The entries of an archive in file order; an entry's position is its number.
using ArchiveEntries = QList<ArchiveEntry>;

// The open archive, shared by the BIG page and the preview: its index and the file it was read from.
ArchiveEntries& ArchiveIndex();
QString& CurrentArchivePath();

enum class SaveItemKind { Kept, New };

// One entry of an archive to be written: kept from the open archive, or a new file from disk.
struct SaveItem {
    SaveItemKind Kind = SaveItemKind::New;
    qsizetype EntryNumber = -1; // kept: the entry in the index
    QString SourcePath;         // new: the file on disk
    QString Name;               // new: its name in the archive

    static SaveItem kept(qsizetype entryNumber) { return {SaveItemKind::Kept, entryNumber, {}, {}}; }
    static SaveItem fromFile(const QString& sourcePath, const QString& name) {
        return {SaveItemKind::New, -1, sourcePath, name};
    }
};

using SaveList = QList<SaveItem>;

enum class IndexReadResult { Read, NotAnArchive, Failed };

// The most entries an index may claim: far beyond any archive of the games (tens of thousands of
// entries), and bounded again by what memory can hold.
constexpr quint32 MaxIndexEntries = 1u << 24;

// Replaces `index` by the index of the archive at `path`. A file that does not start with "BIG" is
// NotAnArchive; one that cannot be read, whose index runs past the end of the file, or claims more
// entries than MaxIndexEntries or than the memory can hold, is Failed with `failure` set (TooLarge
// for a count refused). In both cases `index` is left as it was.
IndexReadResult ReadArchiveIndex(const QString& path, ArchiveEntries& index, Failure* failure = nullptr);
IndexReadResult ReadArchiveIndex(const QString& path, Failure* failure = nullptr);

// The magic an archive is written with: "BIGF", which Generals and Zero Hour require, or "BIG4", which
// The Battle for Middle-earth writes.
enum class ArchiveMagic { BigF, Big4 };

// Writes a new archive at `path` from `list`; kept items come from `index` and their data from
// `keptFrom`, which may be `path` itself. The archive is written to a temporary file beside `path`
// and takes its place only once every item is written; on any failure `path` is unchanged and
// nothing is left behind. A name Windows-1252 cannot hold fails with action Encode and the name as
// `path`; an archive past 4 GiB with action TooLarge.
Status WriteArchive(const QString& path, const SaveList& list, const ArchiveEntries& index,
                    const QString& keptFrom, ArchiveProgress* progress,
                    ArchiveMagic magic = ArchiveMagic::BigF);
// The same with the open archive.
Status WriteArchive(const QString& path, const SaveList& list, ArchiveProgress* progress = nullptr);

// Copies the data of entry `entryNumber` of `index` from `archivePath` to `targetPath`, replacing it
// only once complete, never through a symbolic link. With `progress` it shows "Extraction" and
// leaves the window open for the caller to hide. An entry whose data lies outside the archive is
// refused before anything is written.
Status ExtractEntry(const ArchiveEntries& index, qsizetype entryNumber, const QString& archivePath,
                    const QString& targetPath, ArchiveProgress* progress = nullptr);
// The same with the open archive's index.
Status ExtractEntry(qsizetype entryNumber, const QString& archivePath, const QString& targetPath);

// The file name an entry is extracted under: the part of its name after the last "\" or "/".
// Empty when that part is empty, "." or "..": such an entry is skipped.
QString extractionFileName(const QString& entryName);

// The path in `folder` that entry `entryName` is extracted to in the flat layout; empty when the
// entry must be skipped. Always directly inside `folder`.
QString extractionTargetPath(const QString& folder, const QString& entryName);

// Where ExtractEntries puts an entry below the chosen folder.
enum class ExtractionLayout {
    Flat,   // its file name alone, directly in the folder (the page)
    Folders // its folders kept: "Data\INI\Weapon.ini" becomes Data/INI/Weapon.ini (marvok-cli)
};

// An entry ExtractEntries left out, and why.
struct SkippedEntry {
    qsizetype entryNumber = -1;
    QString name;
    Failure failure;
};

struct ExtractionReport {
    qsizetype extracted = 0;
    QList<SkippedEntry> skipped;
};

// Called before an existing file is replaced by an entry (the page tells the user).
using ReplacingNotice = std::function<void(const QString& target)>;

// Extracts the entries `chosen` of `index` from the archive at `archivePath` into `folder`, which
// must exist. The archive is opened once. Nothing is written outside `folder`, through a symbolic
// link, or onto anything but a regular file (created or replaced, each through a temporary file
// renamed into place); the archive being read is never replaced, whatever path leads to it (its
// device and inode are compared). An existing file or folder whose name differs only in case is
// used. An entry that cannot be extracted is skipped and the others go on; every skipped entry is in
// the report (a name whose path would pass PATH_MAX among them). A failure to open the archive or
// the folder skips them all. Each folder is reached through a descriptor opened from its parent's,
// and each file is created relative to it.
ExtractionReport ExtractEntries(const ArchiveEntries& index, const QList<qsizetype>& chosen,
                                const QString& archivePath, const QString& folder, ExtractionLayout layout,
                                ArchiveProgress* progress = nullptr, const ReplacingNotice& replacing = {});

} // namespace marvok
