/*
 * Finds the program's data folder, seeds it from installed defaults, and handles paths and names
 * the way the games see them on Windows: backslashes as separators, names compared without case,
 * and device names and forbidden characters refused. File names that are not valid UTF-8 survive a
 * round trip by mapping each high byte to a reserved character, so decodeFileName and
 * encodeFileName work as a pair. Listing and lookup use lessIgnoringCase so results do not depend
 * on the file system's order.
 */
#include "core/paths.h"

#include "core/safe_write.h"
#include "core/text_codec.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>

namespace marvok {

namespace {

// Present in every program folder; tells a folder holding the delivered files.
const QString kDeliveredMarker = QStringLiteral("soptions.ini");

// A file tree copied as described at seedProgramFolder.
bool copyMissingEntries(const QString& from, const QString& to, QString* error) {
    if (!QDir().mkpath(to)) {
        if (error)
            *error = u"cannot create " + to;
        return false;
    }
    // Existing files in `to` are never replaced; only missing ones are copied. On several
    // failures, `error` keeps only the last message, and the recursive call comes first so it runs
    // even after a failure.
    bool complete = true;
    for (const QString& name : listFolder(from, QStringLiteral("*"), EntryKind::FilesAndFolders, true)) {
        const QString source = joinPath(from, name);
        // Matching ignores case, so a default "Data" folder merges into an existing "data" instead
        // of creating a twin beside it.
        const QString existing = findEntryIgnoringCase(to, name);
        if (QFileInfo(source).isDir()) {
            complete =
                copyMissingEntries(source, joinPath(to, existing.isEmpty() ? name : existing), error) &&
                complete;
            continue;
        }
        if (!existing.isEmpty())
            continue;
        if (Status copied = copyFile(source, joinPath(to, name)); !copied) {
            if (error)
                *error = copied.failure().describe();
            complete = false;
        }
    }
    return complete;
}

} // namespace

QString programFolder() {
    const QString home = qEnvironmentVariable("MARVOK_HOME");
    if (!home.isEmpty())
        return QDir::cleanPath(home);
    const QString executableFolder = QCoreApplication::applicationDirPath();
    if (QFileInfo::exists(joinPath(executableFolder, kDeliveredMarker)))
        return executableFolder;
    QString data = qEnvironmentVariable("XDG_DATA_HOME");
    // As the XDG rules say, a relative value is ignored.
    if (data.isEmpty() || QDir::isRelativePath(data))
        data = QDir::homePath() + u"/.local/share";
    return joinPath(QDir::cleanPath(data), QStringLiteral("marvok"));
}

QString installedDefaultsFolder() {
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + u"/../share/marvok");
}

bool seedProgramFolder(QString* error) {
    const QString defaults = installedDefaultsFolder();
    const QString folder = programFolder();
    if (!QFileInfo(defaults).isDir() || QFileInfo(folder) == QFileInfo(defaults))
        return true;
    return copyMissingEntries(defaults, folder, error);
}

QString joinPath(const QString& folder, const QString& relative) {
    QString tail = relative;
    // Example: joinPath("/data/", "\\maps\\a.map") turns the tail into "/maps/a.map", skips its
    // leading slash, trims the head to "/data" and gives "/data/maps/a.map". A root head stays
    // "/", giving "/x", not "//x".
    tail.replace(u'\\', u'/');
    if (folder.isEmpty())
        return tail;
    qsizetype skip = 0;
    while (skip < tail.size() && tail[skip] == u'/')
        ++skip;
    QString head = folder;
    while (head.size() > 1 && head.endsWith(u'/'))
        head.chop(1);
    if (head == u"/")
        return head + tail.mid(skip);
    return head + u'/' + tail.mid(skip);
}

QString withTrailingSeparator(const QString& folder) {
    if (folder.endsWith(u'/'))
        return folder;
    return folder + u'/';
}

bool lessIgnoringCase(const QString& a, const QString& b) {
    const int order = a.compare(b, Qt::CaseInsensitive);
    // Ties are broken by exact comparison, so names that differ only in case still order strictly:
    // "Map" sorts before "map". This keeps std::sort and the choice in findEntryIgnoringCase
    // deterministic.
    return order != 0 ? order < 0 : a < b;
}

bool isHiddenName(const QString& name) {
    return name.startsWith(u'.');
}

namespace {
constexpr char16_t kEscapedByte = 0xDC00; // + the byte, 0x80 to 0xFF

bool isEscapedByte(QChar c) {
    return c.unicode() >= kEscapedByte + 0x80 && c.unicode() <= kEscapedByte + 0xFF;
}
} // namespace

QString decodeFileName(QByteArrayView raw) {
    // A name that is not valid UTF-8 is mapped byte by byte, even its valid multi-byte sequences.
    // ASCII bytes stay, and bytes 0x80 to 0xFF become U+DC80 to U+DCFF, so byte 0xE9 becomes
    // U+DCE9.
    if (isValidUtf8(raw))
        return QString::fromUtf8(raw);
    QString name;
    name.reserve(raw.size());
    for (char byte : raw) {
        const auto value = static_cast<unsigned char>(byte);
        name += QChar(char16_t(value < 0x80 ? value : kEscapedByte + value));
    }
    return name;
}

QByteArray encodeFileName(const QString& name) {
    // Otherwise the loop runs one step past the end so the last run of ordinary characters is
    // flushed. Each run is written as UTF-8, and each escaped character as its original byte, e.g.
    // U+DCE9 back to 0xE9.
    if (std::none_of(name.begin(), name.end(), isEscapedByte))
        return QFile::encodeName(name);
    QByteArray raw;
    qsizetype start = 0;
    for (qsizetype at = 0; at <= name.size(); ++at) {
        if (at < name.size() && !isEscapedByte(name[at]))
            continue;
        raw += QStringView(name).sliced(start, at - start).toUtf8();
        if (at < name.size())
            raw += char(name[at].unicode() - kEscapedByte);
        start = at + 1;
    }
    return raw;
}

QString displayFileName(const QString& name) {
    if (std::none_of(name.begin(), name.end(), isEscapedByte))
        return name;
    return decodeWindows1252(encodeFileName(name));
}

bool isNameWindowsForbids(const QString& name) {
    if (name.isEmpty() || name.endsWith(u'.') || name.endsWith(u' '))
        return true;
    for (QChar c : name) {
        if (c.unicode() < 0x20 || QStringView(u"<>:\"/\\|?*").contains(c))
            return true;
    }
    // "CON", "con.txt" and "Com1.rep" all name a device.
    const QString stem = name.section(u'.', 0, 0).trimmed().toUpper();
    static const QStringList devices = {QStringLiteral("CON"), QStringLiteral("PRN"), QStringLiteral("AUX"),
                                        QStringLiteral("NUL")};
    if (devices.contains(stem))
        return true;
    return stem.size() == 4 && (stem.startsWith(u"COM") || stem.startsWith(u"LPT")) && stem[3] >= u'1' &&
           stem[3] <= u'9';
}

QStringList listFolder(const QString& folder, const QString& patterns, EntryKind kind, bool includeHidden) {
    QList<QRegularExpression> matchers;
    for (QString pattern : patterns.split(u';', Qt::SkipEmptyParts)) {
        pattern = pattern.trimmed();
        // As on Windows, "*.*" also matches names without a dot.
        if (pattern == u"*.*")
            pattern = u'*';
        matchers.append(QRegularExpression(QRegularExpression::wildcardToRegularExpression(pattern),
                                           QRegularExpression::CaseInsensitiveOption));
    }
    QDir::Filters filters = QDir::NoDotAndDotDot | QDir::Hidden | QDir::System;
    if (static_cast<int>(kind) & static_cast<int>(EntryKind::Files))
        filters |= QDir::Files;
    if (static_cast<int>(kind) & static_cast<int>(EntryKind::Folders))
        filters |= QDir::Dirs;
    QStringList names;
    for (const QString& name : QDir(folder).entryList(filters, QDir::Unsorted)) {
        if (!includeHidden && isHiddenName(name))
            continue;
        const bool matches = std::any_of(matchers.begin(), matchers.end(), [&](const QRegularExpression& m) {
            return m.match(name).hasMatch();
        });
        if (matches)
            names.append(name);
    }
    std::sort(names.begin(), names.end(), lessIgnoringCase);
    return names;
}

QString findEntryIgnoringCase(const QString& folder, const QString& name) {
    if (name.isEmpty())
        return {};
    // The exact name is tried first. Otherwise the smallest case-insensitive match by
    // lessIgnoringCase wins, so with both "Maps" and "maps" present "Maps" is returned; no match
    // gives an empty string.
    if (QFileInfo::exists(joinPath(folder, name)))
        return name;
    QString found;
    for (const QString& candidate :
         QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)) {
        if (candidate.compare(name, Qt::CaseInsensitive) == 0 &&
            (found.isEmpty() || lessIgnoringCase(candidate, found)))
            found = candidate;
    }
    return found;
}

namespace {

// Walks the parts of `relative` below `folder`; `complete` tells whether every part exists.
QString walkIgnoringCase(const QString& folder, const QString& relative, bool* complete) {
    QString normalized = relative;
    normalized.replace(u'\\', u'/');
    const bool trailing = normalized.endsWith(u'/');
    QString current = folder;
    bool exists = true;
    for (const QString& part : normalized.split(u'/', Qt::SkipEmptyParts)) {
        QString onDisk;
        // Once a part is missing, later parts are appended as written without searching. "." and
        // ".." are never searched and keep the walk complete only if the joined path exists.
        // Example: "Data\\INI\\new.ini" under a folder with data/ini but no new.ini gives
        // ".../data/ini/new.ini", incomplete.
        if (exists && part != u"." && part != u"..")
            onDisk = findEntryIgnoringCase(current, part);
        if (onDisk.isEmpty()) {
            exists = exists && (part == u"." || part == u"..") && QFileInfo::exists(joinPath(current, part));
            onDisk = part;
        }
        current = joinPath(current, onDisk);
    }
    if (complete)
        *complete = exists;
    return trailing ? withTrailingSeparator(current) : current;
}

} // namespace

QString resolvePathIgnoringCase(const QString& folder, const QString& relative) {
    return walkIgnoringCase(folder, relative, nullptr);
}

QString existingPathIgnoringCase(const QString& folder, const QString& relative) {
    bool complete = false;
    const QString path = walkIgnoringCase(folder, relative, &complete);
    return complete ? path : QString();
}

} // namespace marvok
