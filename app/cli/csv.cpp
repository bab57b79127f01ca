/*
 * Writes and reads CSV records. appendCsvRecord quotes a field only when it holds a comma, a
 * quote, a CR or an LF, or when the caller asks for "" on an empty field, and ends each record
 * with CRLF. parseCsv walks the decoded text once with a cursor and a line counter, and keeps
 * whether each field was quoted. Line breaks inside quoted fields advance the counter, so each
 * record's line is the one where it begins.
 */
#include "app/cli/csv.h"

#include "core/text_codec.h"

namespace marvok::cli {
namespace {

bool needsQuotes(const QString& field) {
    for (QChar c : field) {
        if (c == u',' || c == u'"' || c == u'\n' || c == u'\r')
            return true;
    }
    return false;
}

void appendField(QByteArray& out, const QString& field, bool quoteWhenEmpty) {
    if (needsQuotes(field) || (quoteWhenEmpty && field.isEmpty())) {
        QString quoted = field;
        // A quote inside is doubled: a"b is written "a""b".
        quoted.replace(QStringLiteral("\""), QStringLiteral("\"\""));
        out += '"' + quoted.toUtf8() + '"';
    } else {
        out += field.toUtf8();
    }
}

// Line breaks in `part`: CR LF, LF and a lone CR each count once.
qsizetype lineBreaks(QStringView part) {
    qsizetype breaks = 0;
    for (qsizetype k = 0; k < part.size(); ++k) {
        // A CR counts only when no LF follows, so "x\r\ny\rz\n" holds three breaks.
        if (part[k] == u'\n' || (part[k] == u'\r' && (k + 1 == part.size() || part[k + 1] != u'\n')))
            ++breaks;
    }
    return breaks;
}

bool endsField(QChar c) {
    return c == u',' || c == u'\n' || c == u'\r';
}

} // namespace

void appendCsvRecord(QByteArray& out, const QStringList& fields, const QList<bool>& quoteEvenWhenEmpty) {
    for (qsizetype k = 0; k < fields.size(); ++k) {
        if (k > 0)
            out += ',';
        appendField(out, fields[k], quoteEvenWhenEmpty.value(k));
    }
    out += "\r\n";
}

std::optional<QList<CsvRecord>> parseCsv(QByteArrayView bytes, QString* error) {
    // The byte-order mark is dropped before the UTF-8 check.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes = bytes.sliced(3);
    if (!isValidUtf8(bytes)) {
        *error = QStringLiteral("the file is not UTF-8 text");
        return std::nullopt;
    }
    const QString text = QString::fromUtf8(bytes);
    const auto failAt = [&](qsizetype line, const QString& why) {
        *error = QStringLiteral("line %1: %2").arg(line).arg(why);
        return std::nullopt;
    };

    QList<CsvRecord> records;
    qsizetype line = 1;
    qsizetype at = 0;
    const qsizetype end = text.size();
    while (at < end) {
        CsvRecord record;
        record.line = line;
        for (;;) {
            CsvField field;
            if (at < end && text[at] == u'"') {
                // Kept so that an unclosed quote is reported at the line where it opened, not at
                // the end of the file.
                const qsizetype opened = line;
                field.quoted = true;
                ++at;
                for (;;) {
                    const qsizetype quote = text.indexOf(u'"', at);
                    if (quote < 0)
                        return failAt(opened, QStringLiteral("a quoted field is not closed"));
                    const QStringView part = QStringView(text).sliced(at, quote - at);
                    field.text += part;
                    line += lineBreaks(part);
                    at = quote + 1;
                    // A doubled quote stands for one quote and the search goes on; a single quote
                    // closes the field.
                    if (at < end && text[at] == u'"') {
                        field.text += u'"';
                        ++at;
                        continue;
                    }
                    break;
                }
                // After the closing quote only a comma, a line break or the end may follow, so
                // `"a"b` is refused.
                if (at < end && !endsField(text[at]))
                    return failAt(line, QStringLiteral("a closing quote is followed by text"));
            } else {
                qsizetype stop = at;
                while (stop < end && !endsField(text[stop])) {
                    if (text[stop] == u'"')
                        return failAt(line,
                                      QStringLiteral("a quote inside a field that does not begin with one"));
                    ++stop;
                }
                field.text = text.sliced(at, stop - at);
                at = stop;
            }
            record.fields.append(std::move(field));
            if (at < end && text[at] == u',') {
                ++at;
                continue;
            }
            break;
        }
        // CR LF, LF and a lone CR all end a record.
        at += at + 1 < end && text[at] == u'\r' && text[at + 1] == u'\n' ? 2 : 1;
        ++line;
        // A bare empty line gives one unquoted empty field and is dropped; a line holding only ""
        // is kept as a record with one empty quoted field.
        const bool emptyLine =
            record.fields.size() == 1 && !record.fields[0].quoted && record.fields[0].text.isEmpty();
        if (!emptyLine)
            records.append(std::move(record));
    }
    return records;
}

} // namespace marvok::cli
