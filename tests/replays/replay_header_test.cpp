/*
 * Tests the replay header reader: which leading magic marks a replay, how the version, map and
 * slot list are found by their marks inside a fixed-size window, how a map path becomes a display
 * name, and how files are read only up to that window, with failures described. Headers are built
 * either through the replay writer, so the marks sit where a real recording puts them, or by
 * placing raw bytes into a zero-filled window that starts with the magic.
 */
#include "replays/replay_header.h"

#include "replays/replay_writer.h"
#include "tests/replays/test_bytes.h"
#include "tests/support/test_files.h"

#include <cerrno>
#include <gtest/gtest.h>

using namespace marvok;
using marvok::test::raw;

namespace {

// Widens ASCII text to UTF-16 little-endian by appending a zero byte after each character, so
// "Version" becomes 14 bytes; the loop stops at the first zero of the C string.
QByteArray utf16(const char* text) {
    QByteArray bytes;
    for (const char* c = text; *c; ++c) {
        bytes.append(*c);
        bytes.append('\0');
    }
    return bytes;
}

// A Zero Hour header around the given game information.
QByteArray zeroHourHeader(const QByteArray& gameInformation,
                          const QString& version = QStringLiteral("Version 1.04"),
                          const QString& title = QStringLiteral("Last Replay")) {
    // Only the title, version text and game information are set; every other field keeps
    // ReplayRecording's defaults before replayBytes lays the recording out.
    ReplayRecording recording;
    recording.title = title;
    recording.versionText = version;
    recording.gameInformation = gameInformation;
    return replayBytes(recording);
}

// Bytes placed at `offset` of a window of zeros that begins with the magic.
QByteArray placedAt(qsizetype offset, const QByteArray& bytes, qsizetype size = ReplayHeaderWindowSize) {
    // The copy is clipped at the window's end: a value longer than the space left keeps only size
    // - offset bytes, so the cases below can make a value run into the edge.
    QByteArray header(size, '\0');
    header.replace(0, 6, "GENREP");
    // Taken together, the window-edge cases only hold for a window of 2048 bytes: 2030 + "M="
    // leaves 16 bytes of the value, 2020 + 16 bytes of "Version " leaves six UTF-16 characters
    // "1.0000", and 2040 + "M=x;S=" leaves "ab".
    header.replace(offset, std::min(bytes.size(), size - offset), bytes.left(size - offset));
    return header;
}

} // namespace

// The magic must start at offset zero and be complete; a one-byte-short prefix, another format's
// header holding the same marks, and empty input are all rejected.
TEST(ReplayHeader, OnlyTheGamesMagicsAreReplays) {
    EXPECT_TRUE(parseReplayHeader("GENREP"));
    EXPECT_TRUE(parseReplayHeader("BFMEREPL\x01\x02"));
    EXPECT_FALSE(parseReplayHeader("GENRE"));
    EXPECT_FALSE(parseReplayHeader("BFMEREP"));
    EXPECT_FALSE(parseReplayHeader(""));
    EXPECT_FALSE(parseReplayHeader(raw("RIFF\0\0\0\0M=maps/x;S=HAnna;")));
    EXPECT_FALSE(parseReplayHeader("xGENREP"));
}

TEST(ReplayHeader, ValuesAreFoundByTheirMarks) {
    struct Case {
        const char* what;
        QByteArray header;
        const char* version;
        const char* map;
        bool hasSlotList;
        const char* slotList;
    };
    // The cases pin down the search rules: the map follows an M= not preceded by a letter, the
    // slot list is the first S= after a semicolon that comes after the map mark (or anywhere
    // without one), values stop at a semicolon or a zero byte, the version is what follows
    // "Version" and one space, and a title containing "Version" does not supply it.
    const Case cases[] = {
        {"worked example", zeroHourHeader("M=maps/TOURNAMENT Desert;MC=...;S=HAnna,...:CE,...:O:X:X:X:X:X;"),
         "1.04", "Tournament desert", true, "HAnna,...:CE,...:O:X:X:X:X:X"},
        {"the M of the magic does not stop the map search", raw("BFMEREPL\0\0M=Alpine;S=X;"), "", "Alpine",
         true, "X"},
        {"M followed by another letter is passed over", zeroHourHeader("MC=1;MS=2;M=03maps/a;S=O;"), "1.04",
         "A", true, "O"},
        {"one separator is skipped", zeroHourHeader("M=x;S=;", QStringLiteral("Version 1.00")), "1.00", "X",
         true, ""},
        {"two spaces keep the second", zeroHourHeader("M=x;S=;", QStringLiteral("Version  2")), " 2", "X",
         true, ""},
        {"a title holding Version",
         zeroHourHeader("M=x;S=;", QStringLiteral("Version 1.04"), QStringLiteral("Version 9 test")), "1.04",
         "X", true, ""},
        {"S= before the map is not the slot list", zeroHourHeader("US=1;S=early;M=x;XS=no;S=late;"), "1.04",
         "X", true, "late"},
        {"S= must follow a semicolon", zeroHourHeader("M=x;MS=2;XS=HAnna;"), "1.04", "X", false, ""},
        {"no M= still finds the slot list", zeroHourHeader("US=1;S=CE,1,2,3,0;"), "1.04", "", true,
         "CE,1,2,3,0"},
        {"no Version mark", raw("GENREP\0\0M=x;S=O:X;"), "", "X", true, "O:X"},
        {"values end at the zero of the game information", raw("GENREP\0M=Alpine\0;S=O\0:X;"), "", "Alpine",
         true, "O"},
        {"nothing but the magic", QByteArray("GENREP"), "", "", false, ""},
        {"a value runs to the end of the window", placedAt(2030, "M=" + QByteArray(40, 'a')), "",
         "Aaaaaaaaaaaaaaaa", false, ""},
        {"a version runs to the end of the window", placedAt(2020, utf16("Version 1.0000000000")), "1.0000",
         "", false, ""},
        {"a version mark at the end of the window", placedAt(2034, utf16("Version")), "", "", false, ""},
        {"marks past the window are not read",
         placedAt(2040, "M=x;S=abcdef;S=late;" + utf16("Version 1.04"), 2100), "", "X", true, "ab"},
    };
    // ASSERT_TRUE ends the whole test at the first rejected header; each expectation carries the
    // case's label so a failure names its case.
    for (const Case& c : cases) {
        const std::optional<ReplayHeader> header = parseReplayHeader(c.header);
        ASSERT_TRUE(header) << c.what;
        EXPECT_EQ(header->version, QString::fromUtf8(c.version)) << c.what;
        EXPECT_EQ(header->map, QString::fromUtf8(c.map)) << c.what;
        EXPECT_EQ(header->hasSlotList, c.hasSlotList) << c.what;
        EXPECT_EQ(header->slotList, QByteArray(c.slotList)) << c.what;
    }
}

// The tail after the last slash is given an uppercase first character and lowercase rest; a
// trailing slash or empty value gives an empty name, and bytes that are not valid UTF-8 are read
// as Windows-1252, so both spellings of the accented E give the same result.
TEST(ReplayHeader, MapNameIsWhatFollowsTheLastSlashCapitalised) {
    struct Case {
        QByteArray value;
        const char* name;
    };
    const Case cases[] = {
        {"03maps/alpine assault", "Alpine assault"},
        {"03userdata/maps/defcon6", "Defcon6"},
        {"maps/TOURNAMENT Desert", "Tournament desert"},
        {"Alpine", "Alpine"},
        {"a/b/c", "C"},
        {"03maps/", ""},
        {"", ""},
        {"03maps/\xc3\xa9"
         "CLAIR",
         "\xc3\x89"
         "clair"}, // UTF-8
        {"03maps/\xe9"
         "CLAIR",
         "\xc3\x89"
         "clair"}, // Windows-1252
    };
    for (const Case& c : cases)
        EXPECT_EQ(mapDisplayName(c.value), QString::fromUtf8(c.name)) << c.value.toStdString();
}

TEST(ReplayHeader, FilesAreReadUpToTheWindowOnly) {
    test::TempFolder dir;
    // 5000 bytes with a second magic past the window, which the window read must leave out.
    const QByteArray longFile = placedAt(100, "M=alpine;S=HAnna;", 5000) + "GENREP";
    test::writeBytes(dir.file(QStringLiteral("long.rep")), longFile);
    test::writeBytes(dir.file(QStringLiteral("short.rep")), raw("GENREP\0M=x"));

    EXPECT_EQ(readHeaderWindow(dir.file(QStringLiteral("long.rep"))), longFile.left(ReplayHeaderWindowSize));
    EXPECT_EQ(readHeaderWindow(dir.file(QStringLiteral("short.rep"))), raw("GENREP\0M=x"));
    // The short file is still a replay with map X; it holds no S= mark, so there is no slot list.
    const std::optional<ReplayHeader> shortHeader = readReplayHeader(dir.file(QStringLiteral("short.rep")));
    ASSERT_TRUE(shortHeader);
    EXPECT_EQ(shortHeader->map, QStringLiteral("X"));
    EXPECT_FALSE(shortHeader->hasSlotList);

    // One Failure serves both calls, so the second description must replace the first; a missing
    // file reports the system's text and ENOENT, a file without the magic reports "not a replay".
    Failure failure;
    EXPECT_FALSE(readReplayHeader(dir.file(QStringLiteral("missing.rep")), &failure));
    EXPECT_EQ(failure.describe(), QStringLiteral("cannot read %1: No such file or directory")
                                      .arg(dir.file(QStringLiteral("missing.rep"))));
    EXPECT_EQ(failure.systemError, ENOENT);
    test::writeBytes(dir.file(QStringLiteral("other.rep")), "RIFF");
    EXPECT_FALSE(readReplayHeader(dir.file(QStringLiteral("other.rep")), &failure));
    EXPECT_EQ(failure.describe(),
              QStringLiteral("cannot read %1: not a replay").arg(dir.file(QStringLiteral("other.rep"))));
}
