/*
 * Reads, rewrites and writes the per-game ShellMap catalogue INI files, and handles the game
 * folders their entries live in. CatalogueFile::read decodes a file once (UTF-8 when valid, else
 * Windows-1252 for the whole file), keeps every line's bytes, and fills a case-folded section and
 * key table in which first occurrences win. value, count, listedCount and entry answer from that
 * table, while readCatalogueCount and readCatalogueEntry read the file again on each call.
 * withoutEntry replays the kept lines to drop one entry and renumber the ones after it, whereas
 * writeCatalogue builds a fresh file from a list. The folder helpers resolve names without regard
 * to case, find the active entry through its marker, and rename or check folders.
 */
#include "shellmaps/shellmap_catalogue.h"

#include "core/ini_runtime.h"
#include "core/paths.h"
#include "core/safe_write.h"
#include "core/text_codec.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace marvok {
namespace {

const QString kGlobal = QStringLiteral("Global");
const QString kCount = QStringLiteral("Count");

// Any GameKind not handled here reaches Q_UNREACHABLE, so each new game needs a case of its own.
QString catalogueBaseName(GameKind game) {
    switch (game) {
    case Generals:
        return QStringLiteral("GenShellMaps");
    case ZeroHour:
        return QStringLiteral("HHShellMaps");
    case BattleForMiddleEarth:
        return QStringLiteral("BFMEShellMaps");
    }
    Q_UNREACHABLE();
}

} // namespace

QString catalogueFileName(GameKind game) {
    return catalogueBaseName(game) + u".ini";
}

QString cataloguePath(GameKind game) {
    return joinPath(programFolder(), catalogueFileName(game));
}

QString setAsideCataloguePath(GameKind game) {
    return joinPath(programFolder(), catalogueBaseName(game) + u"SAV.ini");
}

// A function-local static: every caller shares the same string through the returned reference, and
// it starts empty.
QString& currentCatalogue() {
    static QString path;
    return path;
}

// " 12 " gives 12. "12a", "" and numbers beyond int range give nothing. QString::toInt accepts a
// sign, so "-3" gives -3.
std::optional<int> readWholeNumber(const QString& text) {
    bool ok = false;
    const int value = text.trimmed().toInt(&ok, 10);
    if (!ok)
        return std::nullopt;
    return value;
}

std::optional<int> readCatalogueCount(const QString& catalogue) {
    return CatalogueFile::read(catalogue).count();
}

// A missing or non-numeric Count gives 0, "-5" gives 0, "7" gives 7.
int catalogueCount(const QString& catalogue) {
    return std::max(0, readCatalogueCount(catalogue).value_or(0));
}

QString entrySection(int index) {
    return u"ShellMap" + QString::number(index);
}

CatalogueEntry readCatalogueEntry(const QString& catalogue, int index) {
    return CatalogueFile::read(catalogue).entry(index);
}

// "shellmap12" gives 12, and "ShellMap0" gives 0. "ShellMap" is refused because no digits follow,
// and "ShellMap012" because of the leading zero. The nine-digit cap keeps toInt from overflowing
// before the MaxCatalogueEntries check.
std::optional<int> entrySectionIndex(const QString& section) {
    static const QString prefix = QStringLiteral("ShellMap");
    if (!section.startsWith(prefix, Qt::CaseInsensitive))
        return std::nullopt;
    const QString digits = section.mid(prefix.size());
    if (digits.isEmpty() || digits.size() > 9 || (digits.size() > 1 && digits.startsWith(u'0')))
        return std::nullopt;
    for (const QChar c : digits) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
    }
    const int index = digits.toInt();
    if (index >= MaxCatalogueEntries)
        return std::nullopt;
    return index;
}

namespace {

// valueStart lets a rewrite keep everything before the value exactly as it stood.
struct KeyValue {
    QString key;
    QString value;
    qsizetype valueStart = 0; // in the untrimmed line
};

// The key ends at the first '='; a line with nothing before it is not a key line. For "  Count =
// 3", equals is 8 and the blanks are skipped, so valueStart is 11 and the value is "3".
std::optional<KeyValue> keyValueOfLine(const QString& line) {
    const QString t = line.trimmed();
    if (t.isEmpty() || t.startsWith(u';') || t.startsWith(u'['))
        return std::nullopt;
    const qsizetype equals = line.indexOf(u'=');
    if (equals < 0 || line.left(equals).trimmed().isEmpty())
        return std::nullopt;
    qsizetype start = equals + 1;
    while (start < line.size() && line[start].isSpace())
        ++start;
    return KeyValue{line.left(equals).trimmed(), line.mid(equals + 1).trimmed(), start};
}

} // namespace

// A path with nothing at it, not even a dangling link, stays Absent with no lines. Anything that
// is not a regular file, will not open or fails mid-read is Unreadable.
CatalogueFile CatalogueFile::read(const QString& path) {
    CatalogueFile file;
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return file;
    QFile source(path);
    if (!info.isFile() || !source.open(QIODevice::ReadOnly)) {
        file.m_state = State::Unreadable;
        return file;
    }
    const QByteArray bytes = source.readAll();
    if (source.error() != QFileDevice::NoError) {
        file.m_state = State::Unreadable;
        return file;
    }
    file.m_state = State::Read;
    file.m_windows1252 = !isValidUtf8(bytes);
    file.m_lines = splitLines(bytes);

    // Only the first section of a name counts, and in it the first of each key.
    QHash<QString, QString>* current = nullptr;
    for (const Line& line : file.m_lines) {
        const QString text = file.decode(line.bytes);
        if (const auto section = iniSectionOfLine(text)) {
            const QString folded = section->toCaseFolded();
            // A repeated section header sets current to null, so its keys are skipped and the
            // first section wins. m_highestEntry still counts every entry header, repeated or not.
            current = file.m_values.contains(folded) ? nullptr : &file.m_values[folded];
            if (const auto index = entrySectionIndex(*section))
                file.m_highestEntry = std::max(file.m_highestEntry, *index);
            continue;
        }
        if (!current)
            continue;
        if (const auto entry = keyValueOfLine(text)) {
            const QString key = entry->key.toCaseFolded();
            if (!current->contains(key))
                current->insert(key, entry->value);
        }
    }
    return file;
}

QString CatalogueFile::decode(const QByteArray& bytes) const {
    return m_windows1252 ? decodeWindows1252(bytes) : QString::fromUtf8(bytes);
}

QByteArray CatalogueFile::encode(const QString& text) const {
    if (m_windows1252) {
        if (const auto narrow = encodeWindows1252(text))
            return *narrow;
    }
    return text.toUtf8();
}

QString CatalogueFile::value(const QString& section, const QString& key) const {
    const auto found = m_values.constFind(section.toCaseFolded());
    if (found == m_values.constEnd())
        return {};
    // A missing section or key gives an empty string. The cut to MaxValueLength matches what the
    // INI reader would return.
    return found->value(key.toCaseFolded()).left(INIRuntime::MaxValueLength);
}

std::optional<int> CatalogueFile::count() const {
    return readWholeNumber(value(kGlobal, kCount));
}

// Count=3 gives 3. Count=-2 or Count=20000 with sections ShellMap0 to ShellMap4 gives 5. Count=abc
// gives 0, and so does a bad Count when no entry section exists, since m_highestEntry is then -1.
int CatalogueFile::listedCount() const {
    const std::optional<int> written = count();
    if (!written)
        return 0;
    if (*written >= 0 && *written <= MaxCatalogueEntries)
        return *written;
    return m_highestEntry + 1;
}

// Missing keys leave their fields empty; the brace order follows CatalogueEntry's members.
CatalogueEntry CatalogueFile::entry(int index) const {
    const QString section = entrySection(index);
    const auto read = [&](const char* key) { return value(section, QLatin1String(key)); };
    return {read("Date"), read("ScreenShot"), read("Name"), read("Description"), read("URL")};
}

// section holds the entry number of the section being walked, or nothing. inGlobal is true only in
// the first [Global], so only its first Count is rewritten. dropping skips the removed section's
// header and every line up to the next header. With removed=1 and count=3, [ShellMap1] vanishes,
// [ShellMap2] becomes [ShellMap1] and Count becomes 2, while a stray [ShellMap3] is left as it is.
QByteArray CatalogueFile::withoutEntry(int removed, int count,
                                       const std::function<QString(int)>& folderOf) const {
    // Only section numbers and the digits of a folder name change, so every line keeps its encoding.
    QByteArray out;
    std::optional<int> section; // N of the entry section being walked
    bool inGlobal = false;
    bool globalSeen = false;
    bool countDone = false;
    bool dropping = false;
    for (const Line& line : m_lines) {
        const QString text = decode(line.bytes);
        if (const auto name = iniSectionOfLine(text)) {
            section = entrySectionIndex(*name);
            inGlobal = name->compare(kGlobal, Qt::CaseInsensitive) == 0 && !globalSeen;
            globalSeen = globalSeen || inGlobal;
            dropping = section == removed;
            if (dropping)
                continue;
            if (section && *section > removed && *section < count) {
                out += encode(u'[' + entrySection(*section - 1) + u']') + line.end;
                continue;
            }
            out += line.bytes + line.end;
            continue;
        }
        if (dropping)
            continue;
        const auto entry = keyValueOfLine(text);
        if (entry && inGlobal && !countDone && entry->key.compare(kCount, Qt::CaseInsensitive) == 0) {
            countDone = true;
            // Everything from valueStart on, including any trailing text, is replaced by count-1;
            // the text before it is kept.
            out += encode(text.left(entry->valueStart) + QString::number(count - 1)) + line.end;
            continue;
        }
        if (entry && section && *section > removed && *section < count &&
            entry->key.compare(QStringLiteral("ScreenShot"), Qt::CaseInsensitive) == 0) {
            // A path written on Windows separates with backslashes.
            const QString oldFolder = folderOf(*section);
            QString value = entry->value;
            value.replace(u'\\', u'/');
            if (!oldFolder.isEmpty() && value.size() > oldFolder.size() &&
                value.startsWith(oldFolder, Qt::CaseInsensitive) && value[oldFolder.size()] == u'/') {
                const qsizetype digits = QString::number(*section).size();
                const QString renumbered = text.left(entry->valueStart + oldFolder.size() - digits) +
                                           QString::number(*section - 1) +
                                           text.mid(entry->valueStart + oldFolder.size());
                out += encode(renumbered) + line.end;
                continue;
            }
        }
        out += line.bytes + line.end;
    }
    return out;
}

// Lines always end in CRLF, and sections are numbered by their place in the list. Line breaks
// inside a value become spaces so that the value stays on one line.
bool writeCatalogue(const QString& path, const QList<CatalogueEntry>& entries, QString* error) {
    QString text = u'[' + kGlobal + u"]\r\n" + kCount + u'=' + QString::number(entries.size()) + u"\r\n";
    for (qsizetype index = 0; index < entries.size(); ++index) {
        const CatalogueEntry& entry = entries[index];
        text += u'[' + entrySection(int(index)) + u"]\r\n";
        const auto line = [&text](const char* key, QString value) {
            // One value is one line of the file.
            value.replace(u'\r', u' ').replace(u'\n', u' ');
            text += QLatin1String(key) + u'=' + value + u"\r\n";
        };
        line("Date", entry.date);
        line("ScreenShot", entry.screenShot);
        line("Name", entry.name);
        line("Description", entry.description);
        line("URL", entry.url);
    }
    // Windows-1252 bytes that happen to be valid UTF-8 ("Ã©") would be read back as UTF-8 ("é").
    const auto narrow = encodeWindows1252(text);
    // Windows-1252 is used only when every character encodes and the bytes decode back to the same
    // text; otherwise the file is UTF-8.
    const bool narrowReadsBack = narrow && decodeUtf8OrWindows1252(*narrow) == text;
    const Status written = writeFile(path, narrowReadsBack ? *narrow : text.toUtf8());
    // On success `error` is left untouched.
    if (!written && error)
        *error = written.failure().describe();
    return written.ok();
}

QString entryFolderName(int index) {
    return u"Maps/ZephShellMap" + QString::number(index);
}

QString activeFolderName(GameKind game) {
    return game == ZeroHour ? QStringLiteral("Maps/ShellMapMD") : QStringLiteral("Maps/ShellMap1");
}

QString gameFolderPath(const QString& installFolder, const QString& relative) {
    return resolvePathIgnoringCase(installFolder, relative);
}

bool pathTaken(const QString& path) {
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

QString markerPath(const QString& folder) {
    const QString found = findEntryIgnoringCase(folder, MarkerFileName);
    return joinPath(folder, found.isEmpty() ? MarkerFileName : found);
}

// Nothing when the active folder is missing, is a link, or its marker lacks ZephInstalled=1. An
// Index such as "abc" gives 0.
std::optional<int> activeEntryIndex(const QString& installFolder, GameKind game) {
    const QString active = gameFolderPath(installFolder, activeFolderName(game));
    const QFileInfo info(active);
    if (!info.isDir() || info.isSymLink())
        return std::nullopt;
    const INIRuntime ini;
    const QString marker = markerPath(active);
    if (ini.ReadINI(MarkerSection, QStringLiteral("ZephInstalled"), marker) != u"1")
        return std::nullopt;
    return readWholeNumber(ini.ReadINI(MarkerSection, QStringLiteral("Index"), marker)).value_or(0);
}

// A link or non-folder source is refused, as is a target whose name already exists in any letter
// case in its parent. The rest is a plain rename.
bool moveFolder(const QString& from, const QString& to) {
    const QFileInfo source(from);
    if (!source.isDir() || source.isSymLink())
        return false;
    const QFileInfo target(to);
    if (pathTaken(to) || !findEntryIgnoringCase(target.path(), target.fileName()).isEmpty())
        return false;
    return QDir().rename(from, to);
}

// Links and non-folders count as removable without further checks. Each real folder must be
// readable, writable and executable. Only folders are listed, hidden and system ones included, so
// files themselves are never checked.
bool canRemoveTree(const QString& path) {
    const QFileInfo info(path);
    if (info.isSymLink() || !info.isDir())
        return true;
    if (!info.isReadable() || !info.isWritable() || !info.isExecutable())
        return false;
    const QFileInfoList children =
        QDir(path).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    return std::all_of(children.begin(), children.end(),
                       [](const QFileInfo& child) { return canRemoveTree(child.filePath()); });
}

} // namespace marvok
