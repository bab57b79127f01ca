/*
 * Tests RegistryRuntime, which keeps registry values in a text file in the registry-editor export
 * format at the path given to its constructor. Each test works on a store in a temporary folder,
 * calls the Save, Get and Delete methods, and checks the values read back, the Status they return
 * or the exact bytes on disk. The cases cover value kinds, case-insensitive names, creation of
 * parent keys, in-place edits that keep unrelated lines, older and UTF-16 exports, line ends and
 * byte-order marks, and failed writes that leave the store untouched. defaultStorePath is checked
 * against the environment variables it reads.
 */
#include "core/registry_runtime.h"

#include "tests/support/failing_writes.h"
#include "tests/support/test_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace marvok;
using marvok::test::TempFolder;

namespace {

// One backslash separates each key level; the C++ literal doubles them.
const QString kKey = QStringLiteral("Software\\Quillon\\Marvok\\2.0");

class RegistryTest : public ::testing::Test {
protected:
    TempFolder dir;
    // The config/marvok folders do not exist yet; reads must not create them and the first save
    // must.
    QString store = dir.file(QStringLiteral("config/marvok/registry.reg"));
    // dir and store are declared first, so store is ready when registry is built from it.
    RegistryRuntime registry{store};
};

} // namespace

TEST_F(RegistryTest, KindsAreKeptApartAndAbsentMeansEmpty) {
    EXPECT_TRUE(registry
                    .SaveString(HKEY_LOCAL_MACHINE, kKey, QStringLiteral("TradFileName"),
                                QStringLiteral("C:\\a \"b\".lng"))
                    .ok());
    // A negative DWORD round-trips as -42.
    EXPECT_TRUE(registry.SaveDword(HKEY_LOCAL_MACHINE, kKey, QStringLiteral("Count"), -42).ok());

    EXPECT_EQ(registry.GetString(HKEY_LOCAL_MACHINE, kKey, QStringLiteral("tradfilename")),
              QStringLiteral("C:\\a \"b\".lng"));
    EXPECT_EQ(registry.GetDword(HKEY_LOCAL_MACHINE, kKey, QStringLiteral("Count")), -42);
    // Each kind is read only by its own getter: a DWORD read as a string is empty, and a string
    // read as a DWORD is 0.
    EXPECT_EQ(registry.GetString(HKEY_LOCAL_MACHINE, kKey, QStringLiteral("Count")), QString());
    EXPECT_EQ(registry.GetDword(HKEY_LOCAL_MACHINE, kKey, QStringLiteral("TradFileName")), 0);
    EXPECT_EQ(registry.GetString(HKEY_LOCAL_MACHINE, kKey, QStringLiteral("Missing")), QString());
    // Hives are separate: the same key under HKEY_CURRENT_USER holds nothing.
    EXPECT_EQ(registry.GetString(HKEY_CURRENT_USER, kKey, QStringLiteral("TradFileName")), QString());
    // Key paths and value names match regardless of case.
    EXPECT_EQ(registry.GetString(HKEY_LOCAL_MACHINE, kKey.toUpper(), QStringLiteral("TRADFILENAME")),
              QStringLiteral("C:\\a \"b\".lng"));
}

TEST_F(RegistryTest, ReadsCreateNothing) {
    EXPECT_EQ(registry.GetString(HKEY_LOCAL_MACHINE, QStringLiteral("No\\Such\\Key"), QStringLiteral("V")),
              QString());
    EXPECT_EQ(registry.GetDword(HKEY_LOCAL_MACHINE, QStringLiteral("No\\Such\\Key"), QStringLiteral("V")), 0);
    // Neither the store nor its config folder appears after reads of an absent key.
    EXPECT_FALSE(QFile::exists(store));
    EXPECT_FALSE(QFile::exists(dir.file(QStringLiteral("config"))));
}

TEST_F(RegistryTest, SaveStringCreatesTheWholePathInTheExportFormat) {
    EXPECT_TRUE(registry
                    .SaveString(HKEY_LOCAL_MACHINE, QStringLiteral("A\\B\\C"), QStringLiteral("Name"),
                                QStringLiteral("é"))
                    .ok());
    // The store starts with the format header and a blank line, each parent key (A, then A\B) gets
    // an empty section of its own before the one holding the value, and é is written as UTF-8.
    const QByteArray expected = "Windows Registry Editor Version 5.00\r\n\r\n"
                                "[HKEY_LOCAL_MACHINE\\A]\r\n\r\n"
                                "[HKEY_LOCAL_MACHINE\\A\\B]\r\n\r\n"
                                "[HKEY_LOCAL_MACHINE\\A\\B\\C]\r\n"
                                "\"Name\"=\"\xC3\xA9\"\r\n";
    EXPECT_EQ(test::readBytes(store), expected);
}

TEST_F(RegistryTest, StringsAreCutAtTheirFirstNul) {
    // The string is cut at the embedded NUL, so only "ab" comes back.
    EXPECT_TRUE(registry
                    .SaveString(HKEY_LOCAL_MACHINE, kKey, QStringLiteral("V"),
                                QStringLiteral("ab") + QChar(0) + u"cd")
                    .ok());
    EXPECT_EQ(registry.GetString(HKEY_LOCAL_MACHINE, kKey, QStringLiteral("V")), QStringLiteral("ab"));
    // As regedit exports a string with data after the NUL.
    test::writeBytes(store, "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_LOCAL_MACHINE\\K]\r\n"
                            "\"V\"=hex(1):61,00,00,00,62,\\\r\n  00,00,00\r\n\"D\"=hex(4):2a,00,00,00\r\n");
    EXPECT_EQ(registry.GetString(HKEY_LOCAL_MACHINE, QStringLiteral("K"), QStringLiteral("V")),
              QStringLiteral("a"));
    EXPECT_EQ(registry.GetDword(HKEY_LOCAL_MACHINE, QStringLiteral("K"), QStringLiteral("D")), 42);
}

TEST_F(RegistryTest, WritesReplaceInPlaceAndKeepEverythingElse) {
    // Besides key K, the store holds a comment, binary data, a line without "=" and a second hive,
    // all of which must survive byte for byte.
    const QByteArray original = "Windows Registry Editor Version 5.00\r\n"
                                "; a comment of the user\r\n"
                                "\r\n"
                                "[HKEY_LOCAL_MACHINE\\K]\r\n"
                                "\"Bin\"=hex:01,02\r\n"
                                "\"S\"=\"old\"\r\n"
                                "garbage \xFF\xFE without equals\r\n"
                                "\"T\"=\"keep\"\r\n"
                                "\r\n"
                                "[HKEY_CURRENT_USER\\Other]\r\n"
                                "\"X\"=dword:00000001\r\n";
    test::writeBytes(store, original);
    // Key k and value s match K and S despite case, and the new text goes into the existing line.
    EXPECT_TRUE(
        registry
            .SaveString(HKEY_LOCAL_MACHINE, QStringLiteral("k"), QStringLiteral("s"), QStringLiteral("new"))
            .ok());
    EXPECT_TRUE(
        registry
            .SaveString(HKEY_LOCAL_MACHINE, QStringLiteral("K"), QStringLiteral("Added"), QStringLiteral("1"))
            .ok());
    QByteArray expected = original;
    expected.replace("\"S\"=\"old\"", "\"S\"=\"new\"");
    // Added is inserted after the last value of K, before the blank line that precedes the next
    // section.
    expected.replace("\"T\"=\"keep\"\r\n", "\"T\"=\"keep\"\r\n\"Added\"=\"1\"\r\n");
    EXPECT_EQ(test::readBytes(store), expected);

    EXPECT_TRUE(registry.DeleteValue(HKEY_LOCAL_MACHINE, QStringLiteral("K"), QStringLiteral("Added")).ok());
    // DeleteKey removes the key with its values, so its DWORD reads 0 afterwards.
    EXPECT_TRUE(registry.DeleteKey(HKEY_CURRENT_USER, QStringLiteral("Other")).ok());
    EXPECT_EQ(registry.GetDword(HKEY_CURRENT_USER, QStringLiteral("Other"), QStringLiteral("X")), 0);
    EXPECT_EQ(registry.GetString(HKEY_LOCAL_MACHINE, QStringLiteral("K"), QStringLiteral("Added")),
              QString());
    // T, next to the removed Added, is untouched.
    EXPECT_EQ(registry.GetString(HKEY_LOCAL_MACHINE, QStringLiteral("K"), QStringLiteral("T")),
              QStringLiteral("keep"));
}

TEST_F(RegistryTest, OlderExportsAreRead) {
    // REGEDIT4 stores text in the code page, so the E9 byte reads as é.
    test::writeBytes(store, "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\K]\r\n\"V\"=\"caf\xE9\"\r\n");
    EXPECT_EQ(registry.GetString(HKEY_LOCAL_MACHINE, QStringLiteral("K"), QStringLiteral("V")),
              QStringLiteral("café"));

    const QString text =
        QStringLiteral("Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\K]\r\n"
                       "\"V\"=\"\u4E2D\"\r\n");
    // UTF-16 bytes built by hand: an FF FE mark, then the raw 16-bit units of text.
    QByteArray utf16("\xFF\xFE");
    utf16.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    test::writeBytes(store, utf16);
    EXPECT_EQ(registry.GetString(HKEY_CURRENT_USER, QStringLiteral("K"), QStringLiteral("V")),
              QStringLiteral("\u4E2D"));
    // Written back as UTF-16 with its byte-order mark, the value kept.
    EXPECT_TRUE(
        registry.SaveString(HKEY_CURRENT_USER, QStringLiteral("K"), QStringLiteral("W"), QStringLiteral("x"))
            .ok());
    // The new value is appended after V in the same UTF-16 form, still behind the mark.
    const QString after = text + QStringLiteral("\"W\"=\"x\"\r\n");
    EXPECT_EQ(test::readBytes(store),
              QByteArray("\xFF\xFE") +
                  QByteArray(reinterpret_cast<const char*>(after.utf16()), after.size() * 2));
    EXPECT_EQ(registry.GetString(HKEY_CURRENT_USER, QStringLiteral("K"), QStringLiteral("V")),
              QStringLiteral("\u4E2D"));
}

TEST_F(RegistryTest, GarbageIsReadAsFarAsItMakesSense) {
    // Leading control bytes, an unclosed header and a value whose quote never closes come before
    // the real key; after it come 200000 z's and a line holding only a quote and "=".
    const char raw[] =
        "\x00\x01\x02[unterminated\r\n\"a\"=\"1\r\n[HKEY_LOCAL_MACHINE\\K]\r\n\"V\"=\"ok\"\r\n";
    QByteArray garbage(raw, sizeof(raw) - 1);
    garbage += QByteArray(200000, 'z') + "\r\n\"=\r\n";
    test::writeBytes(store, garbage);
    EXPECT_EQ(registry.GetString(HKEY_LOCAL_MACHINE, QStringLiteral("K"), QStringLiteral("V")),
              QStringLiteral("ok"));
    // The "a" line follows an unclosed header, not K's section, so it is no value of K.
    EXPECT_EQ(registry.GetString(HKEY_LOCAL_MACHINE, QStringLiteral("K"), QStringLiteral("a")), QString());
    EXPECT_TRUE(
        registry
            .SaveString(HKEY_LOCAL_MACHINE, QStringLiteral("K"), QStringLiteral("V"), QStringLiteral("new"))
            .ok());
    const QByteArray after = test::readBytes(store);
    // The junk survives the rewrite: the z run and the leading bytes with their NUL are still in
    // the file.
    EXPECT_TRUE(after.contains(QByteArray(200000, 'z')));
    // The explicit length 16 covers the three control bytes and the 13 characters of
    // "[unterminated", NUL included.
    EXPECT_TRUE(after.contains(QByteArray("\x00\x01\x02[unterminated", 16)));
    EXPECT_EQ(registry.GetString(HKEY_LOCAL_MACHINE, QStringLiteral("K"), QStringLiteral("V")),
              QStringLiteral("new"));
}

TEST_F(RegistryTest, AFailedWriteLeavesTheStoreAsItWas) {
    EXPECT_TRUE(
        registry.SaveString(HKEY_LOCAL_MACHINE, kKey, QStringLiteral("V"), QStringLiteral("before")).ok());
    // A store whose folder is a file cannot be written.
    test::writeBytes(dir.file(QStringLiteral("blocker")), "x");
    // A second runtime points at a path below a regular file, so its folder cannot be created.
    RegistryRuntime blocked(dir.file(QStringLiteral("blocker/registry.reg")));
    const Status written =
        blocked.SaveString(HKEY_LOCAL_MACHINE, kKey, QStringLiteral("V"), QStringLiteral("after"));
    EXPECT_FALSE(written.ok());
    // The failed save left no value behind in that runtime.
    EXPECT_EQ(blocked.GetString(HKEY_LOCAL_MACHINE, kKey, QStringLiteral("V")), QString());
    // The blocking file keeps its single byte.
    EXPECT_EQ(test::readBytes(dir.file(QStringLiteral("blocker"))), QByteArray("x"));
    // The first store is unaffected.
    EXPECT_EQ(registry.GetString(HKEY_LOCAL_MACHINE, kKey, QStringLiteral("V")), QStringLiteral("before"));
}

// A key path with empty parts addresses the key without them, for writes and reads alike.
TEST_F(RegistryTest, EmptyPartsOfAKeyPathNameNoKeyOfTheirOwn) {
    // Doubled and trailing backslashes make empty parts, which are dropped, so the value lands in
    // Software\Marvok.
    EXPECT_TRUE(registry
                    .SaveString(HKEY_LOCAL_MACHINE, QStringLiteral("Software\\\\Marvok\\"),
                                QStringLiteral("V"), QStringLiteral("text"))
                    .ok());
    EXPECT_EQ(registry.GetString(HKEY_LOCAL_MACHINE, QStringLiteral("Software\\Marvok"), QStringLiteral("V")),
              QStringLiteral("text"));
    EXPECT_EQ(
        registry.GetString(HKEY_LOCAL_MACHINE, QStringLiteral("\\Software\\\\Marvok"), QStringLiteral("V")),
        QStringLiteral("text"));
    // No doubled backslash was written into a section header.
    EXPECT_FALSE(test::readBytes(store).contains("\\\\"));
}

TEST_F(RegistryTest, AWriteThatFailsPartWayLeavesTheStoreAsItWas) {
    EXPECT_TRUE(
        registry.SaveString(HKEY_LOCAL_MACHINE, kKey, QStringLiteral("V"), QStringLiteral("before")).ok());
    // A 200 KiB filler value makes the rewritten store exceed the 64 KiB limit, so the next save
    // fails part way.
    EXPECT_TRUE(
        registry.SaveString(HKEY_LOCAL_MACHINE, kKey, QStringLiteral("Filler"), QString(200 * 1024, u'f'))
            .ok());
    const QByteArray original = test::readBytes(store);
    // The lambda returns the Status reason, or "written", followed by what GetString now returns,
    // so one string shows both results.
    const auto outcome = test::runWithFileSizeLimit(64 * 1024, [&]() -> QString {
        const Status written =
            registry.SaveString(HKEY_LOCAL_MACHINE, kKey, QStringLiteral("V"), QStringLiteral("after"));
        // Status converts to bool for the test, true when the save went through.
        return (written ? QStringLiteral("written ") : written.failure().reason + u' ') +
               registry.GetString(HKEY_LOCAL_MACHINE, kKey, QStringLiteral("V"));
    });
    // The reason is the system's text for an oversized file, and the old value is still read.
    EXPECT_EQ(outcome, QStringLiteral("File too large before"));
    EXPECT_EQ(test::readBytes(store), original);
    // Only registry.reg remains in its folder; no temporary file is left.
    EXPECT_EQ(QDir(QFileInfo(store).path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{QStringLiteral("registry.reg")});
}

// Only hex data continues on the next line; a write keeps the file's line ends and byte-order mark
// and changes only the line it must.
TEST_F(RegistryTest, AWriteKeepsLineEndsByteOrderMarkAndLinesEndingInABackslash) {
    struct Case {
        const char* name;
        QByteArray original;
        QByteArray expected; // after setting "S" to "new" and adding "Added"
    };
    // Path ends in an escaped backslash and Odd in a bare backslash that is not hex, and only
    // Bin's hex data continues onto "  03,04".
    const QByteArray lf = "Windows Registry Editor Version 5.00\n"
                          "; a comment ending in a backslash \\\n"
                          "[HKEY_LOCAL_MACHINE\\K]\n"
                          "\"Path\"=\"C:\\\\Games\\\\\"\n"
                          "\"Odd\"=text \\\n"
                          "\"Bin\"=hex:01,02,\\\n"
                          "  03,04\n"
                          "\"S\"=\"old\"\n";
    const QByteArray lfAfter = "Windows Registry Editor Version 5.00\n"
                               "; a comment ending in a backslash \\\n"
                               "[HKEY_LOCAL_MACHINE\\K]\n"
                               "\"Path\"=\"C:\\\\Games\\\\\"\n"
                               "\"Odd\"=text \\\n"
                               "\"Bin\"=hex:01,02,\\\n"
                               "  03,04\n"
                               "\"S\"=\"new\"\n"
                               "\"Added\"=\"1\"\n";
    QByteArray noFinalEnd = lf;
    // The final LF is dropped so the last line has no line end; the expected bytes still end in LF
    // because the file uses LF.
    noFinalEnd.chop(1);
    const Case cases[] = {
        {"LF", lf, lfAfter},
        {"LF with a byte-order mark", "\xEF\xBB\xBF" + lf, "\xEF\xBB\xBF" + lfAfter},
        {"CR LF", QByteArray(lf).replace("\n", "\r\n"), QByteArray(lfAfter).replace("\n", "\r\n")},
        {"no line end after the last line", noFinalEnd, lfAfter},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::writeBytes(store, c.original);
        // A line ending in "\\" that is not hex data swallows nothing: the values after it are there.
        EXPECT_EQ(registry.GetString(HKEY_LOCAL_MACHINE, QStringLiteral("K"), QStringLiteral("Path")),
                  QStringLiteral("C:\\Games\\"));
        EXPECT_EQ(registry.GetString(HKEY_LOCAL_MACHINE, QStringLiteral("K"), QStringLiteral("S")),
                  QStringLiteral("old"));
        EXPECT_TRUE(registry
                        .SaveString(HKEY_LOCAL_MACHINE, QStringLiteral("K"), QStringLiteral("S"),
                                    QStringLiteral("new"))
                        .ok());
        EXPECT_TRUE(registry
                        .SaveString(HKEY_LOCAL_MACHINE, QStringLiteral("K"), QStringLiteral("Added"),
                                    QStringLiteral("1"))
                        .ok());
        // Written once, not a second time after a swallowed line.
        EXPECT_TRUE(registry
                        .SaveString(HKEY_LOCAL_MACHINE, QStringLiteral("K"), QStringLiteral("Added"),
                                    QStringLiteral("1"))
                        .ok());
        EXPECT_EQ(test::readBytes(store), c.expected);
    }
}

// A store that exists but cannot be read is never replaced by one holding only the new value.
TEST_F(RegistryTest, AStoreThatCannotBeReadIsLeftAsItIs) {
    // Each case puts something other than a regular file at the store's path.
    struct Case {
        const char* name;
        std::function<void(const QString&)> make;
    };
    const Case cases[] = {
        {"a folder in its place",
         [](const QString& path) {
             QDir().mkpath(path);
             test::writeBytes(path + QStringLiteral("/inside"), "kept");
         }},
        {"a fifo in its place",
         [](const QString& path) { ASSERT_EQ(mkfifo(QFile::encodeName(path), 0600), 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own folder, named after it with spaces turned into dashes, so the two
        // cases never share a path.
        const QString path = dir.file(QString::fromLatin1(c.name).replace(u' ', u'-') + u"/registry.reg");
        QDir().mkpath(QFileInfo(path).path());
        c.make(path);
        // System includes the FIFO in the listing, which is compared again after the failed calls.
        const QStringList before =
            QDir(QFileInfo(path).path()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
        RegistryRuntime unreadable(path, QString());
        const Status written =
            unreadable.SaveString(HKEY_LOCAL_MACHINE, kKey, QStringLiteral("V"), QStringLiteral("x"));
        // ASSERT stops this case if the save went through, since the later checks would then mean
        // nothing.
        ASSERT_FALSE(written.ok());
        // The failure names the store path.
        EXPECT_EQ(written.failure().path, path);
        // Every kind of write fails the same way, including SaveKey and DeleteKey.
        EXPECT_FALSE(unreadable.SaveDword(HKEY_LOCAL_MACHINE, kKey, QStringLiteral("D"), 1).ok());
        EXPECT_FALSE(unreadable.SaveKey(HKEY_LOCAL_MACHINE, kKey).ok());
        EXPECT_FALSE(unreadable.DeleteKey(HKEY_LOCAL_MACHINE, kKey).ok());
        EXPECT_EQ(unreadable.GetString(HKEY_LOCAL_MACHINE, kKey, QStringLiteral("V")), QString());
        // The folder's listing is exactly as before the calls.
        EXPECT_EQ(
            QDir(QFileInfo(path).path()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot),
            before);
        EXPECT_FALSE(QFileInfo(path).isFile());
    }
    // The file inside the folder that stood in for the store keeps its content.
    EXPECT_EQ(test::readBytes(dir.file(QStringLiteral("a-folder-in-its-place/registry.reg/inside"))), "kept");
}

TEST(RegistryPath, ComesFromTheEnvironment) {
    // Both variables are saved first and restored at the end, so other tests see the original
    // environment.
    const QByteArray saved = qgetenv("MARVOK_REGISTRY");
    const QByteArray savedConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("MARVOK_REGISTRY", "/somewhere/store.reg");
    // MARVOK_REGISTRY, when set, is taken as the path unchanged.
    EXPECT_EQ(RegistryRuntime::defaultStorePath(), QStringLiteral("/somewhere/store.reg"));
    qunsetenv("MARVOK_REGISTRY");
    qputenv("XDG_CONFIG_HOME", "/cfg");
    // Without it, the path is XDG_CONFIG_HOME followed by marvok/registry.reg.
    EXPECT_EQ(RegistryRuntime::defaultStorePath(), QStringLiteral("/cfg/marvok/registry.reg"));
    qputenv("XDG_CONFIG_HOME", savedConfig);
    // qputenv with an empty value would leave the variable set but empty, so a variable that was
    // unset is unset again.
    if (savedConfig.isEmpty())
        qunsetenv("XDG_CONFIG_HOME");
    qputenv("MARVOK_REGISTRY", saved);
}
