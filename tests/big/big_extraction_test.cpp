// ExtractEntries, the one extraction of the BIG page (flat) and marvok-cli (folders), in a folder
// set up to hurt: links out of it, the archive itself among the targets, names that climb out.
#include "big/big_archive.h"
#include "core/safe_write.h"
#include "tests/big/big_test_support.h"
#include "tests/support/failing_writes.h"
#include "tests/support/test_files.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <gtest/gtest.h>
#include <optional>
#include <unistd.h>

using namespace marvok;
using namespace marvok::test;

namespace {

// One entry of the archive built in SetUp. Its place k in the table is also its entry number,
// because SetUp appends the names in table order and the test looks each case up by that number. A
// null landing path means the entry must be reported as skipped in that layout.
struct ExtractionCase {
    const char* what;
    QByteArray name;
    const char* flat;    // where it lands below the folder in the flat layout; nullptr: skipped
    const char* folders; // the same with folders kept
};

// 300 bytes of 'n' plus ".txt" make a single name of 304 bytes, one path part longer than common
// file systems accept, so both layouts expect it to be skipped.
const QByteArray kLongName = QByteArray(300, 'n') + ".txt";

// The table is built once, on the first call, as a function-local static. kLongName, defined above
// in the same file, is already set by then, because the tests only call this after static
// initialisation.
const QList<ExtractionCase>& cases() {
    // A few rows need care. "sub\X.BIG" loses its folder in the flat layout and would sit beside
    // x.big, differing only in case, so it is skipped there but lands as sub/X.BIG with folders.
    // The 2100 levels of "d\" make 4200 bytes of folders, so only the flat layout, which keeps
    // just deep.txt, extracts it. "dir-link\f1.txt" lands as f1.txt when flat but is skipped with
    // folders, where it would pass through the link.
    static const QList<ExtractionCase> table{
        {"a link to a file outside", "secret-link.txt", nullptr, nullptr},
        {"through a link to a folder outside", "dir-link\\f1.txt", "f1.txt", nullptr},
        {"onto a link to a folder outside", "dir-link", nullptr, nullptr},
        {"a dangling link", "dangling.txt", nullptr, nullptr},
        {"the archive's own name", "x.big", nullptr, nullptr},
        {"the archive's name in other letters", "sub\\X.BIG", nullptr, "sub/X.BIG"},
        {"a hard link to the archive", "twin.big", nullptr, nullptr},
        {"a name too long for the file system", kLongName, nullptr, nullptr},
        {"folders deeper than a path can reach", QByteArray("d\\").repeated(2100) + "deep.txt", "deep.txt",
         nullptr},
        {"\"..\" alone", "..", nullptr, nullptr},
        {"\"..\" first", "..\\f2.txt", "f2.txt", nullptr},
        {"\"..\" in the middle", "a\\..\\f3.txt", "f3.txt", nullptr},
        {"\"..\" last", "a\\..", nullptr, nullptr},
        {"\"..\" after a leading separator", "/../f4.txt", "f4.txt", nullptr},
        {"\"..\" climbing past the folder", "a\\b\\..\\..\\..\\f5.txt", "f5.txt", nullptr},
        {"an existing file", "replace-me.txt", "replace-me.txt", "replace-me.txt"},
        {"a plain file", "good.txt", "good.txt", "good.txt"},
        {"a nested file", "Data\\INI\\w.ini", "w.ini", "Data/INI/w.ini"},
    };
    return table;
}

// Gives each entry distinct bytes, so a file on disk shows which entry wrote it: good.txt, row 16
// of the table, must hold "entry 16".
QByteArray dataOf(qsizetype k) {
    return "entry " + QByteArray::number(k);
}

// Runs once per layout with a fresh TempFolder. m_out is the extraction folder and also holds the
// archive, its hard-linked twin and the links that point outside it.
class ExtractEntriesTest : public ::testing::TestWithParam<ExtractionLayout> {
protected:
    // Lays out root/outside with secret.txt and an empty dir, then root/out with the archive and
    // the traps. The archive must be written before twin.big is linked to it, because a hard link
    // needs an existing file.
    void SetUp() override {
        writeBytes(m_root.file(QStringLiteral("outside/secret.txt")), "secret");
        QDir().mkpath(m_root.file(QStringLiteral("outside/dir")));
        QDir().mkpath(m_out);
        QList<std::pair<QByteArray, QByteArray>> entries;
        for (qsizetype k = 0; k < cases().size(); ++k)
            entries.append({cases()[k].name, dataOf(k)});
        // Kept to check after extraction that x.big was not rewritten. twin.big shares its data,
        // so this one comparison covers both names.
        m_archiveBytes = archiveBytes(entries);
        writeBytes(m_archive, m_archiveBytes);
        // POSIX link makes twin.big a second name for the archive's own data, so any write to
        // twin.big would show in x.big. QFile::encodeName gives the byte path that the call needs.
        ASSERT_EQ(
            ::link(QFile::encodeName(m_archive).constData(), QFile::encodeName(out("twin.big")).constData()),
            0);
        ASSERT_TRUE(QFile::link(m_root.file(QStringLiteral("outside/secret.txt")), out("secret-link.txt")));
        ASSERT_TRUE(QFile::link(m_root.file(QStringLiteral("outside/dir")), out("dir-link")));
        // The link's target never exists. The test later checks that it still does not, which
        // would fail if extraction wrote through the link.
        ASSERT_TRUE(QFile::link(m_root.file(QStringLiteral("outside/missing.txt")), out("dangling.txt")));
        // This is the only target that already exists as a regular file. It must be overwritten
        // with entry 15 and be the only path passed to the callback.
        writeBytes(out("replace-me.txt"), "old content");
        // The test relies on the index keeping the archive's order, so that m_index[k] is table
        // row k.
        ASSERT_EQ(ReadArchiveIndex(m_archive, m_index), IndexReadResult::Read);
    }

    QString out(const char* relative) const { return m_out + u'/' + QString::fromUtf8(relative); }

    TempFolder m_root;
    // These initialisers use m_root, which is declared first and so is built before them.
    QString m_out = m_root.file(QStringLiteral("out"));
    QString m_archive = m_root.file(QStringLiteral("out/x.big"));
    QByteArray m_archiveBytes;
    ArchiveEntries m_index;
};

// Every entry is chosen, and each path given to the callback is gathered in noticed.
TEST_P(ExtractEntriesTest, WritesOnlyRegularFilesInsideTheFolderAndReportsEverySkippedEntry) {
    const ExtractionLayout layout = GetParam();
    QList<qsizetype> chosen;
    for (qsizetype k = 0; k < m_index.size(); ++k)
        chosen.append(k);
    QStringList noticed;
    RecordingProgress progress;
    const ExtractionReport report = ExtractEntries(m_index, chosen, m_archive, m_out, layout, &progress,
                                                   [&](const QString& target) { noticed << target; });

    qsizetype expectedExtracted = 0;
    for (qsizetype k = 0; k < cases().size(); ++k) {
        const ExtractionCase& c = cases()[k];
        // Picks the column for the layout under test. A null value means the entry must appear in
        // report.skipped.
        const char* landing = layout == ExtractionLayout::Flat ? c.flat : c.folders;
        const auto skipped = std::find_if(report.skipped.begin(), report.skipped.end(),
                                          [&](const SkippedEntry& s) { return s.entryNumber == k; });
        if (landing) {
            ++expectedExtracted;
            // The streamed message runs only when the expectation fails, that is, when skipped is
            // valid, so it never dereferences the end iterator.
            EXPECT_EQ(skipped, report.skipped.end())
                << c.what << ": " << skipped->failure.describe().toStdString();
            EXPECT_EQ(readBytes(out(landing)), dataOf(k)) << c.what;
        } else {
            // ASSERT stops the test here when nothing was reported, before skipped is dereferenced
            // below.
            ASSERT_NE(skipped, report.skipped.end()) << c.what;
            EXPECT_EQ(skipped->name, m_index[k].Name);
            EXPECT_FALSE(skipped->failure.reason.isEmpty()) << c.what;
        }
    }
    // Each of the 18 rows is either extracted or skipped: the flat layout expects 9 extracted and
    // 9 skipped, the folders layout 4 and 14.
    EXPECT_EQ(report.extracted, expectedExtracted);
    EXPECT_EQ(report.skipped.size(), cases().size() - expectedExtracted);
    // Only the replaced file is reported to the callback; new files and skipped entries are not.
    EXPECT_EQ(noticed, QStringList{out("replace-me.txt")});

    // Nothing outside changed, the archive and its twin are intact, the links are links still.
    EXPECT_EQ(readBytes(m_root.file(QStringLiteral("outside/secret.txt"))), "secret");
    // This folder would hold f1.txt if extraction had followed dir-link.
    EXPECT_TRUE(QDir(m_root.file(QStringLiteral("outside/dir"))).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(m_root.file(QStringLiteral("outside/missing.txt"))));
    // The exact listing catches anything created next to secret.txt, such as missing.txt written
    // through the dangling link.
    EXPECT_EQ(QDir(m_root.file(QStringLiteral("outside"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              (QStringList{QStringLiteral("dir"), QStringLiteral("secret.txt")}));
    EXPECT_EQ(readBytes(m_archive), m_archiveBytes);
    EXPECT_TRUE(QFileInfo(out("secret-link.txt")).isSymLink());
    EXPECT_TRUE(QFileInfo(out("dangling.txt")).isSymLink());
    // Names that climb one level above out would land here, beside out and outside, so the listing
    // must hold just those two.
    EXPECT_EQ(QDir(m_root.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              (QStringList{QStringLiteral("out"), QStringLiteral("outside")}));
    // Walks the whole tree, hidden and system entries included, and fails on any path containing
    // .marvok-tmp, so a temporary file left behind under that marker is caught.
    QDirIterator it(m_root.path(), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        EXPECT_FALSE(it.next().contains(QStringLiteral(".marvok-tmp"))) << it.filePath().toStdString();
}

// Runs the test once with each layout. The generator names the runs .../Flat and .../Folders
// instead of by index.
INSTANTIATE_TEST_SUITE_P(Layouts, ExtractEntriesTest,
                         ::testing::Values(ExtractionLayout::Flat, ExtractionLayout::Folders),
                         [](const auto& info) {
                             return info.param == ExtractionLayout::Flat ? std::string("Flat")
                                                                         : std::string("Folders");
                         });

// none.big is never created, so opening it fails and both entries are skipped with the same
// failure.
TEST(ExtractEntries, AnArchiveThatCannotBeOpenedSkipsEveryEntry) {
    TempFolder folder;
    const ArchiveEntries index{{QStringLiteral("a.ini"), 0, 0}, {QStringLiteral("b.ini"), 0, 0}};
    const ExtractionReport report = ExtractEntries(index, {0, 1}, folder.file(QStringLiteral("none.big")),
                                                   folder.path(), ExtractionLayout::Flat);
    EXPECT_EQ(report.extracted, 0);
    ASSERT_EQ(report.skipped.size(), 2);
    EXPECT_EQ(report.skipped[1].failure.describe(),
              u"cannot read " + folder.file(QStringLiteral("none.big")) + u": No such file or directory");
    // Nothing at all is left behind, not even an empty file for the missing archive or for the
    // entries.
    EXPECT_TRUE(QDir(folder.path()).isEmpty());
}

// Entries of many folders in turn, names of one folder in other letters, a folder already there in
// other letters, and one file far down: each lands where its name says, once.
// Enough entries for the extraction to be shared between two threads: folders whose names differ only
// in case still end up as one, and skipped entries are told in the order they were chosen.
TEST(ExtractEntries, ManyFoldersInAnyOrderAndDeepNamesLandWhereTheirNamesSay) {
    // Each of the 350 folders n gets three entries, k = n, n+350 and n+700. Because 350 is even,
    // all three share k's parity, so odd folders are written DIR and even ones Dir.
    TempFolder folder;
    const QString out = folder.file(QStringLiteral("out"));
    // dir7 exists in lower case before extraction while its entries say DIR7, so the expectation
    // below puts them in dir7: the existing folder is reused instead of a second one being made.
    QDir().mkpath(out + QStringLiteral("/dir7"));
    constexpr int kFolders = 350;
    QList<std::pair<QByteArray, QByteArray>> entries;
    QMap<QString, QByteArray> expected;
    for (int k = 0; k < 3 * kFolders; ++k) {
        const int n = k % kFolders;
        const QByteArray name =
            (k % 2 ? "DIR" : "Dir") + QByteArray::number(n) + "\\f" + QByteArray::number(k);
        entries.append({name, "data " + QByteArray::number(k)});
        // A folder is made under the letters of its first entry.
        const QString onDisk = n == 7 ? QStringLiteral("dir7")
                                      : (n % 2 ? QStringLiteral("DIR%1") : QStringLiteral("Dir%1")).arg(n);
        expected.insert(onDisk + QStringLiteral("/f%1").arg(k), "data " + QByteArray::number(k));
    }
    // Names that climb out of the folder, here and there among the others.
    QList<qsizetype> climbing;
    // k = 0, 70, 140, 210 and 280 add five entries, numbered 1050 to 1054, each climbing two
    // levels from DirK and so above out.
    for (int k = 0; k < kFolders; k += 70) {
        climbing << entries.size();
        entries.append({"Dir" + QByteArray::number(k) + "\\..\\..\\out.txt", "never"});
    }
    // 200 levels of "d\" make 400 bytes of folders, short enough to be extracted, unlike the 4200
    // bytes in the parameterised test.
    const QByteArray deep = QByteArray("d\\").repeated(200) + "deep.txt";
    entries.append({deep, "deep"});
    expected.insert(QString::fromLatin1(QByteArray("d/").repeated(200) + "deep.txt"), "deep");
    const QString archive = folder.file(QStringLiteral("x.big"));
    writeBytes(archive, archiveBytes(entries));
    ArchiveEntries index;
    ASSERT_EQ(ReadArchiveIndex(archive, index), IndexReadResult::Read);
    QList<qsizetype> all;
    for (qsizetype k = 0; k < index.size(); ++k)
        all << k;

    const ExtractionReport report = ExtractEntries(index, all, archive, out, ExtractionLayout::Folders);
    // 1050 + 5 + 1 = 1056 entries, of which 1051 are extracted.
    EXPECT_EQ(report.extracted, index.size() - climbing.size());
    QList<qsizetype> skipped;
    for (const SkippedEntry& entry : report.skipped)
        skipped << entry.entryNumber;
    // Skipped entries must come in the order they were chosen, which is ascending here.
    EXPECT_EQ(skipped, climbing);
    QMap<QString, QByteArray> found;
    // Only files are collected, keyed by their path below out, so the QMap comparison also rules
    // out extra files.
    QDirIterator it(out, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        found.insert(path.mid(out.size() + 1), readBytes(path));
    }
    EXPECT_EQ(found, expected);
}

// Past the file-size limit (a full disk, as far as the program can tell) an entry is skipped with the
// system's reason, the file it would replace stays byte-identical, the next entries go on, and no
// temporary file is left.
TEST(ExtractEntries, AFileSizeLimitSkipsTheEntryAndLeavesTheTargetAsItWas) {
    TempFolder folder;
    const QString archive = folder.file(QStringLiteral("x.big"));
    // Each large entry is 256 KiB, four times the 64 KiB limit set below, while small.ini's five
    // bytes fit.
    const QByteArray large(256 * 1024, 'L');
    writeBytes(archive, archiveBytes({{"large.bin", large}, {"new.bin", large}, {"small.ini", "small"}}));
    const QString out = folder.file(QStringLiteral("out"));
    // The existing target whose bytes must survive the failed replacement.
    writeBytes(out + QStringLiteral("/large.bin"), "the user's file");
    ArchiveEntries index;
    ASSERT_EQ(ReadArchiveIndex(archive, index), IndexReadResult::Read);

    const std::optional<QString> outcome = runWithFileSizeLimit(64 * 1024, [&] {
        const ExtractionReport report =
            ExtractEntries(index, {0, 1, 2}, archive, out, ExtractionLayout::Folders);
        // The lambda turns the report into text: the extracted count, then one "name: reason" line
        // for each skipped entry, in order.
        QStringList lines{QString::number(report.extracted)};
        for (const SkippedEntry& skipped : report.skipped)
            lines << skipped.name + u": " + skipped.failure.reason;
        return lines.join(u'\n');
    });
    ASSERT_TRUE(outcome.has_value());
    // Only small.ini was extracted. Both large entries fail with the system's text for EFBIG,
    // whether a file is being replaced or created.
    EXPECT_EQ(*outcome, QStringLiteral("1\nlarge.bin: File too large\nnew.bin: File too large"));
    EXPECT_EQ(readBytes(out + QStringLiteral("/large.bin")), "the user's file");
    EXPECT_EQ(readBytes(out + QStringLiteral("/small.ini")), "small");
    // The listing shows no partial new.bin and no temporary file.
    EXPECT_EQ(QDir(out).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
              (QStringList{QStringLiteral("large.bin"), QStringLiteral("small.ini")}));
}

// A new archive under the limit: the failure says why, and neither the archive nor a temporary
// file is left.
TEST(WriteArchive, AFileSizeLimitLeavesNoNewArchive) {
    TempFolder folder;
    // The 256 KiB source cannot fit under the 64 KiB limit set below.
    writeBytes(folder.file(QStringLiteral("src/big.bin")), QByteArray(256 * 1024, 'x'));
    const QString target = folder.file(QStringLiteral("new.big"));
    const std::optional<QString> outcome = runWithFileSizeLimit(64 * 1024, [&] {
        const Status written = WriteArchive(
            target,
            {SaveItem::fromFile(folder.file(QStringLiteral("src/big.bin")), QStringLiteral("big.bin"))}, {},
            {}, nullptr);
        // The Status converts to true on success; otherwise the description of its failure is
        // returned for comparison.
        return written ? QStringLiteral("written") : written.failure().describe();
    });
    ASSERT_TRUE(outcome.has_value());
    EXPECT_EQ(*outcome, u"cannot write " + target + u": File too large");
    // Only src remains: neither new.big nor a temporary file was left.
    EXPECT_EQ(
        QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
        QStringList{QStringLiteral("src")});
}

} // namespace
