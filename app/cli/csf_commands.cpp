/*
 * Three commands for CSF string tables: export to CSV, import from CSV, and print a summary.
 * readTable is shared by export and info. It also accepts a table whose only problem is that it
 * holds no strings, provided a language was read, so an empty table written by import reads back
 * as zero rows. Export adds a fourth "string" column only when some entry has NoString. Import
 * accepts either header and rebuilds each row; a quoted or non-empty extra field marks it "WRTS",
 * so quoting carries that flag from export to import. csfCommands pairs each handler with its
 * synopsis, help text and options.
 */
#include "app/cli/csf_commands.h"

#include "app/cli/csv.h"
#include "core/safe_write.h"
#include "core/text_codec.h"
#include "csf/csf_file.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <algorithm>

namespace marvok::cli {
namespace {

const QString kExport = QStringLiteral("csf export");
const QString kImport = QStringLiteral("csf import");
const QString kInfo = QStringLiteral("csf info");
// Declared as taking a value in csfCommands, and required by importTable itself.
const QString kLanguageOption = QStringLiteral("--language");

// Larger than any string table ReadCsf accepts, with room for quoting.
constexpr qint64 kMaxCsvLength = qint64(1) << 30;

// The languages the program offers, by their language byte.
struct Language {
    int code;
    const char* name;
};
// Used both ways: languageName labels the byte in "csf info", and parseLanguage turns these names
// into bytes. A byte not listed here is shown as "unknown" but can still be given by number.
constexpr Language kLanguages[] = {{0, "English"}, {2, "German"}, {3, "French"}, {8, "Korean"}};

QString languageName(int code) {
    for (const Language& language : kLanguages) {
        if (language.code == code)
            return QString::fromLatin1(language.name);
    }
    return QStringLiteral("unknown");
}

// A language byte 0 to 255, or one of the names above.
std::optional<quint8> parseLanguage(const QString& text) {
    bool ok = false;
    // A number is tried first: "3" gives 3, and "300" parses but is out of range, so it gives
    // nothing instead of falling through to the names. "french" fails toInt and then matches
    // French without regard to case, giving 3.
    const int code = text.toInt(&ok);
    if (ok)
        return code >= 0 && code <= 255 ? std::optional<quint8>(quint8(code)) : std::nullopt;
    for (const Language& language : kLanguages) {
        if (text.compare(QLatin1String(language.name), Qt::CaseInsensitive) == 0)
            return quint8(language.code);
    }
    return std::nullopt;
}

// A table with no string at all is refused by the page, but it is what "csf import" writes for a CSV
// holding only its header: the commands read it back as a table of no rows.
std::optional<CsfReadResult> readTable(const QString& words, const QString& path, int* status) {
    CsfReadResult read = ReadCsf(path);
    // A negative language means the header was not read, so such a failure is still refused.
    if (read.ok() || (read.problem == CsfReadProblem::NoStrings && read.language >= 0))
        return read;
    *status = fail(words, read.failure.describe());
    return std::nullopt;
}

const QStringList kHeader{QStringLiteral("label"), QStringLiteral("text"), QStringLiteral("extra")};
// The optional fourth column: "none" for a label that holds no string.
const QString kStringColumn = QStringLiteral("string");
const QString kNoString = QStringLiteral("none");

int exportTable(const Arguments& arguments) {
    const QString& table = arguments.operands[0];
    const QString& csvPath = arguments.operands[1];
    int status = Failed;
    const std::optional<CsfReadResult> read = readTable(kExport, table, &status);
    if (!read)
        return status;
    // Scanned before any row is written because the header, and with it the field count of every
    // record, depends on it.
    const bool anyWithoutString = std::any_of(read->table.cbegin(), read->table.cend(),
                                              [](const CsfEntry& entry) { return entry.NoString; });
    QByteArray out;
    appendCsvRecord(out, anyWithoutString ? kHeader + QStringList{kStringColumn} : kHeader);
    for (qsizetype k = 0; k < read->table.size(); ++k) {
        const CsfEntry& entry = read->table[k];
        // UTF-8 cannot carry half of a surrogate pair: the row would not come back as it was.
        if (!QStringView(entry.Value).isValidUtf16())
            return fail(kExport,
                        QStringLiteral("the string of row %1 (\"%2\") holds a lone UTF-16 surrogate, "
                                       "which UTF-8 cannot carry")
                            .arg(k + 1)
                            .arg(entry.Name));
        // An empty extra value written "" keeps its row a "WRTS" row.
        QStringList fields{entry.Name, entry.Value, decodeWindows1252(entry.Extra)};
        if (anyWithoutString)
            fields << (entry.NoString ? kNoString : QString());
        // The extra field is quoted when empty only for HasExtra rows. An empty WRTS extra becomes
        // "" while a plain row's stays bare, and import tells them apart by CsvField.quoted.
        appendCsvRecord(out, fields, {false, false, entry.HasExtra});
    }
    // The whole CSV is built in memory first, so a row refused above returns before anything is
    // written.
    if (Status written = writeFile(csvPath, out); !written)
        return fail(kExport, written.failure().describe());
    return Success;
}

int importTable(const Arguments& arguments) {
    const QString& csvPath = arguments.operands[0];
    const QString& table = arguments.operands[1];
    // Checked here so that a missing option is a usage error rather than a failure.
    if (!arguments.has(kLanguageOption))
        return usageError(kImport, QStringLiteral("--language CODE is required"));
    const std::optional<quint8> language = parseLanguage(arguments.options.value(kLanguageOption));
    if (!language)
        return usageError(kImport, QStringLiteral("--language takes a code from 0 to 255 or English, German, "
                                                  "French, Korean, not \"%1\"")
                                       .arg(arguments.options.value(kLanguageOption)));

    QFile file(csvPath);
    if (!file.open(QIODevice::ReadOnly))
        return fail(kImport, QStringLiteral("cannot read %1: %2").arg(csvPath, file.errorString()));
    // Checked before readAll so that an oversized file is never loaded; the limit is 1 << 30
    // bytes, 1 GiB.
    if (file.size() > kMaxCsvLength)
        return fail(kImport, csvPath + QStringLiteral(" is larger than any string table"));
    const QByteArray bytes = file.readAll();
    // readAll can return less than the whole file; the device error tells a short read from a
    // complete one.
    if (file.error() != QFileDevice::NoError)
        return fail(kImport, QStringLiteral("cannot read %1: %2").arg(csvPath, file.errorString()));

    QString error;
    const std::optional<QList<CsvRecord>> records = parseCsv(bytes, &error);
    if (!records)
        return fail(kImport, csvPath + QStringLiteral(", ") + error);
    const auto faultAt = [&](qsizetype line, const QString& why) {
        return fail(kImport, QStringLiteral("%1, line %2: %3").arg(csvPath).arg(line).arg(why));
    };
    if (records->isEmpty())
        return faultAt(1, QStringLiteral("the header label,text,extra is missing"));
    const CsvRecord& header = records->first();
    QStringList headerNames;
    for (const CsvField& field : header.fields)
        headerNames << field.text.trimmed().toLower();
    const bool withStringColumn = headerNames == kHeader + QStringList{kStringColumn};
    if (headerNames != kHeader && !withStringColumn)
        return faultAt(header.line,
                       QStringLiteral("the header must be label,text,extra or label,text,extra,string"));
    // Every record after the header must have exactly this many fields.
    const qsizetype columns = headerNames.size();
    // The header is not a row, hence the minus one.
    if (records->size() - 1 > CsfMaxRows)
        return fail(kImport, QStringLiteral("%1 has %2 rows; a string table holds at most %3")
                                 .arg(csvPath)
                                 .arg(records->size() - 1)
                                 .arg(CsfMaxRows));

    CsfTable rows;
    rows.reserve(records->size() - 1);
    for (qsizetype k = 1; k < records->size(); ++k) {
        const CsvRecord& record = (*records)[k];
        if (record.fields.size() != columns)
            return faultAt(
                record.line,
                QStringLiteral("%1 fields where the header has %2").arg(record.fields.size()).arg(columns));
        // The fourth field exists only with the four-column header; it is trimmed and compared
        // without regard to case.
        const QString stringField = withStringColumn ? record.fields[3].text.trimmed() : QString();
        if (!stringField.isEmpty() && stringField.compare(kNoString, Qt::CaseInsensitive) != 0)
            return faultAt(
                record.line,
                QStringLiteral("the string column holds \"%1\" where only none or nothing is allowed")
                    .arg(stringField));
        // Any other non-empty value has already returned, so a non-empty field here means "none".
        const bool noString = !stringField.isEmpty();
        if (noString && (!record.fields[1].text.isEmpty() || !record.fields[2].text.isEmpty()))
            return faultAt(record.line,
                           QStringLiteral("a label without a string has no text and no extra value"));
        const CsvField& extra = record.fields[2];
        // Extra values are stored as Windows-1252 bytes. On failure, the message names the first
        // character that cannot be encoded.
        const std::optional<QByteArray> extraBytes = encodeWindows1252(extra.text);
        if (!extraBytes)
            return faultAt(record.line,
                           QStringLiteral("the extra value cannot be written in Windows-1252 (\"%1\")")
                               .arg(firstCharacterOutsideWindows1252(extra.text)));
        // HasExtra comes from quoting: `a,b,""` gives a WRTS row with empty extra bytes, `a,b,` a
        // plain row, and a row without a string never gets one.
        rows.append({record.fields[0].text, record.fields[1].text,
                     !noString && (extra.quoted || !extra.text.isEmpty()), *extraBytes, noString});
    }

    if (Status written = WriteCsf(table, rows, *language); !written)
        return fail(kImport, written.failure().describe());
    return Success;
}

int describeTable(const Arguments& arguments) {
    const QString& table = arguments.operands[0];
    int status = Failed;
    const std::optional<CsfReadResult> read = readTable(kInfo, table, &status);
    if (!read)
        return status;
    qsizetype extraRows = 0;
    QSet<QString> labels;
    // Counted separately from rows so that "csf info" can print the extra line only when it is
    // non-zero.
    qsizetype withoutString = 0;
    for (const CsfEntry& entry : read->table) {
        extraRows += entry.HasExtra ? 1 : 0;
        withoutString += entry.NoString ? 1 : 0;
        // Folded, so "Foo" and "FOO" count as one label while each still counts as a row.
        labels.insert(entry.Name.toCaseFolded());
    }
    // For example "language: 2 (German)", then the counts, one per line.
    QString text = QStringLiteral("language: %1 (%2)\nrows: %3\nWRTS rows: %4\nlabels: %5\n")
                       .arg(read->language)
                       .arg(languageName(read->language))
                       .arg(read->table.size())
                       .arg(extraRows)
                       .arg(labels.size());
    // Only where there are some, so that the output of the usual tables stays as it was.
    if (withoutString > 0)
        text += QStringLiteral("labels without a string: %1\n").arg(withoutString);
    writeOutput(text.toUtf8());
    return flushOutput() ? Success : fail(kInfo, QStringLiteral("cannot write to standard output"));
}

} // namespace

QList<Command> csfCommands() {
    return {
        {kExport,
         QStringLiteral("TABLE OUT.csv"),
         QStringLiteral(
             "Writes the rows of a CSF string table as UTF-8 CSV (RFC 4180: CRLF between records,\n"
             "fields with a comma, a quote or a line break in double quotes) with the header\n"
             "label,text,extra and one record per string in file order. extra is the extra\n"
             "value of a \"WRTS\" string (a sound file name), empty for the others; a \"WRTS\"\n"
             "string with an empty extra value gets \"\" so that importing keeps it one. A table\n"
             "with labels that hold no string gets a fourth column, string, which is none for\n"
             "them and empty for the others.\n"),
         {},
         2,
         2,
         exportTable},
        {kImport,
         QStringLiteral("IN.csv TABLE --language CODE"),
         QStringLiteral(
             "Writes a CSF string table from a CSV file as csf export writes it (a byte-order\n"
             "mark and CR, LF or CRLF line ends are accepted). A record with a non-empty or quoted extra\n"
             "value becomes a \"WRTS\" string. Export then import gives back the same rows.\n"
             "The table replaces TABLE only once it is complete; labels and extra values must\n"
             "fit Windows-1252.\n\n"
             "  --language CODE   the language byte: 0 to 255, or English (0), German (2),\n"
             "                    French (3), Korean (8)\n"),
         {{kLanguageOption, true}},
         2,
         2,
         importTable},
        {kInfo,
         QStringLiteral("TABLE"),
         QStringLiteral("Prints the language byte of a CSF string table and its name, the number of rows\n"
                        "(strings), of \"WRTS\" rows, and of labels (distinct names, compared without\n"
                        "regard to case as the games look them up).\n"),
         {},
         1,
         1,
         describeTable},
    };
}

} // namespace marvok::cli
