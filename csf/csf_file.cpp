/*
 * Reads a whole string table into memory and walks its records into a flat list of rows, and
 * encodes such a list back into bytes that a single write puts on disk. ReadCsf opens and loads
 * the file, refusing one over MaxFileSize, then hands the bytes to parseCsf, which fills a
 * CsfReadResult and stops at the first problem, keeping the rows read so far. WriteCsf asks
 * encodeCsf for the bytes; when a row is refused, WriteCsf turns that row into an Encode or
 * TooLarge failure and writes nothing.
 */
#include "csf/csf_file.h"

#include "core/safe_write.h"
#include "core/text_codec.h"

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <limits>
#include <optional>

namespace marvok {
namespace {

constexpr qint64 HeaderSize = 24;
constexpr qint64 LanguageOffset = 20;
constexpr quint32 FormatVersion = 3;
// The games' largest tables are a few megabytes; anything far beyond is not a string table and is
// refused before it is loaded.
constexpr qint64 MaxFileSize = 256 * 1024 * 1024;
// A string's length in UTF-16 units and an extra value's length are stored in 4 bytes, so a longer
// field cannot be written.
constexpr qint64 MaxFieldLength = std::numeric_limits<quint32>::max();

// Little-endian: the bytes 01 02 00 00 give 0x0201 = 513. The caller must have checked that four
// bytes remain.
quint32 readUInt32(const uchar* p) {
    return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
}

// `lowerTag` is ASCII lower case; the file's tag may be in any case.
bool tagIs(const uchar* p, const char* lowerTag) {
    // Only A-Z is folded, so " LBL", " lbl" and " Lbl" all match " lbl"; bytes outside ASCII are
    // compared as they are.
    for (int i = 0; i < 4; ++i) {
        const uchar c = p[i];
        const uchar lower = c >= 'A' && c <= 'Z' ? uchar(c + ('a' - 'A')) : c;
        if (lower != uchar(lowerTag[i]))
            return false;
    }
    return true;
}

// Each unit is stored low byte first with every bit inverted: the bytes 0xBE 0xFF give ~0xFFBE =
// 0x0041, 'A'. The caller has checked that 2 x units bytes remain.
QString decodeInvertedUtf16(const uchar* p, quint32 units) {
    QString text(units, Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(text.data());
    for (quint32 i = 0; i < units; ++i)
        out[i] = char16_t(~(p[2 * i] | p[2 * i + 1] << 8));
    return text;
}

// Unreadable gets no text here because ReadCsf builds that failure itself from the system's
// reason.
QString problemText(CsfReadProblem problem, qint64 offset) {
    switch (problem) {
    case CsfReadProblem::None:
    case CsfReadProblem::Unreadable:
        break;
    case CsfReadProblem::NotCsf:
        return QStringLiteral("not a CSF string table (it does not begin with \" FSC\")");
    case CsfReadProblem::RecordPastEnd:
        return QStringLiteral("the file is cut: the record at offset %1 runs past its end").arg(offset);
    case CsfReadProblem::NoStrings:
        return QStringLiteral("the table holds no string");
    case CsfReadProblem::TooManyStrings:
        return QStringLiteral("more than %1 rows (the walk stopped at offset %2)")
            .arg(CsfMaxRows)
            .arg(offset);
    }
    return {};
}

CsfReadResult parseCsf(QByteArrayView bytes, const QString& path) {
    CsfReadResult result;
    const auto* data = reinterpret_cast<const uchar*>(bytes.data());
    const qint64 size = bytes.size();
    // Every early return goes through here, so the result it returns still carries the rows and
    // language read before the failure.
    const auto stop = [&result, &path](CsfReadProblem problem, qint64 offset) {
        result.problem = problem;
        result.problemOffset = offset;
        result.failure = Failure::because(FailedAction::Read, path, problemText(problem, offset));
        return result;
    };
    // Only the tag is checked: a file of just the 4 tag bytes skips the loop and ends as
    // NoStrings.
    if (size < 4 || !tagIs(data, " fsc"))
        return stop(CsfReadProblem::NotCsf, -1);
    if (size > LanguageOffset)
        result.language = data[LanguageOffset];

    QString label;
    // A label read and not yet followed by a string: it becomes a row of its own when the next label
    // (or the end of the file) shows that no string belongs to it.
    bool labelWithoutString = false;
    // Turns a pending label into a NoString row; false only when the table is already full, which
    // the caller reports as TooManyStrings.
    const auto keepLabelWithoutString = [&]() {
        if (!labelWithoutString)
            return true;
        labelWithoutString = false;
        if (result.table.size() == CsfMaxRows)
            return false;
        CsfEntry entry;
        entry.Name = label;
        entry.NoString = true;
        result.table.append(std::move(entry));
        return true;
    };
    qint64 offset = HeaderSize;
    while (offset < size) {
        const uchar* record = data + offset;
        const qint64 left = size - offset;
        // Unknown bytes are passed 3 at a time, so 5 trailing unknown bytes leave 2 after one step
        // and stop here.
        if (left < 4)
            return stop(CsfReadProblem::RecordPastEnd, offset);
        if (tagIs(record, " lbl")) {
            // Written as a subtraction so a huge length cannot overflow: with 20 bytes left and a
            // length of 9, 20 - 12 = 8 < 9 stops the walk.
            if (left < 12 || left - 12 < readUInt32(record + 8))
                return stop(CsfReadProblem::RecordPastEnd, offset);
            // A label straight after another shows that the earlier one had no string, so it
            // becomes its own row now.
            if (!keepLabelWithoutString())
                return stop(CsfReadProblem::TooManyStrings, offset);
            const quint32 length = readUInt32(record + 8);
            label = decodeWindows1252(QByteArrayView(record + 12, length));
            labelWithoutString = true;
            offset += 12 + qint64(length);
            continue;
        }
        const bool withExtra = tagIs(record, "wrts");
        if (!withExtra && !tagIs(record, " rts")) {
            offset += 3;
            continue;
        }
        // Checked before the string is read, so the offset reported is that of the first string
        // that would not fit.
        if (result.table.size() == CsfMaxRows)
            return stop(CsfReadProblem::TooManyStrings, offset);
        if (left < 8)
            return stop(CsfReadProblem::RecordPastEnd, offset);
        const quint32 units = readUInt32(record + 4);
        // Counted from the record's start in qint64: 8 bytes of tag and length plus 2 per unit, so
        // 5 units give 18.
        qint64 end = 8 + 2 * qint64(units);
        if (end > left)
            return stop(CsfReadProblem::RecordPastEnd, offset);
        // The row takes the most recent label's name: a string before any label gets an empty
        // name, and several strings after one label all take its name.
        CsfEntry entry{label, decodeInvertedUtf16(record + 8, units), withExtra, {}};
        if (withExtra) {
            if (left - end < 4 || left - end - 4 < readUInt32(record + end))
                return stop(CsfReadProblem::RecordPastEnd, offset);
            const quint32 extraLength = readUInt32(record + end);
            entry.Extra = QByteArray(reinterpret_cast<const char*>(record + end + 4), extraLength);
            end += 4 + qint64(extraLength);
        }
        labelWithoutString = false;
        result.table.append(std::move(entry));
        ++result.strings;
        offset += end;
    }
    // A label at the very end of the file has no string and is kept as a row.
    if (!keepLabelWithoutString())
        return stop(CsfReadProblem::TooManyStrings, size);
    // A file holding only labels fails even though its label rows are in the table.
    if (result.strings == 0)
        return stop(CsfReadProblem::NoStrings, size);
    return result;
}

void appendUInt32(QByteArray& out, quint32 value) {
    const char bytes[4] = {char(value & 0xFF), char(value >> 8 & 0xFF), char(value >> 16 & 0xFF),
                           char(value >> 24 & 0xFF)};
    out.append(bytes, 4);
}

void appendInvertedUtf16(QByteArray& out, const QString& text) {
    const qsizetype start = out.size();
    out.resize(start + 2 * text.size());
    char* p = out.data() + start;
    for (QChar c : text) {
        const char16_t unit = char16_t(~c.unicode());
        *p++ = char(unit & 0xFF);
        *p++ = char(unit >> 8);
    }
}

// The whole file, or the row that keeps it from being written.
std::optional<QByteArray> encodeCsf(const CsfTable& table, quint8 language, qsizetype* badRow) {
    // A first pass encodes every name and sums the final size, so a bad row is found before any
    // output exists and the buffer is reserved once.
    QList<QByteArray> names;
    names.reserve(table.size());
    qint64 total = HeaderSize;
    for (qsizetype i = 0; i < table.size(); ++i) {
        const CsfEntry& row = table[i];
        auto name = encodeWindows1252(row.Name);
        if (!name || row.Value.size() > MaxFieldLength || row.Extra.size() > MaxFieldLength) {
            *badRow = i;
            return std::nullopt;
        }
        // A label costs 12 bytes plus its name; a string adds 8, 2 per unit and, for WRTS, 4 plus
        // the extra: name "A", value "Hi" gives 12 + 1 + 8 + 4 = 25.
        total += 12 + name->size();
        if (!row.NoString)
            total += 8 + 2 * row.Value.size() + (row.HasExtra ? 4 + row.Extra.size() : 0);
        names.append(std::move(*name));
    }

    // Each row gets exactly one label, so the label count is every row while the string count
    // leaves out NoString rows.
    const auto strings =
        std::count_if(table.cbegin(), table.cend(), [](const CsfEntry& row) { return !row.NoString; });
    QByteArray out;
    out.reserve(total);
    out.append(" FSC", 4);
    appendUInt32(out, FormatVersion);
    appendUInt32(out, quint32(table.size()));
    appendUInt32(out, quint32(strings));
    // The field at offset 16 is written as 0; the language byte then fills offset 20 followed by
    // three zero bytes.
    appendUInt32(out, 0);
    appendUInt32(out, language);
    for (qsizetype i = 0; i < table.size(); ++i) {
        const CsfEntry& row = table[i];
        out.append(" LBL", 4);
        appendUInt32(out, row.NoString ? 0 : 1);
        appendUInt32(out, quint32(names[i].size()));
        out.append(names[i]);
        if (row.NoString)
            continue;
        out.append(row.HasExtra ? "WRTS" : " RTS", 4);
        appendUInt32(out, quint32(row.Value.size()));
        appendInvertedUtf16(out, row.Value);
        if (row.HasExtra) {
            appendUInt32(out, quint32(row.Extra.size()));
            out.append(row.Extra);
        }
    }
    return out;
}

} // namespace

CsfReadResult ReadCsf(const QString& path) {
    QFile file(path);
    CsfReadResult unreadable;
    unreadable.problem = CsfReadProblem::Unreadable;
    // errno is taken right after the failed open; when it is 0 or gives no reason, Qt's error
    // string is used instead.
    if (!file.open(QIODevice::ReadOnly)) {
        const int error = errno;
        unreadable.failure = Failure::fromSystem(FailedAction::Read, path, error);
        if (unreadable.failure.reason.isEmpty() || error == 0)
            unreadable.failure = Failure::because(FailedAction::Read, path, file.errorString());
        return unreadable;
    }
    // The size is checked before readAll, so an oversized file is never loaded.
    if (file.size() > MaxFileSize) {
        unreadable.failure = Failure::because(FailedAction::TooLarge, path,
                                              QStringLiteral("larger than any string table (256 MiB)"));
        return unreadable;
    }
    errno = 0;
    const QByteArray bytes = file.readAll();
    // A read that returns fewer bytes than the file's size counts as unreadable even without a Qt
    // error.
    if (file.error() != QFileDevice::NoError || bytes.size() != file.size()) {
        const int error = errno;
        unreadable.failure = error != 0 ? Failure::fromSystem(FailedAction::Read, path, error)
                                        : Failure::because(FailedAction::Read, path, file.errorString());
        return unreadable;
    }
    return parseCsf(bytes, path);
}

Status WriteCsf(const QString& path, const CsfTable& table, quint8 language) {
    qsizetype badRow = -1;
    const std::optional<QByteArray> bytes = encodeCsf(table, language, &badRow);
    if (!bytes) {
        // Only the row encodeCsf named is looked at: a name outside Windows-1252 is reported
        // first, otherwise its value or extra was too long.
        const CsfEntry& row = table[badRow];
        if (!fitsWindows1252(row.Name))
            return Failure::because(
                FailedAction::Encode, path,
                QStringLiteral("the label \"%1\" holds a character that Windows-1252 cannot hold")
                    .arg(row.Name));
        return Failure::because(FailedAction::TooLarge, path,
                                QStringLiteral("the string of %1 is too long").arg(row.Name));
    }
    return writeFile(path, *bytes);
}

} // namespace marvok
