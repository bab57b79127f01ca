#include "big/big_archive.h"

#include "core/paths.h"
#include "core/safe_write.h"
#include "core/text_codec.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <limits>
#include <memory>
#include <new>
#include <numeric>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace marvok {
namespace {

constexpr quint64 kMaxArchiveLength = std::numeric_limits<quint32>::max();
constexpr qsizetype kHeaderLength = 16;
constexpr qsizetype kCountEnd = 12;
constexpr qsizetype kRecordFixedLength = 8;
constexpr qsizetype kTrailerLength = 8;
// Index blocks, and data chunks where the kernel cannot copy by itself: the size cat uses.
constexpr qsizetype kChunkLength = 128 * 1024;
// Up to this length data are copied by hand rather than by the kernel.
constexpr qsizetype kSmallCopy = 64 * 1024;
// What one entry of the index costs in memory beyond its name's characters: the entry, the list's
// slot and the name's allocation.
constexpr quint64 kEntryOverhead = sizeof(ArchiveEntry) + 48;

class NoProgress : public ArchiveProgress {
public:
    void show(const QString&, const QString&) override {}
    void text(const QString&) override {}
    void change(int) override {}
    void hide() override {}
};

ArchiveProgress& progressOrNone(ArchiveProgress* progress) {
    static NoProgress none;
    return progress ? *progress : none;
}

QByteArray native(const QString& path) {
    return QFile::encodeName(path);
}

Failure readFailure(const QString& path, const QString& reason) {
    return Failure::because(FailedAction::Read, path, reason);
}

// A file open to read, closed when it goes.
class ReadOnlyFile {
public:
    ReadOnlyFile() = default;
    ~ReadOnlyFile() { close(); }
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

    Status open(const QString& path) {
        close();
        m_descriptor = ::open(native(path).constData(), O_RDONLY | O_CLOEXEC);
        if (m_descriptor < 0)
            return Failure::fromSystem(FailedAction::Read, path, errno);
        if (fstat(m_descriptor, &m_status) != 0) {
            const int error = errno;
            close();
            return Failure::fromSystem(FailedAction::Read, path, error);
        }
        if (S_ISDIR(m_status.st_mode)) {
            close();
            return Failure::fromSystem(FailedAction::Read, path, EISDIR);
        }
        return {};
    }
    void close() {
        if (m_descriptor >= 0)
            ::close(m_descriptor);
        m_descriptor = -1;
    }
    bool isOpen() const { return m_descriptor >= 0; }
    int descriptor() const { return m_descriptor; }
    quint64 size() const { return quint64(m_status.st_size); }
    const struct stat& status() const { return m_status; }

private:
    int m_descriptor = -1;
    struct stat m_status {};
};

quint32 readBigEndian(const char* bytes) {
    const auto* b = reinterpret_cast<const unsigned char*>(bytes);
    return quint32(b[0]) << 24 | quint32(b[1]) << 16 | quint32(b[2]) << 8 | quint32(b[3]);
}

void appendBigEndian(QByteArray& bytes, quint32 value) {
    const char encoded[4] = {char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
    bytes.append(encoded, 4);
}

QByteArray littleEndian(quint32 value) {
    const char encoded[4] = {char(value), char(value >> 8), char(value >> 16), char(value >> 24)};
    return QByteArray(encoded, 4);
}

// Reads the index region in large blocks; records and names may straddle two blocks.
class BlockReader {
public:
    explicit BlockReader(QFile& file)
        : m_file(file) {}

    bool failed() const { return m_failed; }

    // The next `count` bytes, or nullptr when the file ends first.
    const char* take(qsizetype count) {
        while (m_end - m_begin < count) {
            if (!readMore())
                return nullptr;
        }
        const char* bytes = m_buffer.constData() + m_begin;
        m_begin += count;
        return bytes;
    }

    // The bytes up to the next zero byte, which is consumed too, or up to the end of the file. The
    // view is valid until the next call.
    QByteArrayView takeName() {
        qsizetype searched = 0;
        for (;;) {
            const char* start = m_buffer.constData() + m_begin;
            const auto* zero =
                static_cast<const char*>(std::memchr(start + searched, 0, m_end - m_begin - searched));
            if (zero) {
                const qsizetype length = zero - start;
                m_begin += length + 1;
                return {start, length};
            }
            searched = m_end - m_begin;
            if (!readMore()) {
                const char* rest = m_buffer.constData() + m_begin;
                m_begin = m_end;
                return {rest, searched};
            }
        }
    }

private:
    bool readMore() {
        if (m_atEnd)
            return false;
        const qsizetype unread = m_end - m_begin;
        if (m_begin > 0) {
            std::memmove(m_buffer.data(), m_buffer.constData() + m_begin, unread);
            m_begin = 0;
            m_end = unread;
        }
        if (m_buffer.size() < m_end + kChunkLength)
            m_buffer.resize(m_end + kChunkLength);
        const qint64 got = m_file.read(m_buffer.data() + m_end, kChunkLength);
        if (got <= 0) {
            m_atEnd = true;
            m_failed = got < 0;
            return false;
        }
        m_end += got;
        return true;
    }

    QFile& m_file;
    QByteArray m_buffer;
    qsizetype m_begin = 0;
    qsizetype m_end = 0;
    bool m_atEnd = false;
    bool m_failed = false;
};

enum class CopyResult { Done, EndOfSource, ReadFailed, WriteFailed };

ssize_t readAt(int descriptor, char* into, size_t length, quint64 offset) {
    ssize_t got;
    do
        got = ::pread(descriptor, into, length, off_t(offset));
    while (got < 0 && errno == EINTR);
    return got;
}

bool writeAllAt(int descriptor, const char* data, size_t length, quint64 offset) {
    while (length > 0) {
        const ssize_t written = ::pwrite(descriptor, data, length, off_t(offset));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            if (written == 0)
                errno = ENOSPC;
            return false;
        }
        data += written;
        length -= size_t(written);
        offset += quint64(written);
    }
    return true;
}

// Copies `length` bytes at `fromOffset` of `from` to `toOffset` of `to`. The kernel copies from page
// cache to page cache where it can, as cat does, without a pass through our memory; `buffer` serves
// when it cannot (another file system, for one). `error` is the errno of a failure.
CopyResult copyRange(int from, quint64 fromOffset, int to, quint64 toOffset, quint64 length,
                     QByteArray& buffer, int& error) {
    quint64 copied = 0;
#ifdef Q_OS_LINUX
    // A small entry goes faster through one read and one write than through the kernel's copy, whose
    // set-up costs more than the copying itself (the many small files of a mod).
    while (length > quint64(kSmallCopy) && copied < length) {
        auto in = loff_t(fromOffset + copied);
        auto out = loff_t(toOffset + copied);
        const ssize_t done = ::copy_file_range(from, &in, to, &out,
                                               std::size_t(std::min<quint64>(length - copied, 1 << 30)), 0);
        if (done > 0) {
            copied += quint64(done);
            continue;
        }
        if (done == 0)
            return CopyResult::EndOfSource;
        if (errno == EINTR)
            continue;
        if (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP || errno == EBADF ||
            errno == EPERM || errno == ETXTBSY)
            break;
        // The kernel does not say which side failed; a full disk or a size limit is the target's.
        error = errno;
        return error == EIO ? CopyResult::ReadFailed : CopyResult::WriteFailed;
    }
#endif
    if (buffer.isEmpty())
        buffer.resize(kChunkLength);
    while (copied < length) {
        const ssize_t got =
            readAt(from, buffer.data(), size_t(std::min<quint64>(length - copied, kChunkLength)),
                   fromOffset + copied);
        if (got == 0)
            return CopyResult::EndOfSource;
        if (got < 0) {
            error = errno;
            return CopyResult::ReadFailed;
        }
        if (!writeAllAt(to, buffer.constData(), size_t(got), toOffset + copied)) {
            error = errno;
            return CopyResult::WriteFailed;
        }
        copied += quint64(got);
    }
    return CopyResult::Done;
}

Failure copyFailure(CopyResult result, int error, const QString& sourcePath, const QString& targetPath) {
    switch (result) {
    case CopyResult::EndOfSource:
        return readFailure(sourcePath, QStringLiteral("the file ends before the data it should hold"));
    case CopyResult::ReadFailed:
        return Failure::fromSystem(FailedAction::Read, sourcePath, error);
    default:
        return Failure::fromSystem(FailedAction::Write, targetPath, error);
    }
}

// An item of the save list with everything the writer needs before it creates the target.
struct PreparedItem {
    const SaveItem* item = nullptr;
    QByteArray name;
    quint32 size = 0;
    quint32 keptOffset = 0;
};

class ArchiveWriter {
public:
    ArchiveWriter(const QString& path, const SaveList& list, const ArchiveEntries& index,
                  const QString& keptFrom, ArchiveMagic magic, ArchiveProgress& progress)
        : m_path(path)
        , m_list(list)
        , m_index(index)
        , m_keptFrom(keptFrom)
        , m_magic(magic)
        , m_progress(progress) {}

    Status run() {
        if (Status prepared = prepare(); !prepared)
            return prepared;
        if (Status checked = checkKeptData(); !checked)
            return checked;
        return write();
    }

private:
    static Failure refuseName(const QString& name) {
        return Failure::because(FailedAction::Encode, name,
                                QStringLiteral("the name has a character Windows-1252 cannot hold"));
    }

    Failure refuseLength(quint64 length) const {
        return Failure::because(FailedAction::TooLarge, m_path,
                                QStringLiteral("the archive would take %1 bytes, more than the 4294967295 "
                                               "of a BIG file")
                                    .arg(length));
    }

    // Names, sizes and the total length, all known before anything is written.
    Status prepare() {
        m_items.reserve(m_list.size());
        quint64 firstData = kHeaderLength + kTrailerLength;
        quint64 dataLength = 0;
        for (const SaveItem& item : m_list) {
            PreparedItem prepared{&item, {}, 0, 0};
            if (item.Kind == SaveItemKind::Kept) {
                if (item.EntryNumber < 0 || item.EntryNumber >= m_index.size())
                    return readFailure(
                        m_keptFrom, QStringLiteral("the open archive has no entry %1").arg(item.EntryNumber));
                const ArchiveEntry& entry = m_index[item.EntryNumber];
                const auto name = encodeWindows1252(entry.Name);
                if (!name || name->contains('\0'))
                    return refuseName(entry.Name);
                prepared.name = *name;
                prepared.size = entry.Size;
                prepared.keptOffset = entry.Offset;
                m_hasKept = true;
            } else {
                const auto name = encodeWindows1252(item.Name);
                if (!name || name->contains('\0'))
                    return refuseName(item.Name);
                struct stat status {};
                if (::stat(native(item.SourcePath).constData(), &status) != 0)
                    return Failure::fromSystem(FailedAction::Read, item.SourcePath, errno);
                if (!S_ISREG(status.st_mode))
                    return readFailure(
                        item.SourcePath,
                        QStringLiteral("it is not a plain file (a folder, a pipe or a device)"));
                if (quint64(status.st_size) > kMaxArchiveLength)
                    return refuseLength(firstData + dataLength + quint64(status.st_size));
                prepared.name = *name;
                prepared.size = quint32(status.st_size);
            }
            firstData += kRecordFixedLength + quint64(prepared.name.size()) + 1;
            dataLength += prepared.size;
            m_items.push_back(std::move(prepared));
        }
        if (firstData + dataLength > kMaxArchiveLength)
            return refuseLength(firstData + dataLength);
        m_firstData = quint32(firstData);
        m_length = quint32(firstData + dataLength);
        return {};
    }

    Status checkKeptData() {
        if (!m_hasKept)
            return {};
        if (Status opened = m_kept.open(m_keptFrom); !opened)
            return opened;
        for (const PreparedItem& prepared : m_items) {
            if (prepared.item->Kind == SaveItemKind::Kept &&
                quint64(prepared.keptOffset) + prepared.size > m_kept.size())
                return readFailure(m_keptFrom, QStringLiteral("the data of the entry \"%1\" lie past the end "
                                                              "of the file")
                                                   .arg(decodeWindows1252(prepared.name)));
        }
        return {};
    }

    QByteArray headerAndIndex() const {
        QByteArray bytes;
        bytes.reserve(m_firstData);
        bytes.append(m_magic == ArchiveMagic::Big4 ? "BIG4    " : "BIGF    ", 8);
        appendBigEndian(bytes, quint32(m_items.size()));
        appendBigEndian(bytes, m_firstData - 1);
        quint32 offset = m_firstData;
        for (const PreparedItem& prepared : m_items) {
            appendBigEndian(bytes, offset);
            appendBigEndian(bytes, prepared.size);
            bytes.append(prepared.name);
            bytes.append('\0');
            offset += prepared.size;
        }
        bytes.append("L225\0\0\0\0", kTrailerLength);
        return bytes;
    }

    Status write() {
        AtomicFile target(m_path);
        if (Status opened = target.open(); !opened)
            return opened;
        const QByteArray head = headerAndIndex();
        if (Status written = target.write(head); !written)
            return written;
        m_progress.change(20);
        m_progress.text(QStringLiteral("Ecriture des fichiers"));

        QByteArray buffer;
        quint64 written = quint64(head.size());
        const qint64 count = qint64(m_items.size());
        for (qint64 k = 0; k < count;) {
            const qint64 end = keptRunEnd(k);
            if (end > k) {
                if (Status flushed = flushPending(target.descriptor()); !flushed)
                    return flushed;
                const quint64 length =
                    quint64(m_items[end - 1].keptOffset) + m_items[end - 1].size - m_items[k].keptOffset;
                if (Status copied = copyFrom(m_kept.descriptor(), m_keptFrom, m_items[k].keptOffset, length,
                                             target.descriptor(), written, buffer);
                    !copied)
                    return copied;
                written += length;
                for (; k < end; ++k) {
                    m_progress.change(50);
                    m_progress.change(int(50 + 10 * (k + 1) / count));
                }
                continue;
            }
            if (Status copied = copyNewItem(m_items[k], target.descriptor(), written, buffer); !copied)
                return copied;
            written += m_items[k].size;
            ++k;
            m_progress.change(int(50 + 10 * k / count));
        }
        if (Status flushed = flushPending(target.descriptor()); !flushed)
            return flushed;
        m_kept.close();

        struct stat status {};
        if (fstat(target.descriptor(), &status) != 0)
            return Failure::fromSystem(FailedAction::Write, m_path, errno);
        if (written != m_length || quint64(status.st_size) != m_length)
            return Failure::because(FailedAction::Write, m_path,
                                    QStringLiteral("the file does not have the length written"));
        const QByteArray length = littleEndian(m_length);
        if (!writeAllAt(target.descriptor(), length.constData(), 4, 4))
            return Failure::fromSystem(FailedAction::Write, m_path, errno);
        return target.commit();
    }

    // The end of the run of kept items from `first` whose data follow each other in the open
    // archive, as they do when an archive is saved again: such a run is copied in one go. `first`
    // itself when it is a new item.
    qint64 keptRunEnd(qint64 first) const {
        qint64 end = first;
        while (end < qint64(m_items.size()) && m_items[end].item->Kind == SaveItemKind::Kept &&
               (end == first || quint64(m_items[end].keptOffset) ==
                                    quint64(m_items[end - 1].keptOffset) + m_items[end - 1].size))
            ++end;
        return end;
    }

    // Small files are gathered in a buffer of fixed size written in one go: one write for many
    // files instead of one each. Anything else is written after what the buffer holds.
    Status copyNewItem(const PreparedItem& prepared, int target, quint64 at, QByteArray& buffer) {
        const QString& path = prepared.item->SourcePath;
        const auto changed = [&] {
            return readFailure(path, QStringLiteral("the file changed while the archive was written"));
        };
        if (prepared.size > quint64(kSmallCopy)) {
            ReadOnlyFile source;
            if (Status opened = source.open(path); !opened)
                return opened;
            if (source.size() != prepared.size)
                return changed();
            if (Status flushed = flushPending(target); !flushed)
                return flushed;
            return copyFrom(source.descriptor(), path, 0, prepared.size, target, at, buffer);
        }
        // No stat: the read asks for one byte more than the size found before, so a file that grew
        // or shrank since is seen all the same. Not blocking, should a fifo have taken its place.
        const int source = ::open(native(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        if (source < 0)
            return Failure::fromSystem(FailedAction::Read, path, errno);
        const struct Closer {
            int descriptor;
            ~Closer() { ::close(descriptor); }
        } closer{source};
        if (m_pendingLength + qsizetype(prepared.size) + 1 > kPendingLength) {
            if (Status flushed = flushPending(target); !flushed)
                return flushed;
        }
        if (m_pending.isEmpty())
            m_pending.resize(kPendingLength);
        if (m_pendingLength == 0)
            m_pendingAt = at;
        quint64 got = 0;
        while (got <= prepared.size) {
            const ssize_t read = readAt(source, m_pending.data() + m_pendingLength + got,
                                        size_t(prepared.size + 1 - got), got);
            if (read == 0)
                break;
            if (read < 0)
                return copyFailure(CopyResult::ReadFailed, errno, path, m_path);
            got += quint64(read);
        }
        if (got != prepared.size)
            return changed();
        m_pendingLength += qsizetype(prepared.size);
        return {};
    }

    Status flushPending(int target) {
        const qsizetype length = m_pendingLength;
        m_pendingLength = 0;
        if (length > 0 && !writeAllAt(target, m_pending.constData(), size_t(length), m_pendingAt))
            return Failure::fromSystem(FailedAction::Write, m_path, errno);
        return {};
    }

    Status copyFrom(int source, const QString& sourcePath, quint64 offset, quint64 size, int target,
                    quint64 at, QByteArray& buffer) {
        int error = 0;
        const CopyResult result = copyRange(source, offset, target, at, size, buffer, error);
        if (result == CopyResult::Done)
            return {};
        return copyFailure(result, error, sourcePath, m_path);
    }

    const QString& m_path;
    const SaveList& m_list;
    const ArchiveEntries& m_index;
    const QString& m_keptFrom;
    const ArchiveMagic m_magic;
    ArchiveProgress& m_progress;
    ReadOnlyFile m_kept;
    std::vector<PreparedItem> m_items;
    bool m_hasKept = false;
    static constexpr qsizetype kPendingLength = 1024 * 1024;
    QByteArray m_pending;
    qsizetype m_pendingLength = 0;
    quint64 m_pendingAt = 0;
    quint32 m_firstData = 0;
    quint32 m_length = 0;
};

// A fixed piece of the archive read in one go, from which the small entries that follow each other
// are written: one read for many entries instead of one each. Its size does not depend on the entries.
class ArchiveWindow {
public:
    // The `size` bytes at `offset`, or nullptr when they are not small or cannot be read here (the
    // copy then reads them itself and says why).
    const char* bytes(const ReadOnlyFile& archive, quint64 offset, quint64 size) {
        if (size > quint64(kSmallCopy))
            return nullptr;
        if (offset < m_start || offset + size > m_start + m_length) {
            if (m_buffer.isEmpty())
                m_buffer.resize(kWindowLength);
            const quint64 wanted = std::min<quint64>(kWindowLength, archive.size() - offset);
            const ssize_t got = readAt(archive.descriptor(), m_buffer.data(), size_t(wanted), offset);
            m_start = offset;
            m_length = got > 0 ? quint64(got) : 0;
            if (offset + size > m_start + m_length)
                return nullptr;
        }
        return m_buffer.constData() + (offset - m_start);
    }

private:
    static constexpr qsizetype kWindowLength = 1024 * 1024;
    QByteArray m_buffer;
    quint64 m_start = 0;
    quint64 m_length = 0;
};

// Copies one entry of the open `archive` into `target`, put in place once complete.
Status extractOne(const ArchiveEntry& entry, const ReadOnlyFile& archive, const QString& archivePath,
                  AtomicFile& target, QByteArray& buffer, ArchiveWindow* window = nullptr) {
    if (quint64(entry.Offset) + entry.Size > archive.size())
        return readFailure(
            archivePath,
            QStringLiteral("the data of the entry \"%1\" lie past the end of the file").arg(entry.Name));
    if (Status opened = target.open(); !opened)
        return opened;
    if (const char* bytes = window ? window->bytes(archive, entry.Offset, entry.Size) : nullptr) {
        if (!writeAllAt(target.descriptor(), bytes, size_t(entry.Size), 0))
            return copyFailure(CopyResult::WriteFailed, errno, archivePath, target.target());
        return target.commit();
    }
    int error = 0;
    const CopyResult result =
        copyRange(archive.descriptor(), entry.Offset, target.descriptor(), 0, entry.Size, buffer, error);
    if (result != CopyResult::Done)
        return copyFailure(result, error, archivePath, target.target());
    return target.commit();
}

bool isSeparator(QChar c) {
    return c == u'\\' || c == u'/';
}

// Where entries go below the extraction folder. Folders are made as needed; an existing file or
// folder whose name differs only in case is used; nothing goes through a symbolic link below the
// folder, so that every file lands inside it. Each folder is listed once, not once per entry, and
// is reached through a descriptor opened from its parent's without following links: files are
// created relative to it, with no walk of their full paths and no way out of the folder.
class ExtractionTree {
public:
    ExtractionTree(const QString& root, ExtractionLayout layout)
        : m_layout(layout) {
        Folder& folder = m_folders.emplace_back();
        folder.path = root;
        folder.pathLength = native(root).size();
        m_byKey.insert(QString(), &m_folders.front());
    }
    ~ExtractionTree() {
        for (Folder& folder : m_folders) {
            if (folder.descriptor >= 0)
                ::close(folder.descriptor);
        }
    }
    ExtractionTree(const ExtractionTree&) = delete;
    ExtractionTree& operator=(const ExtractionTree&) = delete;

    // The root itself may be reached through a link: the user chose it.
    Status open() {
        Folder& root = m_folders.front();
        root.descriptor = ::open(native(root.path).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (root.descriptor < 0)
            return Failure::fromSystem(FailedAction::Write, root.path, errno);
        return {};
    }

    struct Place {
        int folder = -1;    // a descriptor of the folder, valid until the next call
        QByteArray name;    // the file's name in it
        QString path;       // the file's path, for messages
        bool known = false; // something of that name was in the folder when it was listed, or
                            // was extracted there before
    };

    // Where to extract `entryName`, or the failure that makes it skip.
    Status place(const QString& entryName, Place* place) {
        qsizetype lastSeparator = entryName.size() - 1;
        while (lastSeparator >= 0 && !isSeparator(entryName[lastSeparator]))
            --lastSeparator;
        const QString fileName = entryName.mid(lastSeparator + 1);
        if (fileName.isEmpty() || fileName == u"." || fileName == u"..")
            return unsafe(entryName,
                          QStringLiteral("it names no file (its last part is empty, \".\" or \"..\")"));
        Folder* folder = nullptr;
        if (m_layout == ExtractionLayout::Flat || lastSeparator < 0) {
            folder = &m_folders.front();
        } else {
            // The entries of a folder mostly follow each other: the folder found last serves again.
            const QStringView prefix = QStringView(entryName).left(lastSeparator);
            if (m_lastFolder && prefix == m_lastPrefix) {
                folder = m_lastFolder;
            } else {
                if (Status found = findFolder(entryName, prefix, &folder); !found)
                    return found;
                m_lastPrefix = prefix.toString();
                m_lastFolder = folder;
            }
        }
        if (Status opened = descriptorOf(*folder); !opened)
            return opened;
        const QString folded = fileName.toCaseFolded();
        const QString onDisk = nameOnDisk(*folder, fileName, folded);
        place->known = !onDisk.isEmpty();
        if (place->known) {
            place->name = native(onDisk);
            place->path = joinPath(folder->path, onDisk);
        } else {
            remember(*folder, fileName, folded);
            place->name = native(fileName);
            place->path = joinPath(folder->path, fileName);
        }
        if (folder->pathLength + 1 + place->name.size() >= PATH_MAX)
            return Failure::fromSystem(FailedAction::Write, place->path, ENAMETOOLONG);
        place->folder = folder->descriptor;
        return {};
    }

private:
    struct Folder {
        QString path;
        Folder* parent = nullptr;
        QByteArray nameInParent; // as on disk
        int descriptor = -1;
        qsizetype pathLength = 0;       // of the path's bytes
        quint64 stamp = 0;              // closeFoldersBut() keeps it when it holds its stamp
        QHash<QString, QString> folded; // case-folded name -> the first such name on disk
        QSet<QString> others;           // names on disk that fold like an earlier one
        bool listed = false;
    };

    static Failure unsafe(const QString& entryName, const QString& why) {
        return Failure::because(FailedAction::Write, entryName, why);
    }

    static void remember(Folder& folder, const QString& name, const QString& folded) {
        const auto first = folder.folded.constFind(folded);
        if (first == folder.folded.cend())
            folder.folded.insert(folded, name);
        else if (*first != name)
            folder.others.insert(name);
    }

    // The exact name first, else the first one that differs only in case; empty when there is none.
    static QString nameOnDisk(Folder& folder, const QString& name, const QString& folded) {
        if (!folder.listed) {
            const QStringList entries =
                listFolder(folder.path, QStringLiteral("*"), EntryKind::FilesAndFolders, true);
            for (const QString& entry : entries)
                remember(folder, entry, entry.toCaseFolded());
            folder.listed = true;
        }
        const auto first = folder.folded.constFind(folded);
        if (first == folder.folded.cend())
            return {};
        if (*first == name || folder.others.contains(name))
            return name;
        return *first;
    }

    // The folder of the entry `entryName` whose folders are `prefix`, made as needed.
    Status findFolder(const QString& entryName, QStringView prefix, Folder** found) {
        QList<QStringView> pieces;
        for (QStringView part : prefix.tokenize(u'/', Qt::SkipEmptyParts)) {
            for (QStringView piece : part.tokenize(u'\\', Qt::SkipEmptyParts)) {
                // Checked for all before any folder is made.
                if (piece == u"." || piece == u"..")
                    return unsafe(entryName, QStringLiteral("it has a folder \".\" or \"..\" in its name"));
                pieces << piece;
            }
        }
        QString key;
        Folder* folder = &m_folders.front();
        for (QStringView piece : pieces) {
            key += u'/' + piece.toString().toCaseFolded();
            if (Folder* child = m_byKey.value(key)) {
                folder = child;
                continue;
            }
            if (Status added = addFolder(*folder, key, piece.toString(), entryName, &folder); !added)
                return added;
        }
        *found = folder;
        return {};
    }

    Status addFolder(Folder& parent, const QString& key, const QString& part, const QString& entryName,
                     Folder** added) {
        if (Status opened = descriptorOf(parent); !opened)
            return opened;
        const QString folded = part.toCaseFolded();
        const QString onDisk = nameOnDisk(parent, part, folded);
        const QString path = joinPath(parent.path, onDisk.isEmpty() ? part : onDisk);
        const QByteArray name = native(onDisk.isEmpty() ? part : onDisk);
        // Relative to its folder a name could go deeper than any path can reach it.
        const qsizetype pathLength = parent.pathLength + 1 + name.size();
        if (pathLength >= PATH_MAX)
            return Failure::fromSystem(FailedAction::Create, path, ENAMETOOLONG);
        bool listed = false;
        if (onDisk.isEmpty()) {
            if (::mkdirat(parent.descriptor, name.constData(), 0777) != 0)
                return Failure::fromSystem(FailedAction::Create, path, errno);
            remember(parent, part, folded);
            listed = true; // new, so empty
        } else {
            struct stat status {};
            if (fstatat(parent.descriptor, name.constData(), &status, AT_SYMLINK_NOFOLLOW) != 0)
                return Failure::fromSystem(FailedAction::Create, path, errno);
            if (S_ISLNK(status.st_mode))
                return unsafe(entryName,
                              QStringLiteral("it would be written through the symbolic link ") + path);
            if (!S_ISDIR(status.st_mode))
                return unsafe(entryName, QStringLiteral("it needs a folder where the file %1 is").arg(path));
        }
        Folder& folder = m_folders.emplace_back();
        folder.path = path;
        folder.parent = &parent;
        folder.nameInParent = name;
        folder.pathLength = pathLength;
        folder.listed = listed;
        m_byKey.insert(key, &folder);
        *added = &folder;
        return {};
    }

    // Opens the folder's descriptor from its parent's, refusing a link put there since it was looked
    // at. Few stay open at a time: when too many are, all go but the ones above this folder.
    Status descriptorOf(Folder& folder) {
        if (folder.descriptor >= 0)
            return {};
        if (!folder.parent) // the root, which open() did not open
            return Failure::fromSystem(FailedAction::Write, folder.path, EBADF);
        if (m_open.size() >= kMostOpenFolders)
            closeFoldersBut(folder);
        if (Status opened = descriptorOf(*folder.parent); !opened)
            return opened;
        folder.descriptor = ::openat(folder.parent->descriptor, folder.nameInParent.constData(),
                                     O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (folder.descriptor < 0)
            return Failure::fromSystem(FailedAction::Write, folder.path, errno);
        m_open.push_back(&folder);
        return {};
    }

    void closeFoldersBut(const Folder& folder) {
        ++m_stamp;
        for (Folder* above = folder.parent; above; above = above->parent)
            above->stamp = m_stamp;
        std::erase_if(m_open, [&](Folder* open) {
            if (open->stamp == m_stamp)
                return false;
            ::close(open->descriptor);
            open->descriptor = -1;
            return true;
        });
    }

    static constexpr std::size_t kMostOpenFolders = 64;
    ExtractionLayout m_layout;
    std::deque<Folder> m_folders;    // the root first; a deque keeps each in place
    QHash<QString, Folder*> m_byKey; // by the case-folded path below the root, "" for the root
    std::vector<Folder*> m_open;     // below the root, whose descriptor stays open
    quint64 m_stamp = 0;
    QString m_lastPrefix;
    Folder* m_lastFolder = nullptr;
};

} // namespace

ArchiveEntries& ArchiveIndex() {
    static ArchiveEntries index;
    return index;
}

QString& CurrentArchivePath() {
    static QString path;
    return path;
}

IndexReadResult ReadArchiveIndex(const QString& path, ArchiveEntries& index, Failure* failure) {
    const auto failed = [&](Failure why) {
        if (failure)
            *failure = std::move(why);
        return IndexReadResult::Failed;
    };
    ReadOnlyFile file;
    if (Status opened = file.open(path); !opened)
        return failed(opened.failure());
    const quint64 fileLength = file.size();
    char header[kHeaderLength];
    const ssize_t got = readAt(file.descriptor(), header, kHeaderLength, 0);
    if (got < 0)
        return failed(Failure::fromSystem(FailedAction::Read, path, errno));
    if (got < 3 || std::memcmp(header, "BIG", 3) != 0)
        return IndexReadResult::NotAnArchive;
    if (got < kCountEnd)
        return failed(readFailure(path, QStringLiteral("the header is incomplete")));

    const quint32 count = readBigEndian(header + 8);
    // Every record takes at least 9 bytes, the last one at least 8 (its name may end with the file),
    // so a count the file cannot hold is refused before anything is allocated.
    const quint64 leastIndexLength =
        count == 0 ? 0 : (quint64(count) - 1) * (kRecordFixedLength + 1) + kRecordFixedLength;
    const quint64 indexRoom = fileLength > quint64(kHeaderLength) ? fileLength - kHeaderLength : 0;
    const auto pastEnd = [&](quint64 record) {
        return failed(readFailure(path, QStringLiteral("the index claims %1 entries but the file ends before "
                                                       "entry %2")
                                            .arg(count)
                                            .arg(record)));
    };
    if (leastIndexLength > indexRoom)
        return pastEnd(indexRoom / (kRecordFixedLength + 1));
    // A sparse file can hold any count; an index in memory cannot.
    const auto tooMany = [&](const QString& limit) {
        return failed(Failure::because(
            FailedAction::TooLarge, path,
            QStringLiteral("the index claims %1 entries, more than %2").arg(count).arg(limit)));
    };
    if (count > MaxIndexEntries)
        return tooMany(QStringLiteral("the %1 an archive may have").arg(MaxIndexEntries));
    // The least memory the index takes, asked for before anything is read: a count the process cannot
    // hold is refused with a reason rather than by running out of memory midway.
    const quint64 leastMemory = quint64(count) * kEntryOverhead;
    try {
        std::unique_ptr<char[]> probe(new char[leastMemory]);
    } catch (const std::bad_alloc&) {
        return tooMany(QStringLiteral("the memory can hold"));
    }

    ArchiveEntries entries;
    QFile reading;
    if (!reading.open(file.descriptor(), QIODevice::ReadOnly | QIODevice::Unbuffered,
                      QFileDevice::DontCloseHandle) ||
        !reading.seek(kHeaderLength))
        return failed(Failure::fromSystem(FailedAction::Read, path, EIO));
    try {
        entries.reserve(count);
        BlockReader reader(reading);
        for (quint32 k = 0; k < count; ++k) {
            const char* fixed = reader.take(kRecordFixedLength);
            if (!fixed) {
                if (reader.failed())
                    break;
                return pastEnd(k);
            }
            const quint32 offset = readBigEndian(fixed);
            const quint32 size = readBigEndian(fixed + 4);
            entries.append({decodeWindows1252(reader.takeName()), offset, size});
        }
        if (reader.failed())
            return failed(Failure::because(FailedAction::Read, path, reading.errorString()));
    } catch (const std::bad_alloc&) {
        return tooMany(QStringLiteral("the memory can hold"));
    }
    index = std::move(entries);
    return IndexReadResult::Read;
}

IndexReadResult ReadArchiveIndex(const QString& path, Failure* failure) {
    return ReadArchiveIndex(path, ArchiveIndex(), failure);
}

Status WriteArchive(const QString& path, const SaveList& list, const ArchiveEntries& index,
                    const QString& keptFrom, ArchiveProgress* progress, ArchiveMagic magic) {
    ArchiveProgress& shown = progressOrNone(progress);
    shown.show(u"Création de " + path, QStringLiteral("Ecriture du header"));
    Status written = ArchiveWriter(path, list, index, keptFrom, magic, shown).run();
    shown.hide();
    return written;
}

Status WriteArchive(const QString& path, const SaveList& list, ArchiveProgress* progress) {
    return WriteArchive(path, list, ArchiveIndex(), CurrentArchivePath(), progress);
}

Status ExtractEntry(const ArchiveEntries& index, qsizetype entryNumber, const QString& archivePath,
                    const QString& targetPath, ArchiveProgress* progress) {
    ArchiveProgress& shown = progressOrNone(progress);
    shown.show(QStringLiteral("Extraction"), targetPath);
    if (entryNumber < 0 || entryNumber >= index.size())
        return readFailure(archivePath, QStringLiteral("the archive has no entry %1").arg(entryNumber));
    ReadOnlyFile archive;
    if (Status opened = archive.open(archivePath); !opened)
        return opened;
    QByteArray buffer;
    AtomicFile target(targetPath);
    Status extracted = extractOne(index[entryNumber], archive, archivePath, target, buffer);
    if (extracted)
        shown.change(50);
    return extracted;
}

Status ExtractEntry(qsizetype entryNumber, const QString& archivePath, const QString& targetPath) {
    return ExtractEntry(ArchiveIndex(), entryNumber, archivePath, targetPath);
}

namespace {

// Extractions of at least this many entries into folders are shared between two threads: creating
// and naming files is kernel work that two processors do side by side in different folders.
constexpr qsizetype kSharedExtraction = 1000;

// What one thread extracts: the entries of `chosen` at `positions`, into a tree of folders of its own.
struct ExtractionShare {
    QList<qsizetype> positions;
    qsizetype extracted = 0;
    QList<std::pair<qsizetype, SkippedEntry>> skipped; // with the entry's position in `chosen`
};

// Two shares of `chosen`. Entries whose names begin with the same folder, or are the same file at the
// top, without regard to case, stay in one share: names and folders that differ only in case are
// then met by one tree, as in one pass, and the shares never make the same folder.
std::array<ExtractionShare, 2> shareOut(const ArchiveEntries& index, const QList<qsizetype>& chosen) {
    QHash<QString, QList<qsizetype>> byTop;
    for (qsizetype position = 0; position < chosen.size(); ++position) {
        const qsizetype number = chosen[position];
        QString top;
        if (number >= 0 && number < index.size()) {
            const QString& name = index[number].Name;
            qsizetype end = 0;
            while (end < name.size() && !isSeparator(name[end]))
                ++end;
            top = name.left(end).toCaseFolded();
        }
        byTop[top].append(position);
    }
    QList<const QList<qsizetype>*> groups;
    for (const QList<qsizetype>& group : std::as_const(byTop))
        groups.append(&group);
    std::sort(groups.begin(), groups.end(),
              [](const auto* a, const auto* b) { return a->size() > b->size(); });
    std::array<ExtractionShare, 2> shares;
    for (const QList<qsizetype>* group : std::as_const(groups)) {
        ExtractionShare& lighter =
            shares[0].positions.size() <= shares[1].positions.size() ? shares[0] : shares[1];
        lighter.positions.append(*group);
    }
    for (ExtractionShare& share : shares)
        std::sort(share.positions.begin(), share.positions.end());
    return shares;
}

// Extracts the entries of `share`; `extractedOne` (when given) hears of each file put in place.
void extractShare(const ArchiveEntries& index, const QList<qsizetype>& chosen, const ReadOnlyFile& archive,
                  const QString& archivePath, const QString& folder, ExtractionLayout layout,
                  const ReplacingNotice& replacing, ExtractionShare& share,
                  const std::function<void(const QString&)>& extractedOne) {
    const auto skip = [&](qsizetype position, const Failure& why) {
        const qsizetype number = chosen[position];
        const QString name = number >= 0 && number < index.size() ? index[number].Name : QString();
        share.skipped.append({position, SkippedEntry{number, name, why}});
    };
    ExtractionTree tree(folder, layout);
    if (Status opened = tree.open(); !opened) {
        for (qsizetype position : std::as_const(share.positions))
            skip(position, opened.failure());
        return;
    }
    QByteArray buffer;
    ArchiveWindow window;
    ExtractionTree::Place place;
    for (qsizetype position : std::as_const(share.positions)) {
        const qsizetype number = chosen[position];
        if (number < 0 || number >= index.size()) {
            skip(position,
                 readFailure(archivePath, QStringLiteral("the archive has no entry %1").arg(number)));
            continue;
        }
        const ArchiveEntry& entry = index[number];
        if (Status placed = tree.place(entry.Name, &place); !placed) {
            skip(position, placed.failure());
            continue;
        }
        // A name the folder did not hold needs no look: the new file refuses whatever appeared since.
        struct stat status {};
        if (place.known && fstatat(place.folder, place.name.constData(), &status, AT_SYMLINK_NOFOLLOW) == 0) {
            if (S_ISLNK(status.st_mode)) {
                skip(position,
                     Failure::because(FailedAction::Write, place.path,
                                      QStringLiteral("it is a symbolic link, which is not followed")));
                continue;
            }
            if (!S_ISREG(status.st_mode)) {
                skip(position, Failure::because(FailedAction::Write, place.path,
                                                QStringLiteral("it is not a regular file")));
                continue;
            }
            if (status.st_dev == archive.status().st_dev && status.st_ino == archive.status().st_ino) {
                skip(position, Failure::because(FailedAction::Write, place.path,
                                                QStringLiteral("it is the archive being extracted")));
                continue;
            }
            if (replacing)
                replacing(place.path);
        }
        AtomicFile target(place.folder, std::move(place.name), std::move(place.path));
        if (Status extracted = extractOne(entry, archive, archivePath, target, buffer, &window); !extracted) {
            skip(position, extracted.failure());
            continue;
        }
        ++share.extracted;
        if (extractedOne)
            extractedOne(target.target());
    }
}

} // namespace

ExtractionReport ExtractEntries(const ArchiveEntries& index, const QList<qsizetype>& chosen,
                                const QString& archivePath, const QString& folder, ExtractionLayout layout,
                                ArchiveProgress* progress, const ReplacingNotice& replacing) {
    ExtractionReport report;
    ReadOnlyFile archive;
    if (Status opened = archive.open(archivePath); !opened) {
        for (qsizetype number : chosen)
            report.skipped.append({number,
                                   number >= 0 && number < index.size() ? index[number].Name : QString(),
                                   opened.failure()});
        return report;
    }
    ArchiveProgress& shown = progressOrNone(progress);
    shown.show(QStringLiteral("Extraction"), folder);
    std::array<ExtractionShare, 2> shares;
    // A notice of replaced files speaks to the user from this thread only; the flat layout puts
    // everything into one folder.
    const bool shared =
        layout == ExtractionLayout::Folders && !replacing && chosen.size() >= kSharedExtraction;
    if (shared)
        shares = shareOut(index, chosen);
    if (!shared || shares[1].positions.isEmpty()) {
        shares[0].positions.resize(chosen.size());
        std::iota(shares[0].positions.begin(), shares[0].positions.end(), qsizetype(0));
        shares[1].positions.clear();
    }
    // Progress is shown from this thread, for the files of both shares.
    std::atomic<qsizetype> done{0};
    int shownPercent = -1;
    const auto extractedOne = [&](const QString& target) {
        const int percent = int((done.fetch_add(1) + 1) * 100 / chosen.size());
        if (percent != shownPercent) {
            shownPercent = percent;
            shown.text(target);
            shown.change(percent);
        }
    };
    std::thread other;
    if (!shares[1].positions.isEmpty()) {
        other = std::thread([&] {
            extractShare(index, chosen, archive, archivePath, folder, layout, replacing, shares[1],
                         [&done](const QString&) { done.fetch_add(1); });
        });
    }
    extractShare(index, chosen, archive, archivePath, folder, layout, replacing, shares[0], extractedOne);
    if (other.joinable())
        other.join();
    // Skipped entries are told in the order they were chosen, as one pass would.
    QList<std::pair<qsizetype, SkippedEntry>> skipped = shares[0].skipped + shares[1].skipped;
    std::sort(skipped.begin(), skipped.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& [position, entry] : skipped)
        report.skipped.append(std::move(entry));
    report.extracted = shares[0].extracted + shares[1].extracted;
    return report;
}

QString extractionFileName(const QString& entryName) {
    const qsizetype lastSeparator = std::max(entryName.lastIndexOf(u'\\'), entryName.lastIndexOf(u'/'));
    const QString name = entryName.mid(lastSeparator + 1);
    if (name.isEmpty() || name == u"." || name == u"..")
        return {};
    return name;
}

QString extractionTargetPath(const QString& folder, const QString& entryName) {
    const QString name = extractionFileName(entryName);
    return name.isEmpty() ? QString() : joinPath(folder, name);
}

} // namespace marvok
