#include "install/zip_archive.h"

#include "core/paths.h"
#include "core/safe_write.h"
#include "core/text_codec.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMessageAuthenticationCode>
#include <QStorageInfo>
#include <QStringList>
#include <algorithm>
#include <limits>
#include <memory>
#include <sys/stat.h>
#include <vector>
#include <zip.h>

namespace marvok {

namespace {

constexpr qint64 ChunkSize = 64 * 1024;
// A user may mistype a few times; past that the entry is passed over rather than asking forever.
constexpr int PasswordQuestionsPerEntry = 3;

struct ArchiveCloser {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
using Archive = std::unique_ptr<zip_t, ArchiveCloser>;

struct EntryCloser {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};
using EntryFile = std::unique_ptr<zip_file_t, EntryCloser>;

QString errorText(zip_error_t* error) {
    return QString::fromUtf8(zip_error_strerror(error));
}

bool isSymbolicLink(zip_t* archive, zip_uint64_t index) {
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(archive, index, 0, &system, &attributes) != 0)
        return false;
    return system == ZIP_OPSYS_UNIX && ((attributes >> 16) & S_IFMT) == S_IFLNK;
}

// The password as the archive's maker most likely typed it: the 8-bit code page first, as the games'
// Windows tools do, then UTF-8, which newer tools use for AES.
QList<QByteArray> passwordEncodings(const QString& password) {
    QList<QByteArray> encodings;
    if (const std::optional<QByteArray> windows = encodeWindows1252(password))
        encodings.append(*windows);
    const QByteArray utf8 = password.toUtf8();
    if (!encodings.contains(utf8))
        encodings.append(utf8);
    return encodings;
}

bool isDriveLetterName(const QString& name) {
    return name.size() >= 2 && name[1] == u':' && name[0].isLetter() && name[0].unicode() < 128;
}

// The place of entry `entryName` relative to the target: "\" and "/" both separate, "." and empty
// parts go, ".." steps back. Nothing when the name is absolute, starts with a drive letter, climbs
// above the target, or leaves no name; with `keepFolders` false only the last part is kept.
std::optional<QString> safeRelativeEntryPath(const QString& entryName, bool keepFolders) {
    QString name = entryName;
    name.replace(u'\\', u'/');
    if (name.startsWith(u'/') || isDriveLetterName(name))
        return std::nullopt;
    QStringList parts;
    for (const QString& part : name.split(u'/', Qt::SkipEmptyParts)) {
        if (part == u".")
            continue;
        if (part == u"..") {
            if (parts.isEmpty())
                return std::nullopt;
            parts.removeLast();
            continue;
        }
        parts.append(part);
    }
    if (parts.isEmpty())
        return std::nullopt;
    return keepFolders ? parts.join(u'/') : parts.last();
}

quint64 little(const uchar* at, int bytes) {
    quint64 value = 0;
    for (int i = bytes - 1; i >= 0; --i)
        value = (value << 8) | at[i];
    return value;
}

QByteArray readAt(QFile& file, quint64 offset, qint64 length) {
    if (offset > quint64(std::numeric_limits<qint64>::max()) || !file.seek(qint64(offset)))
        return {};
    return file.read(length);
}

// The stretch of the archive each entry takes: its local header and its compressed data.
struct EntrySpan {
    quint64 start = 0;
    quint64 end = 0;
    int ae2Strength = 0; // WinZip AES key strength (1 to 3) of an AE-2 entry, else 0
};

// The spans of the entries as the central directory places them; nothing when the directory cannot
// be read (libzip then refuses the archive itself).
std::optional<std::vector<EntrySpan>> entrySpans(QFile& file) {
    const qint64 size = file.size();
    const qint64 tailLength = std::min<qint64>(size, 22 + 0xFFFF);
    const QByteArray tail = readAt(file, quint64(size - tailLength), tailLength);
    const qsizetype end = tail.lastIndexOf(QByteArrayLiteral("PK\x05\x06"));
    if (end < 0 || tail.size() - end < 22)
        return std::nullopt;
    const auto* record = reinterpret_cast<const uchar*>(tail.constData() + end);
    quint64 entries = little(record + 10, 2);
    quint64 directorySize = little(record + 12, 4);
    quint64 directoryOffset = little(record + 16, 4);
    if (entries == 0xFFFF || directorySize == 0xFFFFFFFF || directoryOffset == 0xFFFFFFFF) {
        const qint64 locatorAt = size - tailLength + end - 20;
        const QByteArray locator = locatorAt >= 0 ? readAt(file, quint64(locatorAt), 20) : QByteArray();
        if (locator.size() != 20 || !locator.startsWith(QByteArrayLiteral("PK\x06\x07")))
            return std::nullopt;
        const QByteArray zip64 =
            readAt(file, little(reinterpret_cast<const uchar*>(locator.constData()) + 8, 8), 56);
        if (zip64.size() != 56 || !zip64.startsWith(QByteArrayLiteral("PK\x06\x06")))
            return std::nullopt;
        const auto* big = reinterpret_cast<const uchar*>(zip64.constData());
        entries = little(big + 32, 8);
        directorySize = little(big + 40, 8);
        directoryOffset = little(big + 48, 8);
    }
    if (directorySize > quint64(size) || directoryOffset > quint64(size) - directorySize)
        return std::nullopt;
    const QByteArray directory = readAt(file, directoryOffset, qint64(directorySize));
    if (quint64(directory.size()) != directorySize)
        return std::nullopt;

    std::vector<EntrySpan> spans;
    const auto* bytes = reinterpret_cast<const uchar*>(directory.constData());
    qsizetype at = 0;
    for (quint64 entry = 0; entry < entries; ++entry) {
        if (directory.size() - at < 46 || little(bytes + at, 4) != 0x02014b50)
            return std::nullopt;
        const uchar* header = bytes + at;
        quint64 compressed = little(header + 20, 4);
        quint64 uncompressed = little(header + 24, 4);
        quint64 offset = little(header + 42, 4);
        const qsizetype nameLength = qsizetype(little(header + 28, 2));
        const qsizetype extraLength = qsizetype(little(header + 30, 2));
        const qsizetype commentLength = qsizetype(little(header + 32, 2));
        const qsizetype next = at + 46 + nameLength + extraLength + commentLength;
        if (next > directory.size())
            return std::nullopt;
        int aes = 0;
        // The ZIP64 field holds, in this order, the values the header could not.
        for (qsizetype field = at + 46 + nameLength; field + 4 <= at + 46 + nameLength + extraLength;) {
            const quint64 id = little(bytes + field, 2);
            const qsizetype length = qsizetype(little(bytes + field + 2, 2));
            if (id == 0x9901 && length >= 7 && field + 11 <= directory.size() &&
                little(bytes + field + 4, 2) == 2) {
                const int strength = bytes[field + 8];
                aes = strength >= 1 && strength <= 3 ? strength : 0;
            }
            if (id == 0x0001) {
                qsizetype value = field + 4;
                const qsizetype valuesEnd = std::min(field + 4 + length, directory.size());
                for (quint64* wanted : {&uncompressed, &compressed, &offset}) {
                    if (*wanted != 0xFFFFFFFF)
                        continue;
                    if (value + 8 > valuesEnd)
                        break;
                    *wanted = little(bytes + value, 8);
                    value += 8;
                }
            }
            field += 4 + length;
        }
        const QByteArray local = readAt(file, offset, 30);
        if (local.size() != 30 || !local.startsWith(QByteArrayLiteral("PK\x03\x04")))
            return std::nullopt;
        const auto* localBytes = reinterpret_cast<const uchar*>(local.constData());
        const quint64 dataStart = offset + 30 + little(localBytes + 26, 2) + little(localBytes + 28, 2);
        if (compressed > quint64(size))
            return std::nullopt;
        spans.push_back({offset, dataStart + compressed, aes});
        at = next;
    }
    return spans;
}

bool spansOverlap(std::vector<EntrySpan> spans) {
    std::sort(spans.begin(), spans.end(),
              [](const EntrySpan& a, const EntrySpan& b) { return a.start < b.start; });
    for (std::size_t i = 1; i < spans.size(); ++i) {
        if (spans[i - 1].end > spans[i].start)
            return true;
    }
    return false;
}

QByteArray pbkdf2Sha1(const QByteArray& password, const QByteArray& salt, int iterations, int length) {
    QByteArray derived;
    for (quint32 block = 1; derived.size() < length; ++block) {
        QByteArray counter(4, Qt::Uninitialized);
        for (int i = 0; i < 4; ++i)
            counter[i] = char((block >> (8 * (3 - i))) & 0xFF);
        QByteArray u = QMessageAuthenticationCode::hash(salt + counter, password, QCryptographicHash::Sha1);
        QByteArray t = u;
        for (int i = 1; i < iterations; ++i) {
            u = QMessageAuthenticationCode::hash(u, password, QCryptographicHash::Sha1);
            for (qsizetype j = 0; j < t.size(); ++j)
                t[j] = char(t[j] ^ u[j]);
        }
        derived += t;
    }
    return derived.left(length);
}

// Whether the authentication code of AE-2 entry `index` matches its data under `password`.
bool ae2Authentic(zip_t* archive, zip_uint64_t index, int strength, const QByteArray& password) {
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(archive, index, 0, &stat) != 0 || !(stat.valid & ZIP_STAT_COMP_SIZE))
        return false;
    const int keyLength = 8 + 8 * strength;
    const int saltLength = 4 + 4 * strength;
    constexpr int verifierLength = 2;
    constexpr int codeLength = 10;
    if (stat.comp_size < zip_uint64_t(saltLength + verifierLength + codeLength))
        return false;
    EntryFile raw(zip_fopen_index(archive, index, ZIP_FL_COMPRESSED | ZIP_FL_ENCRYPTED));
    if (!raw)
        return false;
    QByteArray buffer(ChunkSize, Qt::Uninitialized);
    const auto readExactly = [&](qint64 wanted) {
        QByteArray out;
        while (out.size() < wanted) {
            const zip_int64_t read = zip_fread(
                raw.get(), buffer.data(), zip_uint64_t(std::min<qint64>(wanted - out.size(), ChunkSize)));
            if (read <= 0)
                return QByteArray();
            out.append(buffer.constData(), read);
        }
        return out;
    };
    const QByteArray head = readExactly(saltLength + verifierLength);
    if (head.size() != saltLength + verifierLength)
        return false;
    const QByteArray keys = pbkdf2Sha1(password, head.left(saltLength), 1000, 2 * keyLength + verifierLength);
    if (keys.right(verifierLength) != head.right(verifierLength))
        return false;
    QMessageAuthenticationCode code(QCryptographicHash::Sha1, keys.mid(keyLength, keyLength));
    quint64 left = stat.comp_size - zip_uint64_t(saltLength + verifierLength + codeLength);
    while (left > 0) {
        const zip_int64_t read = zip_fread(raw.get(), buffer.data(), std::min<quint64>(left, ChunkSize));
        if (read <= 0)
            return false;
        code.addData(buffer.constData(), read);
        left -= quint64(read);
    }
    const QByteArray stored = readExactly(codeLength);
    return stored.size() == codeLength && code.result().left(codeLength) == stored;
}

// The names in the folders of the target, by their case-folded spelling, each folder listed once: a
// look-up per entry would list a folder of n files n times.
class FolderNames {
public:
    // The spelling of `name` in `folder` as findEntryIgnoringCase gives it, else `name` itself, which
    // is the folder's spelling of it from then on.
    QString spelling(const QString& folder, const QString& name) {
        auto listed = m_names.find(folder);
        if (listed == m_names.end()) {
            QHash<QString, QString> names;
            for (const QString& entry : QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot |
                                                               QDir::Hidden | QDir::System)) {
                QString& kept = names[entry.toCaseFolded()];
                if (kept.isEmpty() || lessIgnoringCase(entry, kept))
                    kept = entry;
            }
            listed = m_names.insert(folder, std::move(names));
        }
        if (QFileInfo::exists(joinPath(folder, name)))
            return name;
        QString& kept = (*listed)[name.toCaseFolded()];
        if (kept.isEmpty())
            kept = name;
        return kept;
    }

private:
    QHash<QString, QHash<QString, QString>> m_names;
};

// The path below `root` for `relative`, using the spelling of existing parts that differ only in
// case; nothing when an existing part is a link, which could lead outside the root.
std::optional<QString> placeBelow(const QString& root, const QString& relative, FolderNames& names) {
    QString current = root;
    for (const QString& part : relative.split(u'/')) {
        current = joinPath(current, names.spelling(current, part));
        if (QFileInfo(current).isSymLink())
            return std::nullopt;
    }
    return current;
}

class Extraction {
public:
    Extraction(zip_t* archive, const ccZip::PasswordQuestion& question, QList<ZipSkippedEntry>& skipped,
               std::vector<int> ae2Strengths)
        : m_archive(archive)
        , m_ae2Strengths(std::move(ae2Strengths))
        , m_question(question)
        , m_skipped(skipped)
        , m_buffer(ChunkSize, Qt::Uninitialized) {}

    void extract(zip_uint64_t index, const QString& name, const QString& root, bool keepFolders);

private:
    enum class Outcome { Written, PasswordRejected, Skipped };

    void extractEncrypted(zip_uint64_t index, const QString& name, const zip_stat_t& stat,
                          const QString& path);
    Outcome attempt(zip_uint64_t index, const QString& name, const zip_stat_t& stat, const QString& path,
                    const QByteArray* password);
    void skip(const QString& name, ZipSkipReason reason, const QString& detail) {
        m_skipped.append({name, reason, detail});
    }

    zip_t* m_archive;
    // By entry index, from the central directory: libzip keeps the AES field to itself.
    std::vector<int> m_ae2Strengths;
    const ccZip::PasswordQuestion& m_question;
    QList<ZipSkippedEntry>& m_skipped;
    QByteArray m_buffer;
    // The last password that extracted an entry is tried first on the next one, so an archive under
    // one password asks once.
    QByteArray m_lastGoodPassword;
    FolderNames m_folderNames;
};

void Extraction::extract(zip_uint64_t index, const QString& name, const QString& root, bool keepFolders) {
    QString normalized = name;
    normalized.replace(u'\\', u'/');
    const bool isFolder = normalized.endsWith(u'/');
    const std::optional<QString> relative = safeRelativeEntryPath(name, keepFolders);
    if (!relative) {
        skip(name, ZipSkipReason::UnsafeName, QStringLiteral("the name leads outside the target folder"));
        return;
    }
    if (isFolder && !keepFolders)
        return;
    if (isSymbolicLink(m_archive, index)) {
        skip(name, ZipSkipReason::SymbolicLink, QStringLiteral("symbolic links are not created"));
        return;
    }
    const std::optional<QString> path = placeBelow(root, *relative, m_folderNames);
    if (!path) {
        skip(name, ZipSkipReason::ThroughLink, QStringLiteral("its place in the target is a link"));
        return;
    }
    if (isFolder) {
        if (Status made = makeFolder(*path); !made)
            skip(name, ZipSkipReason::WriteFailed, made.failure().describe());
        return;
    }

    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(m_archive, index, 0, &stat) != 0) {
        skip(name, ZipSkipReason::Damaged, errorText(zip_get_error(m_archive)));
        return;
    }
    if ((stat.valid & ZIP_STAT_ENCRYPTION_METHOD) && stat.encryption_method != ZIP_EM_NONE)
        extractEncrypted(index, name, stat, *path);
    else
        attempt(index, name, stat, *path, nullptr);
}

void Extraction::extractEncrypted(zip_uint64_t index, const QString& name, const zip_stat_t& stat,
                                  const QString& path) {
    if (!m_lastGoodPassword.isEmpty()) {
        const Outcome outcome = attempt(index, name, stat, path, &m_lastGoodPassword);
        if (outcome != Outcome::PasswordRejected)
            return;
    }
    bool answered = false;
    for (int question = 0; question < PasswordQuestionsPerEntry; ++question) {
        const std::optional<QString> answer = m_question ? m_question(ccZip::PasswordPrompt()) : std::nullopt;
        if (!answer || answer->isEmpty()) {
            skip(name, answered ? ZipSkipReason::WrongPassword : ZipSkipReason::NoPassword,
                 QStringLiteral("no password was given"));
            return;
        }
        answered = true;
        for (const QByteArray& password : passwordEncodings(*answer)) {
            const Outcome outcome = attempt(index, name, stat, path, &password);
            if (outcome == Outcome::Written)
                m_lastGoodPassword = password;
            if (outcome != Outcome::PasswordRejected)
                return;
        }
    }
    skip(name, ZipSkipReason::WrongPassword, QStringLiteral("no password given extracted it"));
}

// One try at writing the entry to `path`. With a password, damage found while reading counts as a
// rejected password: the archive's check of a password is one or two bytes, so a wrong password can
// pass it and only show as garbage later.
Extraction::Outcome Extraction::attempt(zip_uint64_t index, const QString& name, const zip_stat_t& stat,
                                        const QString& path, const QByteArray* password) {
    EntryFile entry(password ? zip_fopen_index_encrypted(m_archive, index, 0, password->constData())
                             : zip_fopen_index(m_archive, index, 0));
    if (!entry) {
        zip_error_t* error = zip_get_error(m_archive);
        const int code = zip_error_code_zip(error);
        const bool rejected = password && (code == ZIP_ER_WRONGPASSWD || code == ZIP_ER_NOPASSWD);
        if (!rejected)
            skip(name, ZipSkipReason::Damaged, errorText(error));
        zip_error_clear(m_archive);
        return rejected ? Outcome::PasswordRejected : Outcome::Skipped;
    }
    auto damaged = [&](AtomicFile& file, const QString& detail) {
        file.discard();
        if (password)
            return Outcome::PasswordRejected;
        skip(name, ZipSkipReason::Damaged, detail);
        return Outcome::Skipped;
    };

    if (Status made = makeFolder(QFileInfo(path).path()); !made) {
        skip(name, ZipSkipReason::WriteFailed, made.failure().describe());
        return Outcome::Skipped;
    }
    AtomicFile file(path);
    if (Status opened = file.open(); !opened) {
        skip(name, ZipSkipReason::WriteFailed, opened.failure().reason);
        return Outcome::Skipped;
    }
    const bool sizeKnown = stat.valid & ZIP_STAT_SIZE;
    zip_uint64_t total = 0;
    for (;;) {
        const zip_int64_t read =
            zip_fread(entry.get(), m_buffer.data(), static_cast<zip_uint64_t>(m_buffer.size()));
        if (read < 0) {
            // An AE-2 entry carries CRC 0, which libzip takes for a mismatch once all data is read;
            // the entry's authentication code decides then.
            const bool crcOnly = zip_error_code_zip(zip_file_get_error(entry.get())) == ZIP_ER_CRC;
            const int strength =
                password && crcOnly && index < m_ae2Strengths.size() ? m_ae2Strengths[index] : 0;
            if (strength != 0 && (!sizeKnown || total == stat.size)) {
                if (ae2Authentic(m_archive, index, strength, *password))
                    break;
                file.discard();
                return Outcome::PasswordRejected;
            }
            return damaged(file, errorText(zip_file_get_error(entry.get())));
        }
        if (read == 0)
            break;
        total += static_cast<zip_uint64_t>(read);
        // More data than the entry claims is damage (or a bomb); stop before it fills the disk.
        if (sizeKnown && total > stat.size)
            return damaged(file, QStringLiteral("more data than the entry's size"));
        if (Status written = file.write(QByteArrayView(m_buffer.constData(), read)); !written) {
            skip(name, ZipSkipReason::WriteFailed, written.failure().reason);
            return Outcome::Skipped;
        }
    }
    if (sizeKnown && total < stat.size)
        return damaged(file, QStringLiteral("less data than the entry's size"));
    if (Status committed = file.commit(); !committed) {
        skip(name, ZipSkipReason::WriteFailed, committed.failure().reason);
        return Outcome::Skipped;
    }
    // The file keeps the date the archive gives it, as unzip tools do: the replay list shows it.
    if (stat.valid & ZIP_STAT_MTIME) {
        QFile written(path);
        if (written.open(QIODevice::ReadOnly))
            written.setFileTime(QDateTime::fromSecsSinceEpoch(stat.mtime), QFileDevice::FileModificationTime);
    }
    return Outcome::Written;
}

} // namespace

void ccZip::Init(const QString& iName) {
    m_name = iName;
    m_skipped.clear();
    m_lastError.clear();
    m_refusal = ZipRefusal::None;
}

// What the archive would unpack to is measured before anything is written: entries that share data,
// a total beyond the free space less the margin, or a ratio no real pack reaches refuse it whole.
ZipRefusal ccZip::checkBounds(zip_t* archive, const QString& wanted, const QString& target,
                              std::vector<int>& ae2Strengths) const {
    // Unbuffered: one small read per entry header, where a buffer would read far more each time.
    QFile file(m_name);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return ZipRefusal::None; // libzip opened it; a second look that fails leaves the per-entry bounds
    if (const auto spans = entrySpans(file)) {
        if (spansOverlap(*spans))
            return ZipRefusal::OverlappingEntries;
        for (const EntrySpan& span : *spans)
            ae2Strengths.push_back(span.ae2Strength);
    }
    quint64 total = 0;
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(archive, zip_uint64_t(i), 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE))
            continue;
        if (!wanted.isEmpty() &&
            (!(stat.valid & ZIP_STAT_NAME) || QString::fromUtf8(stat.name).replace(u'\\', u'/') != wanted))
            continue;
        total = stat.size > std::numeric_limits<quint64>::max() - total ? std::numeric_limits<quint64>::max()
                                                                        : total + stat.size;
    }
    const quint64 archiveSize = quint64(std::max<qint64>(file.size(), 1));
    if (total > m_limits.ratioFloor && total / archiveSize >= m_limits.maxRatio)
        return ZipRefusal::RatioTooHigh;
    const QStorageInfo disk(target);
    if (disk.isValid()) {
        const quint64 available = quint64(std::max<qint64>(disk.bytesAvailable(), 0));
        if (available < m_limits.spaceMargin || total > available - m_limits.spaceMargin)
            return ZipRefusal::NotEnoughSpace;
    }
    return ZipRefusal::None;
}

qint32 ccZip::Decompress(const QString& sTargetRoot, const QString& iName, int iHonorDirectories) {
    m_skipped.clear();
    m_lastError.clear();
    m_refusal = ZipRefusal::None;
    if (sTargetRoot.isEmpty())
        return ZipStatus::NoTarget;
    if (Status made = makeFolder(sTargetRoot); !made) {
        m_lastError = made.failure().describe();
        return ZipStatus::TargetUnusable;
    }
    // libzip takes an empty file for a new, empty archive; here it is simply not an archive.
    if (const QFileInfo archiveFile(m_name); archiveFile.isFile() && archiveFile.size() == 0) {
        m_lastError = QStringLiteral("not a ZIP archive: ") + m_name;
        return ZipStatus::ArchiveUnreadable;
    }
    int openError = 0;
    Archive archive(zip_open(QFile::encodeName(m_name).constData(), ZIP_RDONLY, &openError));
    if (!archive) {
        zip_error_t error;
        zip_error_init_with_code(&error, openError);
        m_lastError = errorText(&error) + QStringLiteral(": ") + m_name;
        zip_error_fini(&error);
        return ZipStatus::ArchiveUnreadable;
    }

    QString wanted = iName;
    wanted.replace(u'\\', u'/');
    std::vector<int> ae2Strengths;
    if (const ZipRefusal refusal = checkBounds(archive.get(), wanted, sTargetRoot, ae2Strengths);
        refusal != ZipRefusal::None) {
        m_refusal = refusal;
        return ZipStatus::Refused;
    }
    const bool keepFolders = iHonorDirectories != 0;
    Extraction extraction(archive.get(), m_passwordQuestion, m_skipped, std::move(ae2Strengths));
    bool found = false;
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const auto index = static_cast<zip_uint64_t>(i);
        const char* rawName = zip_get_name(archive.get(), index, ZIP_FL_ENC_GUESS);
        if (!rawName) {
            m_skipped.append({QStringLiteral("#%1").arg(i), ZipSkipReason::Damaged,
                              errorText(zip_get_error(archive.get()))});
            continue;
        }
        const QString name = QString::fromUtf8(rawName);
        if (!wanted.isEmpty() && QString(name).replace(u'\\', u'/') != wanted)
            continue;
        found = true;
        extraction.extract(index, name, sTargetRoot, keepFolders);
    }
    if (!wanted.isEmpty() && !found)
        return ZipStatus::NoEntryNamed;
    return m_skipped.isEmpty() ? ZipStatus::Ok : ZipStatus::EntriesSkipped;
}

} // namespace marvok
