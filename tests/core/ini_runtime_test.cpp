/*
 * Exercises INIRuntime's ReadINI and WriteINI against real files in a temporary folder. Each test
 * writes raw bytes with test::writeBytes, calls the runtime through the fixture, then compares the
 * values read back or the exact bytes on disk from test::readBytes. Reads are checked for
 * case-insensitive, first-match lookup, trimming and the 254-character cut. Writes are checked for
 * in-place replacement, appending to a section or the file, keeping line ends, byte-order mark and
 * unrelated bytes, and choosing between Windows-1252 and UTF-8. Failure cases check that WriteINI
 * returns "0" and leaves the disk as it was, and that ReadINI reports an unreadable path through
 * an optional Failure.
 */
#include "core/ini_runtime.h"

#include "tests/support/failing_writes.h"
#include "tests/support/test_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace marvok;
using marvok::test::TempFolder;

namespace {

// Gives each test a fresh temporary folder and one INIRuntime; the helpers turn C-string names
// into QStrings and always target test.ini in that folder.
class IniTest : public ::testing::Test {
protected:
    QString read(const char* section, const char* key) {
        return ini.ReadINI(QString::fromUtf8(section), QString::fromUtf8(key), file);
    }
    // WriteINI answers with a string rather than a bool: "1" when the write went through and "0"
    // when it did not, as the tests below check.
    QString write(const char* section, const char* key, const QString& value) {
        return ini.WriteINI(QString::fromUtf8(section), QString::fromUtf8(key), value, file);
    }

    TempFolder dir;
    // Members are built in declaration order, so dir exists before its file path is taken; nothing
    // is created here, so test.ini is absent until a test writes it.
    QString file = dir.file(QStringLiteral("test.ini"));
    INIRuntime ini;
};

} // namespace

// The content has a comment line, a duplicate key in another case, a second section named [infos]
// and a final section using bare LF line ends.
TEST_F(IniTest, ReadsLikeTheWindowsProfileFunctions) {
    test::writeBytes(file, ";Fichier de langue pour Marvok\r\n"
                           "[Infos]\r\n"
                           "Language = English \r\n"
                           "\r\n"
                           "; Version=commented\r\n"
                           "Version=2.2.5=beta\r\n"
                           "language=second\r\n"
                           "[infos]\r\n"
                           "Traductor=from a second section\r\n"
                           "[LNG]\n"
                           "Save=Save\n"
                           "NoValue\n"
                           "Empty=\n");
    struct Case {
        const char* section;
        const char* key;
        const char* value;
    };
    // Each row is section, key and expected text; a missing section, a missing key, a line without
    // "=" and an empty value all read as the empty string.
    const Case cases[] = {
        {"Infos", "Language", "English"},   // blanks around the value dropped
        {"INFOS", "LANGUAGE", "English"},   // names without regard to case, first match wins
        {"Infos", "Version", "2.2.5=beta"}, // after the first "="
        {"Infos", "Traductor", ""},         // only the first matching section counts
        {"LNG", "Save", "Save"},            // LF line ends
        {"LNG", "NoValue", ""},
        {"LNG", "Empty", ""},
        {"Missing", "Save", ""},
        {"LNG", "Missing", ""},
    };
    // The streamed section/key names the failing row, since every row runs inside this one test.
    for (const Case& c : cases)
        EXPECT_EQ(read(c.section, c.key), QString::fromUtf8(c.value)) << c.section << "/" << c.key;
    // A file that does not exist reads as an empty QString and fails nothing.
    EXPECT_EQ(
        ini.ReadINI(QStringLiteral("LNG"), QStringLiteral("Save"), dir.file(QStringLiteral("none.ini"))),
        QString());
}

// 300 characters are written and 254 kept, so the read returns the first 254 x's and drops the
// other 46.
TEST_F(IniTest, LongValuesAreCutTo254Characters) {
    const QString value(300, u'x');
    test::writeBytes(file, "[S]\r\nK=" + value.toLatin1() + "\r\n");
    EXPECT_EQ(read("S", "K"), QString(254, u'x'));
}

TEST_F(IniTest, WritesCreateAppendAndReplaceInPlace) {
    // A file that does not yet exist is created holding the header and the entry, both ending in
    // CR LF.
    EXPECT_EQ(write("Gen", "Options", QStringLiteral("noshellmap,win")), QStringLiteral("1"));
    EXPECT_EQ(test::readBytes(file), QByteArray("[Gen]\r\nOptions=noshellmap,win\r\n"));

    const QByteArray original = "; comment kept\r\n"
                                "[A]\r\n"
                                "one = 1\r\n"
                                "  \r\n"
                                "odd line\r\n"
                                "[B]\n"
                                "x=1\n"
                                "[a]\r\n"
                                "one=duplicate";
    test::writeBytes(file, original);
    // Section "a" and key "ONE" match the first [A] and its "one" regardless of case; the line is
    // rewritten as one=first, keeping the file's spelling of the key and dropping the spaces
    // around "=".
    EXPECT_EQ(write("a", "ONE", QStringLiteral("first")), QStringLiteral("1"));
    // two=2 lands right after the last entry line of [A], ahead of the blank line and "odd line"
    // that still belong to that section.
    EXPECT_EQ(write("A", "two", QStringLiteral("2")), QStringLiteral("1"));
    // A section found nowhere is appended at the end of the file; the last line, which had no line
    // end, first gets CR LF.
    EXPECT_EQ(write("C", "k", QStringLiteral("v")), QStringLiteral("1"));
    EXPECT_EQ(test::readBytes(file), QByteArray("; comment kept\r\n"
                                                "[A]\r\n"
                                                "one=first\r\n"
                                                "two=2\r\n"
                                                "  \r\n"
                                                "odd line\r\n"
                                                "[B]\n"
                                                "x=1\n"
                                                "[a]\r\n"
                                                "one=duplicate\r\n"
                                                "[C]\r\n"
                                                "k=v\r\n"));
    // Reading back shows the first [A] now holds the new value, while the second [a] is still
    // ignored.
    EXPECT_EQ(read("A", "one"), QStringLiteral("first"));
}

TEST_F(IniTest, AKeyGoesAtTheEndOfAnEmptySection) {
    // With no entries in [Empty], the key goes straight after its header, before the header of
    // [Next].
    test::writeBytes(file, "[Empty]\r\n[Next]\r\nk=v\r\n");
    write("Empty", "k", QStringLiteral("new"));
    EXPECT_EQ(test::readBytes(file), QByteArray("[Empty]\r\nk=new\r\n[Next]\r\nk=v\r\n"));
}

TEST_F(IniTest, TextIsWindows1252UnlessItCannotBe) {
    // é fits the code page, so the file holds the single byte E9 for it, and reading decodes it
    // back.
    write("S", "K", QStringLiteral("Démarrage"));
    EXPECT_EQ(test::readBytes(file), QByteArray("[S]\r\nK=D\xE9marrage\r\n"));
    EXPECT_EQ(read("S", "K"), QStringLiteral("Démarrage"));
    // A path this file system allows but the code page cannot hold turns the file into UTF-8.
    write("S", "Path", QStringLiteral("/home/\u4E2D/é"));
    // The whole file is rewritten as UTF-8, so the earlier K value changes bytes too: E9 becomes
    // C3 A9.
    EXPECT_EQ(test::readBytes(file),
              QByteArray("[S]\r\nK=D\xC3\xA9marrage\r\nPath=/home/\xE4\xB8\xAD/\xC3\xA9\r\n"));
    EXPECT_EQ(read("S", "K"), QStringLiteral("Démarrage"));
    EXPECT_EQ(read("S", "Path"), QStringLiteral("/home/\u4E2D/é"));
}

TEST_F(IniTest, ALineBreakInAValueCannotForgeEntries) {
    // Each CR LF pair in the value comes back as one space, so the value stays on one line and no
    // [Evil] section exists.
    write("S", "K", QStringLiteral("a\r\n[Evil]\r\nX=1"));
    EXPECT_EQ(read("S", "K"), QStringLiteral("a [Evil] X=1"));
    EXPECT_EQ(read("Evil", "X"), QString());
}

TEST_F(IniTest, AFolderThatCannotBeWrittenGivesZeroAndNoFile) {
    test::writeBytes(dir.file(QStringLiteral("plainfile")), "x");
    // The parent path is a regular file, so no folder can hold test.ini there.
    EXPECT_EQ(ini.WriteINI(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("V"),
                           dir.file(QStringLiteral("plainfile/test.ini"))),
              QStringLiteral("0"));
    // A missing parent folder is not created either, as the check that follows confirms.
    EXPECT_EQ(ini.WriteINI(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("V"),
                           dir.file(QStringLiteral("missing/test.ini"))),
              QStringLiteral("0"));
    EXPECT_FALSE(QFile::exists(dir.file(QStringLiteral("missing"))));
}

TEST_F(IniTest, GarbageIsReadAsFarAsItMakesSenseAndKeptOnWrite) {
    // Starts with a NUL and non-text bytes, then unclosed headers "[bad" and "[unterminated", then
    // a real [S] section.
    const char raw[] = "\x00\xFF\xFE[bad\r\n[unterminated\r\nK=before\r\n[S]\r\nK=v\r\n";
    // sizeof counts the literal's closing NUL, hence the -1; the explicit length keeps the leading
    // NUL from cutting the array short.
    QByteArray garbage(raw, sizeof(raw) - 1);
    garbage += QByteArray(100000, '\x01') + "\r\n";
    test::writeBytes(file, garbage);
    EXPECT_EQ(read("S", "K"), QStringLiteral("v"));
    // A header without "]" opens no section, so K=before belongs to none.
    EXPECT_EQ(read("unterminated", "K"), QString());
    EXPECT_EQ(write("S", "K", QStringLiteral("w")), QStringLiteral("1"));
    QByteArray expected = garbage;
    // Only the bytes of the one replaced line change; everything else, the NUL and the 100000-byte
    // run included, is kept.
    expected.replace("[S]\r\nK=v", "[S]\r\nK=w");
    EXPECT_EQ(test::readBytes(file), expected);
}

TEST_F(IniTest, ALastLineEndingInALoneCarriageReturnKeepsTheNewSectionApart) {
    test::writeBytes(file, "[Infos]\r\nLanguage=English\r");
    EXPECT_EQ(write("LNG", "Save", QStringLiteral("Save")), QStringLiteral("1"));
    // The trailing lone CR is completed to CR LF before [LNG] is appended, so the new header
    // starts its own line.
    EXPECT_EQ(test::readBytes(file), QByteArray("[Infos]\r\nLanguage=English\r\n[LNG]\r\nSave=Save\r\n"));
    EXPECT_EQ(read("LNG", "Save"), QStringLiteral("Save"));
    EXPECT_EQ(read("Infos", "Language"), QStringLiteral("English"));
}

// The bytes of "Ã©" in Windows-1252 are the UTF-8 of "é": written as they are, they would read back
// as another text.
TEST_F(IniTest, Windows1252BytesThatWouldReadAsUtf8MakeTheFileUtf8) {
    // Ã© is read back as written, not as é.
    EXPECT_EQ(write("S", "K", QStringLiteral("Ã©")), QStringLiteral("1"));
    EXPECT_EQ(read("S", "K"), QStringLiteral("Ã©"));

    // Windows-1252 only through the line the write replaces.
    test::writeBytes(file, "[S]\r\nName=\xC3\xA9\r\nOld=\xFF\r\n");
    // FF cannot appear in UTF-8, so this file reads as Windows-1252 and C3 A9 reads as two
    // characters.
    ASSERT_EQ(read("S", "Name"), QStringLiteral("Ã©"));
    EXPECT_EQ(write("S", "Old", QStringLiteral("x")), QStringLiteral("1"));
    // After Old is rewritten, Name must still read as the same two characters, whatever encoding
    // the rewritten file uses.
    EXPECT_EQ(read("S", "Name"), QStringLiteral("Ã©"));
    EXPECT_EQ(read("S", "Old"), QStringLiteral("x"));
}

TEST_F(IniTest, AWriteThatFailsPartWayLeavesTheFileAsItWas) {
    // 200 KiB of comment makes the rewritten file larger than the 64 KiB limit, so the write fails
    // after some bytes have gone out.
    const QByteArray original = "[S]\r\nK=old\r\n;" + QByteArray(200 * 1024, 'c') + "\r\n";
    test::writeBytes(file, original);
    const auto outcome = test::runWithFileSizeLimit(
        64 * 1024, [&]() -> QString { return write("S", "K", QStringLiteral("new")); });
    EXPECT_EQ(outcome, QStringLiteral("0"));
    EXPECT_EQ(test::readBytes(file), original);
    // The folder lists only test.ini; Hidden also catches dot-files, so no temporary file is left
    // beside it.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{QStringLiteral("test.ini")});
}

TEST_F(IniTest, NewLinesEndAsTheFilesLinesDo) {
    struct Case {
        const char* name;
        QByteArray original;
        QByteArray expected; // after S/K=new, S/Added=1, New/K=v
    };
    // The file's LF or CR LF style and a UTF-8 byte-order mark carry into every added line, and a
    // new file gets CR LF; a comment ending in a backslash does not swallow the [S] line.
    const Case cases[] = {
        {"LF", "; comment \\\n[S]\nK=old\n", "; comment \\\n[S]\nK=new\nAdded=1\n[New]\nK=v\n"},
        {"LF, no end after the last line", "[S]\nK=old", "[S]\nK=new\nAdded=1\n[New]\nK=v\n"},
        {"CR LF", "[S]\r\nK=old\r\n", "[S]\r\nK=new\r\nAdded=1\r\n[New]\r\nK=v\r\n"},
        {"LF with a byte-order mark", "\xEF\xBB\xBF[S]\nK=old\n",
         "\xEF\xBB\xBF[S]\nK=new\nAdded=1\n[New]\nK=v\n"},
        {"a new file", QByteArray(), "[S]\r\nK=new\r\nAdded=1\r\n[New]\r\nK=v\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts over from no file, so one case's bytes cannot leak into the next.
        QFile::remove(file);
        // The null QByteArray of the new-file case means nothing is written, unlike an empty but
        // non-null array, which would create an empty file.
        if (!c.original.isNull())
            test::writeBytes(file, c.original);
        EXPECT_EQ(write("S", "K", QStringLiteral("new")), QStringLiteral("1"));
        EXPECT_EQ(write("S", "Added", QStringLiteral("1")), QStringLiteral("1"));
        EXPECT_EQ(write("New", "K", QStringLiteral("v")), QStringLiteral("1"));
        EXPECT_EQ(test::readBytes(file), c.expected);
    }
}

// A file that exists but cannot be read reads as empty, says so to whoever asks, and is never
// replaced by a file holding only the new entry.
TEST_F(IniTest, AFileThatCannotBeReadIsNeverReplaced) {
    const QString folderInPlace = dir.file(QStringLiteral("folder.ini"));
    // A folder named folder.ini, holding a file, takes the path of the INI file.
    QDir().mkpath(folderInPlace);
    test::writeBytes(folderInPlace + QStringLiteral("/inside"), "kept");
    const QString fifo = dir.file(QStringLiteral("fifo.ini"));
    // mkfifo returns 0 on success; ASSERT stops the test if the FIFO cannot be made.
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo), 0600), 0);
    for (const QString& path : {folderInPlace, fifo}) {
        SCOPED_TRACE(path.toStdString());
        Failure failure;
        // ReadINI still returns an empty value but fills the optional Failure with the path it
        // could not read.
        EXPECT_EQ(ini.ReadINI(QStringLiteral("S"), QStringLiteral("K"), path, &failure), QString());
        EXPECT_EQ(failure.path, path);
        EXPECT_EQ(ini.WriteINI(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("v"), path),
                  QStringLiteral("0"));
        // Neither path was turned into a regular file by the failed write.
        EXPECT_FALSE(QFileInfo(path).isFile());
    }
    // The file inside the folder keeps its content.
    EXPECT_EQ(test::readBytes(folderInPlace + QStringLiteral("/inside")), "kept");
    // A fifo is a "system" entry for QDir.
    EXPECT_EQ(
        QDir(dir.path()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot | QDir::Hidden),
        QStringList({QStringLiteral("fifo.ini"), QStringLiteral("folder.ini")}));
    // Absent is no failure.
    Failure none;
    EXPECT_EQ(
        ini.ReadINI(QStringLiteral("S"), QStringLiteral("K"), dir.file(QStringLiteral("no.ini")), &none),
        QString());
    // A path that simply does not exist leaves Failure's path empty.
    EXPECT_TRUE(none.path.isEmpty());
}
