/*
 * Tests the CSF string-table reader and writer by building files byte by byte with small helpers,
 * then comparing them with what WriteCsf writes and what ReadCsf returns. The helpers follow the
 * record layout: a 24-byte header, label records holding a string count and a byte-length name,
 * and string records whose UTF-16 units are stored bit-inverted. Reader cases cover walking past
 * odd input, the problem and partial rows reported for bad files, the row limit and WRTS extra
 * values. Writer cases cover exact bytes, refused labels and failed writes that leave the old file
 * untouched. Real-fixture tests check that a game's table is written back byte for byte.
 */
#include "csf/csf_file.h"

#include "tests/support/test_files.h"

#include <QDir>
#include <QFileInfo>
#include <QtEndian>
#include <algorithm>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>

using namespace marvok;
using namespace Qt::StringLiterals;
using marvok::test::readBytes;
using marvok::test::TempFolder;
using marvok::test::writeBytes;

namespace {

// Every count and length in the format is four bytes, low byte first: u32(7) gives 07 00 00 00.
QByteArray u32(quint32 value) {
    QByteArray bytes(4, '\0');
    qToLittleEndian(value, bytes.data());
    return bytes;
}

// Twenty-four bytes: the tag, four words and the language word, so the language byte sits at
// offset 20. Other tags let cases check lower-case and foreign tags.
QByteArray header(const char* tag = " FSC", quint8 language = 0) {
    // Counts that match nothing: the reader must not rely on them.
    return QByteArray(tag, 4) + u32(3) + u32(99) + u32(98) + u32(0) + u32(language);
}

// The word after the tag is the number of strings the label holds. It is 1 here, while the writer
// puts 0 for a row without a string. The length counts bytes of the name as given.
QByteArray labelRecord(const QByteArray& name, const char* tag = " LBL") {
    return QByteArray(tag, 4) + u32(1) + u32(quint32(name.size())) + name;
}

// The length counts UTF-16 code units, and each unit is inverted and stored low byte first: 'O' is
// 0x004F, inverted 0xFFB0, stored B0 FF.
QByteArray stringRecord(const QString& text, const char* tag = " RTS") {
    QByteArray bytes = QByteArray(tag, 4) + u32(quint32(text.size()));
    for (QChar c : text) {
        const char16_t unit = char16_t(~c.unicode());
        bytes.append(char(unit & 0xFF)).append(char(unit >> 8));
    }
    return bytes;
}

// A string record followed by a length word and that many raw bytes of extra value; the tag
// defaults to "WRTS".
QByteArray extraStringRecord(const QString& text, const QByteArray& extra, const char* tag = "WRTS") {
    return stringRecord(text, tag) + u32(quint32(extra.size())) + extra;
}

// A row with a string and no extra value, the form a plain RTS record reads as. The WRTS test sets
// the third field true and fills the fourth.
CsfEntry row(const QString& name, const QString& value) {
    return {name, value, false, {}};
}

// The temporary folder is removed on return, after ReadCsf has already built its result.
CsfReadResult readBytesAsCsf(const QByteArray& bytes) {
    TempFolder folder;
    const QString path = folder.file(QStringLiteral("t.csf"));
    writeBytes(path, bytes);
    return ReadCsf(path);
}

// Hidden files are listed too, so a leftover temporary file beside the target would show up.
QStringList filesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden);
}

CsfEntry withoutString(const QString& name) {
    CsfEntry entry;
    entry.Name = name;
    entry.NoString = true;
    return entry;
}

} // namespace

TEST(CsfFile, OneRowWithLanguage3IsTheFiftySevenByteFile) {
    TempFolder folder;
    const QString path = folder.file(QStringLiteral("menu.csf"));
    const Status written = WriteCsf(path, {row(QStringLiteral("MENU:OK"), QStringLiteral("Oui"))}, 3);
    EXPECT_TRUE(written.ok());

    // Worked: a 24-byte header, then a label of 4 + 4 + 4 + 7 = 19 bytes, then a string of 4 + 4 +
    // 3 units × 2 = 14 bytes, gives 57. The header counts 1 label and 1 string, and "Oui" inverted
    // unit by unit gives B0FF 8AFF 96FF.
    const QByteArray expected = QByteArray::fromHex("20465343 03000000 01000000 01000000 00000000 03000000"
                                                    "204C424C 01000000 07000000") +
                                "MENU:OK" + QByteArray::fromHex("20525453 03000000 B0FF8AFF96FF");
    ASSERT_EQ(expected.size(), 57);
    EXPECT_EQ(readBytes(path), expected);

    const CsfReadResult read = ReadCsf(path);
    EXPECT_TRUE(read.ok());
    EXPECT_EQ(read.language, 3);
    EXPECT_EQ(read.table, CsfTable({row(QStringLiteral("MENU:OK"), QStringLiteral("Oui"))}));
}

TEST(CsfFile, ReaderWalksLeniently) {
    struct Case {
        const char* what;
        QByteArray bytes;
        CsfTable rows;
    };
    const QString a = QStringLiteral("A:ONE");
    const QString b = QStringLiteral("B:TWO");
    // Every string after a label makes a row with that label's name, and a string before any label
    // gets an empty name. A label followed by another label or by the end becomes a row without a
    // string. Stray bytes between records are passed over.
    const Case cases[] = {
        {"tags in lower case",
         header(" fsc") + labelRecord("A:ONE", " lbl") + stringRecord(u"un"_s, " rts"),
         {row(a, u"un"_s)}},
        {"two strings after one label",
         header() + labelRecord("A:ONE") + stringRecord(u"un"_s) + stringRecord(u"deux"_s),
         {row(a, u"un"_s), row(a, u"deux"_s)}},
        {"a string before any label",
         header() + stringRecord(u"seul"_s) + labelRecord("B:TWO") + stringRecord(u"deux"_s),
         {row({}, u"seul"_s), row(b, u"deux"_s)}},
        {"a label without a string gives a row without a string",
         header() + labelRecord("A:ONE") + labelRecord("B:TWO") + stringRecord(u"deux"_s),
         {withoutString(a), row(b, u"deux"_s)}},
        {"a label without a string at the end",
         header() + labelRecord("A:ONE") + stringRecord(u"un"_s) + labelRecord("B:TWO"),
         {row(a, u"un"_s), withoutString(b)}},
        {"unknown bytes stepped over 3 at a time",
         header() + "xyz" + labelRecord("A:ONE") + "ABCDEF" + stringRecord(u"un"_s),
         {row(a, u"un"_s)}},
        {"empty name and empty text", header() + labelRecord("") + stringRecord({}), {row({}, {})}},
    };
    // Each case is read from its own file; the case text labels any failure.
    for (const Case& c : cases) {
        const CsfReadResult read = readBytesAsCsf(c.bytes);
        EXPECT_TRUE(read.ok()) << c.what;
        EXPECT_EQ(read.table, c.rows) << c.what;
    }
}

TEST(CsfFile, EachRowIsWrittenAsOneLabelWithItsString) {
    TempFolder folder;
    const QString path = folder.file(QStringLiteral("t.csf"));
    // Duplicate names and an empty row are written as they are, one label and one string each.
    const CsfTable rows = {row(QStringLiteral("A:ONE"), QStringLiteral("un")),
                           row(QStringLiteral("A:ONE"), QStringLiteral("deux")), row({}, {})};
    ASSERT_TRUE(WriteCsf(path, rows, 8).ok());
    // The header's second and third words count labels and strings, three of each here. The fourth
    // word is written as zero and the last holds language 8.
    const QByteArray expected = QByteArray(" FSC", 4) + u32(3) + u32(3) + u32(3) + u32(0) + u32(8) +
                                labelRecord("A:ONE") + stringRecord(u"un"_s) + labelRecord("A:ONE") +
                                stringRecord(u"deux"_s) + labelRecord("") + stringRecord({});
    EXPECT_EQ(readBytes(path), expected);

    // An empty table still gives the whole 24-byte header, with both counts 0.
    ASSERT_TRUE(WriteCsf(path, {}, 0).ok());
    EXPECT_EQ(readBytes(path), QByteArray(" FSC", 4) + u32(3) + u32(0) + u32(0) + u32(0) + u32(0));

    // A row without a string is a label holding none; the header counts labels and strings apart.
    CsfTable withLabelOnly = {withoutString(QStringLiteral("A:ONE")),
                              row(QStringLiteral("B:TWO"), QStringLiteral("deux"))};
    // A value on a row without a string is not written: the expected bytes below hold no
    // "ignored".
    withLabelOnly[0].Value = QStringLiteral("ignored");
    ASSERT_TRUE(WriteCsf(path, withLabelOnly, 3).ok());
    // Two labels but one string: the first label's string count is 0 and no string record follows
    // it.
    EXPECT_EQ(readBytes(path), QByteArray(" FSC", 4) + u32(3) + u32(2) + u32(1) + u32(0) + u32(3) +
                                   QByteArray(" LBL", 4) + u32(0) + u32(5) + "A:ONE" + labelRecord("B:TWO") +
                                   stringRecord(u"deux"_s));
}

TEST(CsfFile, BadFilesGiveMessage18WithTheRowsReadBefore) {
    struct Case {
        const char* what;
        QByteArray bytes;
        CsfReadProblem problem;
        qsizetype rows;
    };
    // One whole label and string, so every case that breaks after it expects 1 row.
    const QByteArray good = labelRecord("A:ONE") + stringRecord(u"un"_s);
    // With labels but no string, the lone label still comes back as a row. The NotCsf cases stop
    // before any row.
    const Case cases[] = {
        {"not a string table", "BIGF" + good, CsfReadProblem::NotCsf, 0},
        {"shorter than a tag", " FS", CsfReadProblem::NotCsf, 0},
        {"only the header", header(), CsfReadProblem::NoStrings, 0},
        {"labels but no string", header() + labelRecord("A:ONE"), CsfReadProblem::NoStrings, 1},
        {"label name past the end", header() + good + labelRecord("B:TWO").chopped(1),
         CsfReadProblem::RecordPastEnd, 1},
        {"text past the end", header() + good + stringRecord(u"deux"_s).chopped(1),
         CsfReadProblem::RecordPastEnd, 1},
        {"string length cut", header() + good + QByteArray(" RTS\x01", 5), CsfReadProblem::RecordPastEnd, 1},
        {"extra value past the end", header() + good + extraStringRecord(u"x"_s, "abc").chopped(1),
         CsfReadProblem::RecordPastEnd, 1},
        {"a length far past the end", header() + good + QByteArray(" RTS", 4) + u32(0xFFFFFFFF),
         CsfReadProblem::RecordPastEnd, 1},
        {"a tag cut short", header() + good + " RT", CsfReadProblem::RecordPastEnd, 1},
    };
    for (const Case& c : cases) {
        const CsfReadResult read = readBytesAsCsf(c.bytes);
        EXPECT_EQ(read.problem, c.problem) << c.what;
        EXPECT_FALSE(read.ok()) << c.what;
        EXPECT_EQ(read.table.size(), c.rows) << c.what;
        EXPECT_EQ(read.failure.action, FailedAction::Read) << c.what;
        EXPECT_FALSE(read.failure.reason.isEmpty()) << c.what;
    }
    // marvok-cli prints the failure as it is: one English line naming the file and the fault.
    const CsfReadResult cut =
        readBytesAsCsf(header() + labelRecord("A:ONE") + QByteArray(" RTS", 4) + u32(9));
    // Worked offset: the 24-byte header plus the "A:ONE" label (4 + 4 + 4 + 5 = 17 bytes) puts the
    // string record at 41. That record claims 9 units, or 18 bytes, but the file ends after its
    // length word.
    EXPECT_EQ(cut.failure.reason,
              QStringLiteral("the file is cut: the record at offset 41 runs past its end"));

    TempFolder folder;
    const QString missing = folder.file(QStringLiteral("missing.csf"));
    // A missing file and a folder both come back Unreadable, and the missing file's message
    // carries the system's wording.
    EXPECT_EQ(ReadCsf(missing).problem, CsfReadProblem::Unreadable);
    EXPECT_EQ(ReadCsf(missing).failure.describe(),
              u"cannot read " + missing + u": No such file or directory");
    EXPECT_EQ(ReadCsf(folder.path()).problem, CsfReadProblem::Unreadable);
}

TEST(CsfFile, MoreThan32767StringsGiveMessage18AfterTheFirst32767) {
    // One label followed by CsfMaxRows + 1 strings, each string making its own row under that
    // label.
    QByteArray bytes = header() + labelRecord("A:ONE");
    const QByteArray string = stringRecord(u"x"_s);
    for (int i = 0; i < CsfMaxRows + 1; ++i)
        bytes += string;
    const CsfReadResult read = readBytesAsCsf(bytes);
    EXPECT_EQ(read.problem, CsfReadProblem::TooManyStrings);
    // Reading stops at the limit, keeping exactly CsfMaxRows rows. The problem offset is the start
    // of the last string record, the first one over the limit.
    EXPECT_EQ(read.table.size(), CsfMaxRows);
    EXPECT_EQ(read.problemOffset, bytes.size() - string.size());

    // With one string fewer, the table holds exactly CsfMaxRows rows and reads without a problem,
    // so reaching the limit is allowed.
    bytes.chop(string.size());
    EXPECT_TRUE(readBytesAsCsf(bytes).ok());
}

TEST(CsfFile, TextIsWholeUtf16WithEveryBitInverted) {
    // Latin-1, Windows-1252 only, Cyrillic, Hangul and a character beyond 16 bits.
    const QString text = QStringLiteral("é€œ“Жук한😀");
    // Nine characters take ten UTF-16 units because the emoji is a surrogate pair. Each unit is
    // stored inverted, low byte first: é (0x00E9) gives 16 FF.
    const QByteArray units = QByteArray::fromHex("16FF 53DF ACFE E3DF E9FB BCFB C5FB A32A C227 FF21");
    TempFolder folder;
    const QString path = folder.file(QStringLiteral("t.csf"));
    ASSERT_TRUE(WriteCsf(path, {row(QStringLiteral("T:X"), text)}, 0).ok());
    const QByteArray bytes = readBytes(path);
    // The length word before the text is 10, counting code units rather than characters.
    EXPECT_EQ(bytes.right(units.size() + 4), u32(quint32(text.size())) + units);

    const CsfReadResult read = ReadCsf(path);
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(read.table.value(0).Value, text);
}

TEST(CsfFile, WrtsStringsKeepTheirExtraValue) {
    // Language 2, a header whose counts 99 and 98 match nothing, and a lower-case "wrts" tag with
    // an empty extra value.
    const QByteArray original = header(" FSC", 2) + labelRecord("SPEECH:HELLO") +
                                extraStringRecord(u"Hallo"_s, "hello.wav") + labelRecord("A:ONE") +
                                extraStringRecord(u"un"_s, "", "wrts");
    const CsfReadResult read = readBytesAsCsf(original);
    ASSERT_TRUE(read.ok());
    // Both WRTS records give rows with the third field true and their extra bytes kept, even when
    // there are none.
    EXPECT_EQ(read.table, CsfTable({{u"SPEECH:HELLO"_s, u"Hallo"_s, true, "hello.wav"},
                                    {u"A:ONE"_s, u"un"_s, true, {}}}));

    TempFolder folder;
    const QString path = folder.file(QStringLiteral("t.csf"));
    ASSERT_TRUE(WriteCsf(path, read.table, quint8(read.language)).ok());
    // Written back, the counts are worked out again (2 labels, 2 strings). The lower-case tag
    // comes out as "WRTS" with a zero-length extra word.
    const QByteArray expected = QByteArray(" FSC", 4) + u32(3) + u32(2) + u32(2) + u32(0) + u32(2) +
                                labelRecord("SPEECH:HELLO") + extraStringRecord(u"Hallo"_s, "hello.wav") +
                                labelRecord("A:ONE") + extraStringRecord(u"un"_s, "");
    EXPECT_EQ(readBytes(path), expected);
}

TEST(CsfFile, LabelOutsideWindows1252IsRefusedAndNothingIsWritten) {
    TempFolder folder;
    const QString path = folder.file(QStringLiteral("t.csf"));
    writeBytes(path, "old");
    // Œ and € fit Windows-1252, so the first label passes; the Cyrillic second label is the one
    // the message names.
    const Status written = WriteCsf(
        path, {row(QStringLiteral("Œuvre:€"), {}), row(QStringLiteral("ЖУК:1"), QStringLiteral("x"))}, 0);
    ASSERT_FALSE(written.ok());
    EXPECT_EQ(written.failure().action, FailedAction::Encode);
    EXPECT_EQ(written.failure().describe(),
              u"cannot store " + path +
                  u": the label \"ЖУК:1\" holds a character that Windows-1252 cannot hold");
    // The refusal comes before anything is written: the old bytes stay and no other file appears
    // in the folder.
    EXPECT_EQ(readBytes(path), QByteArray("old"));
    EXPECT_EQ(filesIn(folder.path()), QStringList{QStringLiteral("t.csf")});
}

TEST(CsfFile, AFailedWriteIsReportedAndLeavesTheFileAsItWas) {
    TempFolder folder;
    // Four thousand characters take 8000 bytes of text, well past the 1 KiB limit set below.
    const CsfTable rows = {row(QStringLiteral("A:ONE"), QString(4000, QChar(u'x')))};

    const QString missingFolder = folder.file(QStringLiteral("nowhere/t.csf"));
    const Status noFolder = WriteCsf(missingFolder, rows, 0);
    ASSERT_FALSE(noFolder.ok());
    EXPECT_EQ(noFolder.failure().systemError, ENOENT);
    EXPECT_EQ(noFolder.failure().describe(),
              u"cannot write " + missingFolder + u": No such file or directory");
    EXPECT_FALSE(QFileInfo::exists(missingFolder));

    // A disk that fills up in the middle of the write: files may not grow past 1 KiB.
    const QString path = folder.file(QStringLiteral("t.csf"));
    writeBytes(path, "old");
    // Ignoring SIGXFSZ makes a write past the size limit fail with EFBIG instead of ending the
    // process.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit previous{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
    rlimit small = previous;
    small.rlim_cur = 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const Status full = WriteCsf(path, rows, 0);
    // The old limit and handler come back before any ASSERT can return early, so later tests do
    // not run under the 1 KiB limit.
    setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousHandler);

    ASSERT_FALSE(full.ok());
    EXPECT_EQ(full.failure().systemError, EFBIG);
    EXPECT_EQ(full.failure().reason, QStringLiteral("File too large"));
    // The failed write leaves the old bytes and no temporary file in the folder.
    EXPECT_EQ(readBytes(path), QByteArray("old"));
    EXPECT_EQ(filesIn(folder.path()), QStringList{QStringLiteral("t.csf")});
}

// Opening a game's table and saving it unchanged gives its bytes back, the header's counts and the
// label that holds no string included.
TEST(CsfRealFiles, ReadAndWrittenBackGiveTheSameBytes) {
    MARVOK_REQUIRE_REAL_FIXTURES();
    struct Case {
        const char* file;
        int language;
        qsizetype rows;
        const char* labelWithoutString; // or nullptr
    };
    // The Korean table holds one label without a string, which the written copy must keep for the
    // bytes to match.
    const Case cases[] = {{"zh-mod-english.csf", 0, 676, nullptr},
                          {"bfme-korean.csf", 15, 7954, "TOOLTIP:InvalidGameVersion"}};
    TempFolder folder;
    for (const Case& c : cases) {
        const QString path = marvok::test::realFixturesFolder() + u'/' + QString::fromUtf8(c.file);
        const CsfReadResult read = ReadCsf(path);
        ASSERT_TRUE(read.ok()) << c.file;
        EXPECT_EQ(read.language, c.language) << c.file;
        EXPECT_EQ(read.table.size(), c.rows) << c.file;
        const auto withoutString =
            std::count_if(read.table.begin(), read.table.end(), [](const CsfEntry& e) { return e.NoString; });
        EXPECT_EQ(withoutString, c.labelWithoutString ? 1 : 0) << c.file;
        if (c.labelWithoutString) {
            EXPECT_TRUE(std::any_of(read.table.begin(), read.table.end(), [&c](const CsfEntry& e) {
                return e.NoString && e.Name == QLatin1String(c.labelWithoutString);
            })) << c.file;
        }

        const QString copy = folder.file(QString::fromUtf8(c.file));
        ASSERT_TRUE(WriteCsf(copy, read.table, quint8(read.language)).ok()) << c.file;
        // Comparing with EXPECT_TRUE keeps a failure from printing both whole files.
        EXPECT_TRUE(readBytes(copy) == readBytes(path)) << c.file;
    }
}

TEST(CsfRealFiles, KoreanTableReadsInHangul) {
    MARVOK_REQUIRE_REAL_FIXTURES();
    const CsfReadResult read = ReadCsf(marvok::test::realFixturesFolder() + u"/bfme-korean.csf");
    ASSERT_TRUE(read.ok());
    const auto gold = std::find_if(read.table.begin(), read.table.end(),
                                   [](const CsfEntry& e) { return e.Name == u"Color:Gold"_s; });
    ASSERT_NE(gold, read.table.end());
    EXPECT_EQ(gold->Value, QStringLiteral("금색"));
    const auto hangul = std::count_if(read.table.begin(), read.table.end(), [](const CsfEntry& e) {
        return std::any_of(e.Value.begin(), e.Value.end(),
                           [](QChar c) { return c.unicode() >= 0xAC00 && c.unicode() <= 0xD7A3; });
    });
    // Hangul syllables lie in U+AC00 to U+D7A3. More than nine tenths of rows must hold one, and
    // with integer division 7954 rows need more than 7158.
    EXPECT_GT(hangul, read.table.size() * 9 / 10);
}
