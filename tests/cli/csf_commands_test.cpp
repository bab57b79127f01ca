/*
 * Runs the command-line "csf" subcommands export, import and info end to end and checks the files
 * they write, their exit codes and their output. Most tests build a table with WriteCsf inside a
 * TempFolder and run the tool through runCli. They then compare the bytes it writes or prints with
 * fixed expectations, or read the result back with ReadCsf. Import is checked for a round trip to
 * identical bytes, for each kind of line end and for header-only input. It is also checked against
 * malformed inputs, which must give status 1, print one error line and leave an existing table
 * untouched. The last test repeats the round trip on real fixture files.
 */
#include "csf/csf_file.h"
#include "tests/cli/cli_runner.h"
#include "tests/support/test_files.h"

#include <QFileInfo>
#include <QSet>
#include <algorithm>
#include <gtest/gtest.h>

using namespace marvok;
using namespace marvok::test;

namespace {

// Puts "csf" in front of every argument list, so each test names only the subcommand and its
// operands.
CliRun csf(const QStringList& arguments) {
    return runCli(QStringList{QStringLiteral("csf")} + arguments);
}

// ASSERT_TRUE in a void helper returns from this helper alone when it fails, so the calling test
// keeps running, but the failure is still recorded.
void writeTable(const QString& path, const CsfTable& table, quint8 language) {
    ASSERT_TRUE(WriteCsf(path, table, language).ok());
}

// Rows that need every kind of quoting, and both kinds of "WRTS" row.
const CsfTable kTable{
    {QStringLiteral("GUI:Plain"), QStringLiteral("Plain text"), false, {}},
    {QStringLiteral("GUI:Quoted"), QStringLiteral("He said \"go\", twice"), false, {}},
    {QStringLiteral("GUI:Lines"), QStringLiteral("first\nsecond\r\nthird"), false, {}},
    {QStringLiteral("GUI:Été"), QStringLiteral("Über 日本語 ✓"), false, {}},
    {QStringLiteral("GUI:Sound"), QStringLiteral("Spoken"), true, "voice\xE9.wav"},
    {QStringLiteral("GUI:Silent"), QString(), true, {}},
    {QStringLiteral("GUI:Plain"), QString(), false, {}},
};

// This is the expected export of kTable. It has a header and CR LF after each record. Only fields
// holding a quote, comma or line end are quoted, and inner quotes are doubled. Silent has an extra
// that is set but empty, which shows as "" in the third column, while rows with no extra leave
// that column bare. The file holds no language value.
const char kCsv[] = "label,text,extra\r\n"
                    "GUI:Plain,Plain text,\r\n"
                    "GUI:Quoted,\"He said \"\"go\"\", twice\",\r\n"
                    "GUI:Lines,\"first\nsecond\r\nthird\",\r\n"
                    "GUI:\xC3\x89t\xC3\xA9,\xC3\x9C"
                    "ber \xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E \xE2\x9C\x93,\r\n"
                    "GUI:Sound,Spoken,voice\xC3\xA9.wav\r\n"
                    "GUI:Silent,,\"\"\r\n"
                    "GUI:Plain,,\r\n";

} // namespace

// The table is written with language 3, yet kCsv holds no language at all, which is why import has
// to be given one with --language.
TEST(CsfExport, WritesUtf8CsvWithQuotingAndTheExtraColumn) {
    TempFolder folder;
    const QString table = folder.file(QStringLiteral("t.csf"));
    writeTable(table, kTable, 3);
    const QString csv = folder.file(QStringLiteral("t.csv"));
    const CliRun run = csf({QStringLiteral("export"), table, csv});
    EXPECT_EQ(run.exitCode, 0) << run;
    EXPECT_TRUE(run.out.isEmpty() && run.err.isEmpty()) << run;
    EXPECT_EQ(readBytes(csv), QByteArray(kCsv));
}

// Besides equal rows and language 8, the imported file must match the original byte for byte. So
// import keeps row order, including the second GUI:Plain row with its empty text.
TEST(CsfImport, ExportThenImportGivesBackTheSameRows) {
    TempFolder folder;
    const QString table = folder.file(QStringLiteral("t.csf"));
    writeTable(table, kTable, 8);
    const QString csv = folder.file(QStringLiteral("t.csv"));
    ASSERT_EQ(csf({QStringLiteral("export"), table, csv}).exitCode, 0);
    const QString imported = folder.file(QStringLiteral("imported.csf"));
    const CliRun run =
        csf({QStringLiteral("import"), csv, imported, QStringLiteral("--language"), QStringLiteral("8")});
    EXPECT_EQ(run.exitCode, 0) << run;
    EXPECT_TRUE(run.out.isEmpty() && run.err.isEmpty()) << run;
    const CsfReadResult read = ReadCsf(imported);
    EXPECT_TRUE(read.ok());
    EXPECT_EQ(read.table, kTable);
    EXPECT_EQ(read.language, 8);
    EXPECT_EQ(readBytes(imported), readBytes(table));
}

// Header names match regardless of case, a leading UTF-8 byte order mark is skipped and the blank
// line between records is dropped. The name french gives language 3. A value in the extra column
// sets HasExtra, while an empty one leaves it false.
TEST(CsfImport, ReadsLfLineEndsAByteOrderMarkAndLanguageNames) {
    TempFolder folder;
    const QString csv = folder.file(QStringLiteral("t.csv"));
    writeBytes(csv, "\xEF\xBB\xBFLabel,Text,Extra\nA:1,\"x\ny\",\n\nA:2,z,s.wav\n");
    const QString table = folder.file(QStringLiteral("t.csf"));
    const CliRun run = csf({QStringLiteral("import"), csv, table, QStringLiteral("--language=french")});
    EXPECT_EQ(run.exitCode, 0) << run;
    const CsfReadResult read = ReadCsf(table);
    EXPECT_EQ(read.language, 3);
    EXPECT_EQ(read.table, (CsfTable{{QStringLiteral("A:1"), QStringLiteral("x\ny"), false, {}},
                                    {QStringLiteral("A:2"), QStringLiteral("z"), true, "s.wav"}}));
}

// CR, LF and CR LF end a record alike; a CR never ends up as data at the end of a field.
TEST(CsfImport, EveryLineEndIsOneLineEnd) {
    // The CR LF inside the quoted A:2 text must survive as data whatever terminator the records
    // use.
    const CsfTable expected{{QStringLiteral("A:1"), QStringLiteral("x"), false, {}},
                            {QStringLiteral("A:2"), QStringLiteral("two\r\nlines"), true, "s.wav"},
                            {QStringLiteral("A:3"), QStringLiteral("z"), false, {}}};
    const char* ends[] = {"\r\n", "\n", "\r"};
    for (const char* end : ends) {
        // Three terminators times four endings of the last record give 12 files. Each time, the
        // blank line made by e + e must be skipped, and a trailing "\r" after "A:3,z," must not
        // become part of the empty extra.
        for (const char* last : {"", "\r", "\n", "\r\n"}) {
            const QByteArray e(end);
            const QByteArray bytes = "label,text,extra" + e + "A:1,x," + e + "A:2,\"two\r\nlines\",s.wav" +
                                     e + e + "A:3,z," + QByteArray(last);
            TempFolder folder;
            const QString csv = folder.file(QStringLiteral("t.csv"));
            writeBytes(csv, bytes);
            const QString table = folder.file(QStringLiteral("t.csf"));
            const CliRun run = csf(
                {QStringLiteral("import"), csv, table, QStringLiteral("--language"), QStringLiteral("0")});
            ASSERT_EQ(run.exitCode, 0) << run;
            EXPECT_EQ(ReadCsf(table).table, expected) << bytes.toStdString();
        }
    }
    // A fault names the line, counting a lone CR as a line end.
    TempFolder folder;
    const QString csv = folder.file(QStringLiteral("t.csv"));
    writeBytes(csv, "label,text,extra\rA:1,\"a\rb\",\rA:2,x\"y,\r");
    const CliRun run = csf({QStringLiteral("import"), csv, folder.file(QStringLiteral("t.csf")),
                            QStringLiteral("--language=0")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains("line 4:")) << run;
}

// A CSV with only its header gives a table of no rows that the other commands read back.
TEST(CsfImport, OnlyTheHeaderGivesAnEmptyTableThatReadsBack) {
    TempFolder folder;
    const QString csv = folder.file(QStringLiteral("t.csv"));
    writeBytes(csv, "label,text,extra\r\n");
    const QString table = folder.file(QStringLiteral("t.csf"));
    // The name korean gives language 8, as info confirms below by printing 8.
    ASSERT_EQ(csf({QStringLiteral("import"), csv, table, QStringLiteral("--language=korean")}).exitCode, 0);
    const CliRun info = csf({QStringLiteral("info"), table});
    EXPECT_EQ(info.exitCode, 0) << info;
    EXPECT_EQ(info.out, QByteArray("language: 8 (Korean)\nrows: 0\nWRTS rows: 0\nlabels: 0\n"));
    const QString again = folder.file(QStringLiteral("again.csv"));
    // Exporting the empty table still writes the header line with its CR LF.
    const CliRun exported = csf({QStringLiteral("export"), table, again});
    EXPECT_EQ(exported.exitCode, 0) << exported;
    EXPECT_EQ(readBytes(again), QByteArray("label,text,extra\r\n"));
}

// Labels that hold no string travel through a fourth column.
TEST(CsfImport, LabelsWithoutAStringTravelThroughTheStringColumn) {
    // A NoString entry makes export add a fourth "string" column. The bare label's row is marked
    // "none" there, and other rows leave it empty. Import rebuilds identical bytes, and info ends
    // with a line counting such labels.
    TempFolder folder;
    CsfEntry bare;
    bare.Name = QStringLiteral("TOOLTIP:Bare");
    bare.NoString = true;
    const CsfTable rows{{QStringLiteral("A:1"), QStringLiteral("x"), false, {}}, bare};
    const QString table = folder.file(QStringLiteral("t.csf"));
    writeTable(table, rows, 3);
    const QString csv = folder.file(QStringLiteral("t.csv"));
    ASSERT_EQ(csf({QStringLiteral("export"), table, csv}).exitCode, 0);
    EXPECT_EQ(readBytes(csv), QByteArray("label,text,extra,string\r\nA:1,x,,\r\nTOOLTIP:Bare,,,none\r\n"));
    const QString imported = folder.file(QStringLiteral("imported.csf"));
    ASSERT_EQ(csf({QStringLiteral("import"), csv, imported, QStringLiteral("--language=3")}).exitCode, 0);
    EXPECT_EQ(readBytes(imported), readBytes(table));
    EXPECT_TRUE(csf({QStringLiteral("info"), table}).out.endsWith("labels without a string: 1\n"));
}

// One malformed CSV case. what names it, and once spaces and hyphens become underscores it also
// names the test instance. bytes is the file content.
struct BadCsv {
    const char* what;
    QByteArray bytes;
};

class CsfImportFaults : public ::testing::TestWithParam<BadCsv> {};

// The target already holds kTable before the import runs, so comparing its bytes afterwards shows
// that a failed import leaves no partial output behind.
TEST_P(CsfImportFaults, GiveStatus1AndLeaveTheTableAlone) {
    TempFolder folder;
    const QString csv = folder.file(QStringLiteral("t.csv"));
    writeBytes(csv, GetParam().bytes);
    const QString table = folder.file(QStringLiteral("t.csf"));
    writeTable(table, kTable, 0);
    const QByteArray before = readBytes(table);
    const CliRun run =
        csf({QStringLiteral("import"), csv, table, QStringLiteral("--language"), QStringLiteral("0")});
    EXPECT_EQ(run.exitCode, 1) << run;
    EXPECT_TRUE(run.oneErrorLine()) << run;
    EXPECT_EQ(readBytes(table), before);
}

// Each case must fail while reading or converting the CSV. For example, "no string but a text"
// puts text in a row marked none, and "unknown string mark" uses a mark other than none.
INSTANTIATE_TEST_SUITE_P(
    Faults, CsfImportFaults,
    ::testing::Values(BadCsv{"empty", ""}, BadCsv{"no header", "A:1,x,\r\n"},
                      BadCsv{"two fields", "label,text,extra\r\nA:1,x\r\n"},
                      BadCsv{"unclosed quote", "label,text,extra\r\nA:1,\"x,\r\n"},
                      BadCsv{"text after a closing quote", "label,text,extra\r\nA:1,\"x\"y,\r\n"},
                      BadCsv{"quote in a plain field", "label,text,extra\r\nA:1,x\"y,\r\n"},
                      BadCsv{"not UTF-8", "label,text,extra\r\nA:1,\xE9t\xE9,\r\n"},
                      BadCsv{"label outside Windows-1252", "label,text,extra\r\nA:\xE6\x97\xA5,x,\r\n"},
                      BadCsv{"extra outside Windows-1252", "label,text,extra\r\nA:1,x,\xE6\x97\xA5.wav\r\n"},
                      BadCsv{"unknown string mark", "label,text,extra,string\r\nA:1,,,maybe\r\n"},
                      BadCsv{"no string but a text", "label,text,extra,string\r\nA:1,x,,none\r\n"}),
    [](const auto& info) {
        // Test parameter names may hold only letters, digits and underscores, so "not UTF-8"
        // becomes "not_UTF_8".
        QString name = QString::fromUtf8(info.param.what);
        name.replace(QStringLiteral(" "), QStringLiteral("_"))
            .replace(QStringLiteral("-"), QStringLiteral("_"));
        return name.toStdString();
    });

TEST(CsfImport, AWriteThatFailsGivesStatus1) {
    TempFolder folder;
    const QString csv = folder.file(QStringLiteral("t.csv"));
    writeBytes(csv, "label,text,extra\r\nA:1,x,\r\n");
    // The first target lies in a folder that does not exist and the second is the temp folder
    // itself. Writing fails in both cases even though the CSV is valid.
    for (const QString& table : {folder.file(QStringLiteral("missing/t.csf")), folder.path()}) {
        const CliRun run =
            csf({QStringLiteral("import"), csv, table, QStringLiteral("--language"), QStringLiteral("0")});
        EXPECT_EQ(run.exitCode, 1) << run;
        EXPECT_TRUE(run.oneErrorLine()) << run;
    }
}

// kTable gives 7 rows, 2 with HasExtra (Sound and Silent) and 6 labels, because GUI:Plain appears
// twice. In the second table "A" and "a" count as one label, so the label count ignores case.
// Language 42 has no name and prints as unknown.
TEST(CsfInfo, PrintsLanguageRowsWrtsRowsAndLabels) {
    TempFolder folder;
    const QString table = folder.file(QStringLiteral("t.csf"));
    writeTable(table, kTable, 2);
    CliRun run = csf({QStringLiteral("info"), table});
    EXPECT_EQ(run.exitCode, 0) << run;
    EXPECT_EQ(run.out, "language: 2 (German)\nrows: 7\nWRTS rows: 2\nlabels: 6\n");

    writeTable(table,
               {{QStringLiteral("A"), QStringLiteral("x"), false, {}},
                {QStringLiteral("a"), QStringLiteral("y"), false, {}}},
               42);
    run = csf({QStringLiteral("info"), table});
    EXPECT_EQ(run.out, "language: 42 (unknown)\nrows: 2\nWRTS rows: 0\nlabels: 1\n");
}

TEST(CsfCommands, FilesThatAreNoTablesGiveStatus1AndOneLine) {
    TempFolder folder;
    writeBytes(folder.file(QStringLiteral("text.csf")), "hello, world");
    writeBytes(folder.file(QStringLiteral("cut.csf")),
               QByteArray(" FSC\3\0\0\0\1\0\0\0\1\0\0\0\0\0\0\0\0\0\0\0 LBL\1\0\0\0\x40", 33));
    // Each of the three inputs (a missing file, plain text and a short byte buffer) must make both
    // info and export exit with 1, with empty standard output and one error line.
    for (const char* name : {"missing.csf", "text.csf", "cut.csf"}) {
        const QString table = folder.file(QString::fromLatin1(name));
        for (const QStringList& arguments :
             {QStringList{QStringLiteral("info"), table},
              QStringList{QStringLiteral("export"), table, folder.file(QStringLiteral("t.csv"))}}) {
            const CliRun run = csf(arguments);
            EXPECT_EQ(run.exitCode, 1) << name << run;
            EXPECT_TRUE(run.out.isEmpty()) << run;
            EXPECT_TRUE(run.oneErrorLine()) << run;
        }
    }
    // No failed export may leave t.csv behind, even though every one of them named it.
    EXPECT_FALSE(QFileInfo::exists(folder.file(QStringLiteral("t.csv"))));
}

TEST(CsfRealFiles, ExportThenImportGivesBackTheRowsAndInfoTheirCounts) {
    MARVOK_REQUIRE_REAL_FIXTURES();
    TempFolder folder;
    for (const char* name : {"zh-mod-english.csf", "bfme-korean.csf"}) {
        const QString path = realFixturesFolder() + u'/' + QString::fromLatin1(name);
        const CsfReadResult original = ReadCsf(path);
        ASSERT_TRUE(original.ok()) << name;
        const QString csv = folder.file(QStringLiteral("t.csv"));
        ASSERT_EQ(csf({QStringLiteral("export"), path, csv}).exitCode, 0) << name;
        const QString table = folder.file(QStringLiteral("t.csf"));
        // The language for import comes from the byte at offset 20 of the source file. It is read
        // as unsigned so that values above 127 stay positive, and the imported table must report
        // the same value.
        const int languageByte = quint8(readBytes(path).at(20));
        const CliRun run = csf({QStringLiteral("import"), csv, table, QStringLiteral("--language"),
                                QString::number(languageByte)});
        ASSERT_EQ(run.exitCode, 0) << name << run;
        const CsfReadResult imported = ReadCsf(table);
        EXPECT_EQ(imported.table, original.table) << name;
        EXPECT_EQ(imported.language, languageByte) << name;

        // Labels are case-folded before counting, to match info's case-insensitive count.
        // extraRows adds one per HasExtra entry, since a bool converts to 0 or 1.
        QSet<QString> labels;
        qsizetype extraRows = 0;
        for (const CsfEntry& entry : original.table) {
            labels.insert(entry.Name.toCaseFolded());
            extraRows += entry.HasExtra;
        }
        // Labels without a string come back too: the table is the file, byte for byte.
        EXPECT_TRUE(readBytes(table) == readBytes(path)) << name;

        const auto withoutString = std::count_if(original.table.begin(), original.table.end(),
                                                 [](const CsfEntry& e) { return e.NoString; });
        // info prints the "labels without a string" line only when at least one entry has
        // NoString, so otherwise the expected ending stops after the labels line.
        const QByteArray last =
            withoutString > 0
                ? "labels without a string: " + QByteArray::number(qsizetype(withoutString)) + "\n"
                : QByteArray();
        const CliRun info = csf({QStringLiteral("info"), path});
        // Only the language number is checked here, because its name in parentheses differs
        // between fixtures.
        EXPECT_TRUE(info.out.startsWith(QByteArray("language: " + QByteArray::number(languageByte) + " (")));
        EXPECT_TRUE(info.out.endsWith(QByteArray(
            "\nrows: " + QByteArray::number(original.table.size()) + "\nWRTS rows: " +
            QByteArray::number(extraRows) + "\nlabels: " + QByteArray::number(labels.size()) + "\n" + last)))
            << info;
    }
}
