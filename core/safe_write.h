#pragma once
// The one way the program writes, copies and deletes files. A file is written to a temporary file in
// its target's folder and renamed over the target only once complete, so a failed or interrupted write
// leaves the target exactly as it was (absent, or byte-identical) and no temporary file behind. A
// symbolic link at the target is never written through unless the caller asks for it, and a deletion
// never follows a link. Failures carry the system's own reason.
//
// No flush to the disk before the rename: it would cost a disk flush for every extracted entry, and the
// rename alone already keeps a half-written file from ever taking the target's place.
#include "core/failure.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <optional>

namespace marvok {

enum class LinkPolicy {
    Refuse,    // a symbolic link at the target is a failure; nothing is written
    FollowLink // write to the file the link points to (the user's own link to the settings store)
};

// A new content for a file, written in pieces and put in place by commit(). Destroying it without a
// successful commit removes the temporary file and leaves the target untouched.
class AtomicFile {
public:
    explicit AtomicFile(QString target, LinkPolicy links = LinkPolicy::Refuse);
    // The file `name` of the folder open as `folder` (the caller keeps it open until commit()): a
    // program writing many files into one folder spares the walk of their full paths, and nothing
    // can lead it out of that folder. `shown` is the path failures name. A link there is refused.
    AtomicFile(int folder, QByteArray name, QString shown);
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // Creates the temporary file (with the permissions of the target it replaces).
    Status open();
    // Appends `data`, going on after short writes.
    Status write(QByteArrayView data);
    // The descriptor being written, for copies the kernel does (copy_file_range); -1 before open().
    int descriptor() const { return m_descriptor; }
    // Closes the temporary file and renames it over the target.
    Status commit();
    // Gives up: the temporary file goes, the target stays as it was.
    void discard();

    // The path the content will have (the link's target with FollowLink).
    const QString& target() const { return m_target; }

private:
    Failure failure(FailedAction action, int error) const;
    // commit() of an unnamed new file (O_TMPFILE): named as the target, or renamed over it.
    Status commitUnnamed(int descriptor);
    // m_name and m_folderName for m_target (opened by path).
    void nameByPath();
    // A free name for a temporary file beside the target, relative to m_folder.
    QByteArray temporaryName() const;

    QString m_target;
    LinkPolicy m_links;
    int m_folder;            // what m_name and m_folderName are relative to (AT_FDCWD by path)
    QByteArray m_name;       // the target
    QByteArray m_folderName; // the target's folder
    QByteArray m_temporary;  // the named temporary file while there is one
    int m_descriptor = -1;
    bool m_unnamed = false; // a new file not linked into its folder yet (O_TMPFILE)
};

// Writes `data` as the whole content of `path`.
Status writeFile(const QString& path, QByteArrayView data, LinkPolicy links = LinkPolicy::Refuse);

// Copies the file `from` to `to` the same way (`to` replaced only once complete), keeping the source's
// modification time.
Status copyFile(const QString& from, const QString& to, LinkPolicy links = LinkPolicy::Refuse);

// Renames `from` to `to` (both in one file system), never replacing an entry already at `to`; a
// change of letter case alone is a rename like any other. A link at `from` is moved as a link.
Status moveFile(const QString& from, const QString& to);

// Creates the folder `path` and the missing folders above it; an existing folder is fine.
Status makeFolder(const QString& path);

// Deletes `path`: a file, a symbolic link (the link itself, never what it points to) or a folder with
// everything below it, without following any link inside. A missing path is not a failure.
Status removeTree(const QString& path);

// Reads the whole of an existing file. `absent` tells "there is no file at `path`" (not a failure)
// from "there is one but it cannot be read" (a failure: a folder or a fifo in its place, no
// permission, a file past `maxSize`): a caller that rewrites a file it could not read would lose it.
struct FileContent {
    bool absent = false;
    QByteArray bytes;
};
std::optional<FileContent> readWholeFile(const QString& path, Failure* failure,
                                         qint64 maxSize = qint64(256) << 20);

// A write past the shell's file-size limit (ulimit -f) then fails with "File too large" instead of
// killing the process. The program, marvok-cli and our helper programs call it first thing.
void ignoreFileSizeSignal();

} // namespace marvok
