#include "core/safe_write.h"

#include "core/paths.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace marvok {
namespace {

// Through the one codec that also keeps names that are not valid UTF-8.
QByteArray native(const QString& path) {
    return encodeFileName(path);
}

// Where a chain of symbolic links starting at `link` ends, also when the last one dangles.
std::optional<QString> linkDestination(const QString& link) {
    QString current = link;
    for (int hop = 0; hop < 40; ++hop) {
        struct stat status {};
        if (lstat(native(current).constData(), &status) != 0 || !S_ISLNK(status.st_mode))
            return current;
        const QString next = QFileInfo(current).symLinkTarget();
        if (next.isEmpty())
            return std::nullopt;
        current = next;
    }
    return std::nullopt;
}

ssize_t writeRetrying(int descriptor, const char* data, size_t size) {
    ssize_t written;
    do
        written = ::write(descriptor, data, size);
    while (written < 0 && errno == EINTR);
    return written;
}

} // namespace

QString systemErrorText(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

QString Failure::describe() const {
    static const char* const verbs[] = {"cannot read",   "cannot write", "cannot create",
                                        "cannot delete", "cannot move",  "cannot copy",
                                        "cannot list",   "cannot store", "too large:"};
    QString line = QString::fromLatin1(verbs[int(action)]);
    if (!path.isEmpty())
        line += u' ' + path;
    if (!reason.isEmpty())
        line += u": " + reason;
    return line;
}

Failure Failure::fromSystem(FailedAction action, const QString& path, int error) {
    return {action, path, error, systemErrorText(error)};
}

Failure Failure::because(FailedAction action, const QString& path, const QString& reason) {
    return {action, path, 0, reason};
}

AtomicFile::AtomicFile(QString target, LinkPolicy links)
    : m_target(std::move(target))
    , m_links(links)
    , m_folder(AT_FDCWD) {
    nameByPath();
}

AtomicFile::AtomicFile(int folder, QByteArray name, QString shown)
    : m_target(std::move(shown))
    , m_links(LinkPolicy::Refuse)
    , m_folder(folder)
    , m_name(std::move(name))
    , m_folderName(".") {}

AtomicFile::~AtomicFile() {
    discard();
}

void AtomicFile::nameByPath() {
    m_name = native(m_target);
    // The folder part as given: a relative path needs no look at the working folder.
    const qsizetype slash = m_name.lastIndexOf('/');
    m_folderName = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : m_name.left(slash);
}

QByteArray AtomicFile::temporaryName() const {
    return m_folderName + "/." + QByteArray::number(QRandomGenerator::global()->generate64(), 36) +
           ".marvok-tmp";
}

Failure AtomicFile::failure(FailedAction action, int error) const {
    return Failure::fromSystem(action, m_target, error);
}

Status AtomicFile::open() {
    discard();
#ifdef O_TMPFILE
    // The content starts as an unnamed file of the target's folder and gets the target's name once
    // complete: for a new file one change of the folder instead of a temporary name and a rename,
    // and nothing to remove after a failure or a crash. A target that exists is found at commit().
    static const bool canNameUnnamedFiles = ::access("/proc/self/fd", X_OK) == 0;
    if (m_links == LinkPolicy::Refuse && canNameUnnamedFiles) {
        const int descriptor =
            ::openat(m_folder, m_folderName.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
        if (descriptor >= 0) {
            m_descriptor = descriptor;
            m_unnamed = true;
            return {};
        }
        // A file system without unnamed files, or a missing folder, takes the named way.
    }
#endif
    struct stat status {};
    bool replacing = false;
    if (fstatat(m_folder, m_name.constData(), &status, AT_SYMLINK_NOFOLLOW) == 0) {
        if (S_ISLNK(status.st_mode)) {
            if (m_links == LinkPolicy::Refuse)
                return Failure::because(FailedAction::Write, m_target,
                                        QStringLiteral("it is a symbolic link, which is not followed"));
            const std::optional<QString> destination = linkDestination(m_target);
            if (!destination)
                return failure(FailedAction::Write, ELOOP);
            m_target = *destination;
            nameByPath();
            return open();
        }
        if (S_ISDIR(status.st_mode))
            return failure(FailedAction::Write, EISDIR);
        if (!S_ISREG(status.st_mode))
            return Failure::because(FailedAction::Write, m_target,
                                    QStringLiteral("it is not a regular file"));
        replacing = true;
    } else if (errno != ENOENT) {
        return failure(FailedAction::Write, errno);
    }

    for (int attempt = 0; attempt < 16; ++attempt) {
        const QByteArray candidate = temporaryName();
        const int descriptor =
            ::openat(m_folder, candidate.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (descriptor < 0) {
            if (errno == EEXIST)
                continue;
            return failure(FailedAction::Write, errno);
        }
        m_temporary = candidate;
        m_descriptor = descriptor;
        // A replaced file keeps its permissions; fchmod is not masked by the umask as open() is.
        if (replacing)
            static_cast<void>(fchmod(descriptor, status.st_mode & 07777));
        return {};
    }
    return failure(FailedAction::Write, EEXIST);
}

Status AtomicFile::write(QByteArrayView data) {
    if (m_descriptor < 0)
        return failure(FailedAction::Write, EBADF);
    const char* next = data.data();
    qsizetype left = data.size();
    while (left > 0) {
        const ssize_t written = writeRetrying(m_descriptor, next, size_t(left));
        if (written <= 0) {
            const int error = written < 0 ? errno : ENOSPC;
            discard();
            return failure(FailedAction::Write, error);
        }
        next += written;
        left -= written;
    }
    return {};
}

Status AtomicFile::commit() {
    if (m_descriptor < 0)
        return failure(FailedAction::Write, EBADF);
    const int descriptor = m_descriptor;
    m_descriptor = -1;
    if (m_unnamed) {
        m_unnamed = false;
        return commitUnnamed(descriptor);
    }
    if (::close(descriptor) != 0) {
        const int error = errno;
        discard();
        return failure(FailedAction::Write, error);
    }
    if (::renameat(m_folder, m_temporary.constData(), m_folder, m_name.constData()) != 0) {
        const int error = errno;
        discard();
        return failure(FailedAction::Write, error);
    }
    m_temporary.clear();
    return {};
}

Status AtomicFile::commitUnnamed(int descriptor) {
    struct Closer {
        int descriptor;
        ~Closer() {
            if (descriptor >= 0)
                ::close(descriptor);
        }
    } closer{descriptor};
    const char* const target = m_name.constData();
    const auto closeNamed = [&](const char* name) -> Status {
        closer.descriptor = -1;
        if (::close(descriptor) != 0) {
            const int error = errno;
            ::unlinkat(m_folder, name, 0);
            return failure(FailedAction::Write, error);
        }
        return {};
    };
    // Naming the descriptor itself spares the walk through /proc, the dearest step of a small file;
    // the kernel may refuse it to a user without CAP_DAC_READ_SEARCH (before Linux 6.10), then /proc
    // does it, at once for the files that follow.
    static std::atomic<bool> descriptorNamingRefused{false};
    int refusal = 0;
    if (!descriptorNamingRefused.load(std::memory_order_relaxed)) {
        if (::linkat(descriptor, "", m_folder, target, AT_EMPTY_PATH) == 0)
            return closeNamed(target);
        refusal = errno;
        if (refusal != EEXIST && refusal != EPERM && refusal != ENOENT && refusal != EINVAL &&
            refusal != EACCES)
            return failure(FailedAction::Write, refusal);
    }
    // A new file: the name is given only if nothing has it, a link included.
    char self[32];
    std::snprintf(self, sizeof self, "/proc/self/fd/%d", descriptor);
    if (::linkat(AT_FDCWD, self, m_folder, target, AT_SYMLINK_FOLLOW) == 0) {
        // The same name given through /proc: the refusal was the kernel's rule, not this file's.
        if (refusal != 0 && refusal != EEXIST)
            descriptorNamingRefused.store(true, std::memory_order_relaxed);
        return closeNamed(target);
    }
    if (errno != EEXIST)
        return failure(FailedAction::Write, errno);

    // The target exists: it is replaced as by a named temporary file, after the same checks.
    struct stat status {};
    if (fstatat(m_folder, target, &status, AT_SYMLINK_NOFOLLOW) != 0)
        return failure(FailedAction::Write, errno);
    if (S_ISLNK(status.st_mode))
        return Failure::because(FailedAction::Write, m_target,
                                QStringLiteral("it is a symbolic link, which is not followed"));
    if (S_ISDIR(status.st_mode))
        return failure(FailedAction::Write, EISDIR);
    if (!S_ISREG(status.st_mode))
        return Failure::because(FailedAction::Write, m_target, QStringLiteral("it is not a regular file"));
    // A replaced file keeps its permissions.
    static_cast<void>(fchmod(descriptor, status.st_mode & 07777));
    for (int attempt = 0; attempt < 16; ++attempt) {
        const QByteArray candidate = temporaryName();
        if (::linkat(AT_FDCWD, self, m_folder, candidate.constData(), AT_SYMLINK_FOLLOW) != 0) {
            if (errno == EEXIST)
                continue;
            return failure(FailedAction::Write, errno);
        }
        closer.descriptor = -1;
        const bool closed = ::close(descriptor) == 0;
        const int closeError = errno;
        if (!closed || ::renameat(m_folder, candidate.constData(), m_folder, target) != 0) {
            const int error = closed ? errno : closeError;
            ::unlinkat(m_folder, candidate.constData(), 0);
            return failure(FailedAction::Write, error);
        }
        return {};
    }
    return failure(FailedAction::Write, EEXIST);
}

void AtomicFile::discard() {
    // An unnamed file goes with its descriptor.
    m_unnamed = false;
    if (m_descriptor >= 0) {
        ::close(m_descriptor);
        m_descriptor = -1;
    }
    if (!m_temporary.isEmpty()) {
        ::unlinkat(m_folder, m_temporary.constData(), 0);
        m_temporary.clear();
    }
}

Status writeFile(const QString& path, QByteArrayView data, LinkPolicy links) {
    AtomicFile file(path, links);
    if (Status opened = file.open(); !opened)
        return opened;
    if (Status written = file.write(data); !written)
        return written;
    return file.commit();
}

Status copyFile(const QString& from, const QString& to, LinkPolicy links) {
    const int source = ::open(native(from).constData(), O_RDONLY | O_CLOEXEC);
    if (source < 0)
        return Failure::fromSystem(FailedAction::Read, from, errno);
    struct SourceCloser {
        int descriptor;
        ~SourceCloser() { ::close(descriptor); }
    } closer{source};
    struct stat status {};
    if (fstat(source, &status) != 0)
        return Failure::fromSystem(FailedAction::Read, from, errno);
    if (!S_ISREG(status.st_mode))
        return Failure::because(FailedAction::Read, from, QStringLiteral("it is not a regular file"));

    AtomicFile target(to, links);
    if (Status opened = target.open(); !opened)
        return opened;
    QByteArray buffer(256 * 1024, Qt::Uninitialized);
    for (;;) {
        const ssize_t got = ::read(source, buffer.data(), size_t(buffer.size()));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return Failure::fromSystem(FailedAction::Read, from, errno);
        if (got == 0)
            break;
        if (Status written = target.write(QByteArrayView(buffer.constData(), got)); !written)
            return written;
    }
    // The copy keeps the source's modification time, as the replay list shows it as the game's date.
    const timespec times[2] = {{0, UTIME_OMIT}, status.st_mtim};
    static_cast<void>(futimens(target.descriptor(), times));
    return target.commit();
}

Status moveFile(const QString& from, const QString& to) {
    const QByteArray source = native(from);
    const QByteArray target = native(to);
    if (renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0)
        return {};
    if (errno != EINVAL && errno != ENOSYS)
        return Failure::fromSystem(FailedAction::Rename, from, errno);
    // A file system without RENAME_NOREPLACE: look first, then rename.
    struct stat status {};
    if (lstat(target.constData(), &status) == 0)
        return Failure::fromSystem(FailedAction::Rename, to, EEXIST);
    if (::rename(source.constData(), target.constData()) != 0)
        return Failure::fromSystem(FailedAction::Rename, from, errno);
    return {};
}

Status makeFolder(const QString& path) {
    std::error_code error;
    const std::filesystem::path folder(native(path).toStdString());
    std::filesystem::create_directories(folder, error);
    if (!error && !std::filesystem::is_directory(folder, error))
        error = std::make_error_code(std::errc::not_a_directory);
    if (error)
        return Failure::fromSystem(FailedAction::Create, path, error.value());
    return {};
}

namespace {

// Gives the owner every right on the real folders of a tree about to be deleted: the entries of a
// read-only folder could not be removed otherwise. Links are never followed, so nothing outside the
// tree changes.
void openUpFolders(const std::filesystem::path& folder) {
    struct stat status {};
    if (lstat(folder.c_str(), &status) != 0 || !S_ISDIR(status.st_mode))
        return;
    if ((status.st_mode & S_IRWXU) != S_IRWXU && chmod(folder.c_str(), status.st_mode | S_IRWXU) != 0)
        return;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
        openUpFolders(entry.path());
}

} // namespace

Status removeTree(const QString& path) {
    const std::filesystem::path target(native(path).toStdString());
    std::error_code error;
    // remove_all removes links as links and does not descend through them.
    std::filesystem::remove_all(target, error);
    if (error == std::errc::permission_denied) {
        openUpFolders(target);
        error.clear();
        std::filesystem::remove_all(target, error);
    }
    if (error)
        return Failure::fromSystem(FailedAction::Remove, path, error.value());
    return {};
}

std::optional<FileContent> readWholeFile(const QString& path, Failure* failure, qint64 maxSize) {
    const auto fail = [&](int error, const QString& reason = QString()) -> std::optional<FileContent> {
        if (failure)
            *failure = reason.isEmpty() ? Failure::fromSystem(FailedAction::Read, path, error)
                                        : Failure::because(FailedAction::Read, path, reason);
        return std::nullopt;
    };
    // Not blocking: a fifo in the file's place must not hang the program until someone writes to it.
    const int descriptor = ::open(native(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (descriptor < 0) {
        if (errno == ENOENT)
            return FileContent{true, {}};
        return fail(errno);
    }
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{descriptor};
    struct stat status {};
    if (fstat(descriptor, &status) != 0)
        return fail(errno);
    if (S_ISDIR(status.st_mode))
        return fail(EISDIR);
    if (!S_ISREG(status.st_mode))
        return fail(0, QStringLiteral("not a regular file"));
    if (status.st_size > maxSize)
        return fail(EFBIG);
    FileContent content;
    content.bytes.resize(qsizetype(status.st_size));
    qsizetype done = 0;
    while (done < content.bytes.size()) {
        const ssize_t got =
            ::read(descriptor, content.bytes.data() + done, size_t(content.bytes.size() - done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return fail(errno);
        if (got == 0)
            break;
        done += got;
    }
    content.bytes.truncate(done);
    return content;
}

void ignoreFileSizeSignal() {
    std::signal(SIGXFSZ, SIG_IGN);
}

} // namespace marvok
