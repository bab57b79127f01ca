/*
 * Tests reading, writing and extracting BIG archives against exact bytes built by archiveBytes or
 * given as literals. ReadArchiveIndex fills an ArchiveEntries list of name, offset and size.
 * WriteArchive builds an archive from a SaveList that mixes files on disk with entries kept from
 * an open archive, which it reads through that archive's index and path. ExtractEntry and
 * ExtractEntries copy entries back out. Failures come back as Status or Failure values, and the
 * tests check their action, path, system error and reason. Every failed write must leave the
 * target unchanged and no extra file. Some tests also record ProgressReporter calls through
 * RecordingProgress.
 */
#include "big/big_archive.h"
#include "core/safe_write.h"
#include "tests/big/big_test_support.h"
#include "tests/support/failing_writes.h"
#include "tests/support/test_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cerrno>
#include <functional>
#include <gtest/gtest.h>

#ifdef Q_OS_LINUX
#include <csignal>
#include <sys/resource.h>
#endif

using namespace marvok;
using namespace marvok::test;

namespace {

// A two-entry archive, "a.ini" holding "abc" and "d\b.ini" holding "12345", written out byte for
// byte. The read test below expects offsets 54 and 57 for these entries.
const QByteArray kWorkedExample = QByteArrayLiteral("BIGF\x3E\0\0\0"
                                                    "\0\0\0\x02"
                                                    "\0\0\0\x35"
                                                    "\0\0\0\x36\0\0\0\x03"
                                                    "a.ini\0"
                                                    "\0\0\0\x39\0\0\0\x05"
                                                    "d\\b.ini\0"
                                                    "L225\0\0\0\0"
                                                    "abc"
                                                    "12345");

// The worked example's two items, written from files in `folder`.
SaveList workedExampleItems(const TempFolder& folder) {
    // The files on disk are called a.ini and b.ini. The names given to fromFile are the names
    // stored in the archive, so b.ini goes in as "d\b.ini".
    writeBytes(folder.file(QStringLiteral("src/a.ini")), "abc");
    writeBytes(folder.file(QStringLiteral("src/b.ini")), "12345");
    return {SaveItem::fromFile(folder.file(QStringLiteral("src/a.ini")), QStringLiteral("a.ini")),
            SaveItem::fromFile(folder.file(QStringLiteral("src/b.ini")), QStringLiteral("d\\b.ini"))};
}

// Expects a successful read and prints the failure's description when the read fails. The index is
// returned whatever happened, so the comparisons that follow still run.
ArchiveEntries readIndex(const QString& path) {
    ArchiveEntries index;
    Failure failure;
    EXPECT_EQ(ReadArchiveIndex(path, index, &failure), IndexReadResult::Read)
        << failure.describe().toStdString();
    return index;
}

QStringList filesIn(const QString& folder) {
    // Hidden and system files are listed too, so a leftover hidden temporary file would fail every
    // folder check.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
}

} // namespace

TEST(WriteArchive, WorkedExampleGivesTheExactBytesAndProgress) {
    TempFolder folder;
    const QString target = folder.file(QStringLiteral("out.big"));
    RecordingProgress progress;
    // Empty index and open path: with no kept items, nothing is read from an open archive.
    ASSERT_TRUE(WriteArchive(target, workedExampleItems(folder), {}, {}, &progress));
    EXPECT_EQ(readBytes(target), kWorkedExample);
    // The progress window is shown with the target's name, then moves to 20 once the header and
    // index are written. It is relabelled for the file data, reaches 55 and 60, and is hidden at
    // the end.
    EXPECT_EQ(
        progress.calls,
        (QStringList{u"show|Création de " + target + u"|Ecriture du header", QStringLiteral("change|20"),
                     QStringLiteral("text|Ecriture des fichiers"), QStringLiteral("change|55"),
                     QStringLiteral("change|60"), QStringLiteral("hide")}));
}

TEST(WriteArchive, Big4GivesTheSameArchiveUnderItsOwnMagic) {
    TempFolder folder;
    const QString target = folder.file(QStringLiteral("out.big"));
    ASSERT_TRUE(WriteArchive(target, workedExampleItems(folder), {}, {}, nullptr, ArchiveMagic::Big4));
    // Only the first four bytes differ, so the layout is the same under both magics.
    EXPECT_EQ(readBytes(target), QByteArray(kWorkedExample).replace(0, 4, "BIG4"));
}

TEST(ReadArchiveIndex, WorkedExampleReadsIgnoringLengthAndHeaderValue) {
    TempFolder folder;
    const QString path = folder.file(QStringLiteral("x.big"));
    const ArchiveEntries expected{{QStringLiteral("a.ini"), 54, 3}, {QStringLiteral("d\\b.ini"), 57, 5}};
    writeBytes(path, kWorkedExample);
    EXPECT_EQ(readIndex(path), expected);

    QByteArray changed = kWorkedExample;
    // Bytes 4 to 7 and 12 to 15 are overwritten with arbitrary values. The index must read the
    // same, which shows the reader does not use these two fields.
    changed.replace(4, 4, "\xFF\xFF\xFF\xFF");
    changed.replace(12, 4, "\x12\x34\x56\x78");
    writeBytes(path, changed);
    EXPECT_EQ(readIndex(path), expected);
}

TEST(ReadArchiveIndex, AnyFourthMagicByteAndAnEmptyIndex) {
    TempFolder folder;
    const QString path = folder.file(QStringLiteral("x.big"));
    // Any fourth byte after "BIG" is accepted, including a zero byte.
    for (const QByteArray& magic :
         {QByteArrayLiteral("BIGF"), QByteArrayLiteral("BIG4"), QByteArrayLiteral("BIG\0")}) {
        writeBytes(path, archiveBytes({{"a.ini", "abc"}}, magic));
        EXPECT_EQ(readIndex(path), (ArchiveEntries{{QStringLiteral("a.ini"), 38, 3}}))
            << magic.toHex().data();
    }
    writeBytes(path, archiveBytes({}));
    EXPECT_TRUE(readIndex(path).isEmpty());
    // The header value is never read, so a file that stops after the count is an empty archive too.
    writeBytes(path, QByteArrayLiteral("BIGF\0\0\0\0\0\0\0\0"));
    EXPECT_TRUE(readIndex(path).isEmpty());
}

TEST(ReadArchiveIndex, OtherFilesAreNotArchivesAndLeaveTheIndexAlone) {
    TempFolder folder;
    const QString path = folder.file(QStringLiteral("x.big"));
    const ArchiveEntries before{{QStringLiteral("kept.ini"), 1, 2}};
    // A lower-case magic, a magic not at byte 0, a file too short for the magic, and an empty
    // file. None is an archive, and the caller's index must stay as it was.
    for (const QByteArray& bytes : {QByteArrayLiteral("big4\0\0\0\0\0\0\0\0"), QByteArrayLiteral("XBIGF"),
                                    QByteArrayLiteral("BI"), QByteArray()}) {
        writeBytes(path, bytes);
        ArchiveEntries index = before;
        EXPECT_EQ(ReadArchiveIndex(path, index), IndexReadResult::NotAnArchive) << bytes.toHex().data();
        EXPECT_EQ(index, before);
    }
}

TEST(ReadArchiveIndex, NamesAreWindows1252AndTheLastMayEndWithTheFile) {
    TempFolder folder;
    const QString path = folder.file(QStringLiteral("x.big"));
    // The name bytes decode as Windows-1252, so 0xE9 becomes é and 0x80 becomes €.
    writeBytes(path, archiveBytes({{"Art\\\xE9t\xE9\x80.tga", ""}}));
    EXPECT_EQ(readIndex(path).value(0).Name, QStringLiteral("Art\\été€.tga"));

    // The only name runs to the end of the file without a terminating zero. It is still read, with
    // its offset 16 and size 0.
    writeBytes(path, QByteArrayLiteral("BIGF\0\0\0\0\0\0\0\x01\0\0\0\0\0\0\0\x10\0\0\0\0unterminated"));
    EXPECT_EQ(readIndex(path), (ArchiveEntries{{QStringLiteral("unterminated"), 16, 0}}));
}

TEST(ReadArchiveIndex, OffsetsAndSizesAreUnsigned) {
    TempFolder folder;
    const QString path = folder.file(QStringLiteral("x.big"));
    // Offset 0x80000000 and size 0xFFFFFFF0 have the top bit set. They must come back as large
    // unsigned values, not negative ones.
    writeBytes(path, QByteArrayLiteral("BIGF\0\0\0\0\0\0\0\x01\0\0\0\0\x80\0\0\0\xFF\xFF\xFF\xF0huge\0"));
    EXPECT_EQ(readIndex(path), (ArchiveEntries{{QStringLiteral("huge"), 0x80000000u, 0xFFFFFFF0u}}));
}

TEST(ReadArchiveIndex, IndexesLargerThanOneReadBlockReadWhole) {
    TempFolder folder;
    const QString path = folder.file(QStringLiteral("x.big"));
    QList<std::pair<QByteArray, QByteArray>> entries;
    // Each record holds about 60 bytes, so 40000 records make an index over 2 MB.
    for (int k = 0; k < 40000; ++k)
        entries.append({"data\\ini\\object\\name-of-about-forty-chars-" + QByteArray::number(k) + ".ini",
                        QByteArray::number(k)});
    writeBytes(path, archiveBytes(entries));
    const ArchiveEntries index = readIndex(path);
    ASSERT_EQ(index.size(), entries.size());
    const QByteArray bytes = readBytes(path);
    // First, last and middle entries are checked for both their name and the bytes their offset
    // and size point at.
    for (int k : {0, 1, 12345, 23456, 39999}) {
        EXPECT_EQ(index[k].Name, QString::fromLatin1(entries[k].first));
        EXPECT_EQ(bytes.mid(index[k].Offset, index[k].Size), entries[k].second);
    }
}

// Index records that run past the end of the file.
struct BrokenArchive {
    const char* what;
    QByteArray bytes;
};

// Each parameter is a file whose index records run past its end.
class BrokenArchives : public ::testing::TestWithParam<BrokenArchive> {};

TEST_P(BrokenArchives, AreReportedAndLeaveTheIndexAlone) {
    TempFolder folder;
    const QString path = folder.file(QStringLiteral("x.big"));
    writeBytes(path, GetParam().bytes);
    const ArchiveEntries before{{QStringLiteral("kept.ini"), 1, 2}};
    ArchiveEntries index = before;
    Failure failure;
    EXPECT_EQ(ReadArchiveIndex(path, index, &failure), IndexReadResult::Failed);
    EXPECT_EQ(index, before);
    // A fault of the content: no system error, the file named, a reason in English.
    EXPECT_EQ(failure.action, FailedAction::Read);
    EXPECT_EQ(failure.systemError, 0);
    EXPECT_EQ(failure.path, path);
    EXPECT_FALSE(failure.reason.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Faults, BrokenArchives,
    ::testing::Values(
        BrokenArchive{"header cut before the count", QByteArrayLiteral("BIGF\0\0\0\0\0\0")},
        BrokenArchive{"records missing", archiveBytes({{"a", "x"}}).replace(8, 4, bigEndian(3)).left(35)},
        BrokenArchive{"second record cut", QByteArrayLiteral("BIGF\0\0\0\0\0\0\0\x02\0\0\0\0"
                                                             "\0\0\0\0\0\0\0\0a-long-first-name\0"
                                                             "\0\0\0\0\0")},
        BrokenArchive{"count far beyond the file",
                      QByteArrayLiteral("BIGF\0\0\0\0\xFF\xFF\xFF\xFF\0\0\0\0")}),
    [](const auto& info) {
        // Blanks become underscores, because gtest accepts only letters, digits and underscores in
        // parameter names.
        QString name = QString::fromUtf8(info.param.what);
        name.replace(QStringLiteral(" "), QStringLiteral("_"));
        return name.toStdString();
    });

TEST(ReadArchiveIndex, AMissingFileIsReported) {
    TempFolder folder;
    ArchiveEntries index;
    Failure failure;
    EXPECT_EQ(ReadArchiveIndex(folder.file(QStringLiteral("none.big")), index, &failure),
              IndexReadResult::Failed);
    // A missing file is a system failure, so ENOENT is recorded and the system's text closes the
    // description.
    EXPECT_EQ(failure.systemError, ENOENT);
    EXPECT_EQ(failure.describe(),
              u"cannot read " + folder.file(QStringLiteral("none.big")) + u": No such file or directory");
}

TEST(WriteArchive, KeptEntriesComeFromTheOpenArchiveInListOrder) {
    TempFolder folder;
    const QString open = folder.file(QStringLiteral("open.big"));
    writeBytes(open, archiveBytes({{"a.ini", "AAA"}, {"d\\b.ini", "BB"}, {"d\\e\\c.ini", "C"}}));
    const ArchiveEntries index = readIndex(open);
    writeBytes(folder.file(QStringLiteral("new.ini")), "NEW");

    // Entries 1 and 2 follow each other in the open archive, 0 comes from before them.
    const QString target = folder.file(QStringLiteral("out.big"));
    RecordingProgress progress;
    ASSERT_TRUE(WriteArchive(
        target,
        {SaveItem::kept(1), SaveItem::kept(2),
         SaveItem::fromFile(folder.file(QStringLiteral("new.ini")), QStringLiteral("d\\new.ini")),
         SaveItem::kept(0)},
        index, open, &progress));
    EXPECT_EQ(
        readBytes(target),
        archiveBytes({{"d\\b.ini", "BB"}, {"d\\e\\c.ini", "C"}, {"d\\new.ini", "NEW"}, {"a.ini", "AAA"}}));
    // mid(3) skips the show, the header's 20 and the relabelling, leaving only the calls made
    // while the entries are written.
    EXPECT_EQ(progress.calls.mid(3), (QStringList{QStringLiteral("change|50"), QStringLiteral("change|52"),
                                                  QStringLiteral("change|50"), QStringLiteral("change|55"),
                                                  QStringLiteral("change|57"), QStringLiteral("change|50"),
                                                  QStringLiteral("change|60"), QStringLiteral("hide")}));
}

TEST(WriteArchive, SavingOverTheOpenArchiveReadsTheOldData) {
    TempFolder folder;
    const QString open = folder.file(QStringLiteral("open.big"));
    writeBytes(open, archiveBytes({{"a.ini", "AAA"}, {"b.ini", "BB"}}));
    const ArchiveEntries index = readIndex(open);
    // The target is the open archive itself. The kept data must be read from it while the new file
    // is written, and afterwards only open.big remains, with no temporary file beside it.
    ASSERT_TRUE(WriteArchive(open, {SaveItem::kept(1), SaveItem::kept(0)}, index, open, nullptr));
    EXPECT_EQ(readBytes(open), archiveBytes({{"b.ini", "BB"}, {"a.ini", "AAA"}}));
    EXPECT_EQ(filesIn(folder.path()), QStringList{QStringLiteral("open.big")});
}

TEST(WriteArchive, ZeroSizeItemsAndEntriesLargerThanOneChunk) {
    TempFolder folder;
    // 3 MiB plus 17 bytes. The value of each byte depends on its position, so a block that was
    // skipped, repeated or moved would change the bytes.
    QByteArray large(3 * 1024 * 1024 + 17, Qt::Uninitialized);
    for (qsizetype i = 0; i < large.size(); ++i)
        large[i] = char(i * 7 + i / 1000);
    writeBytes(folder.file(QStringLiteral("large.bin")), large);
    writeBytes(folder.file(QStringLiteral("empty.ini")), {});
    const QString first = folder.file(QStringLiteral("first.big"));
    ASSERT_TRUE(
        WriteArchive(first,
                     {SaveItem::fromFile(folder.file(QStringLiteral("empty.ini")), QStringLiteral("e.ini")),
                      SaveItem::fromFile(folder.file(QStringLiteral("large.bin")), QStringLiteral("l.bin"))},
                     {}, {}, nullptr));
    EXPECT_EQ(readBytes(first), archiveBytes({{"e.ini", {}}, {"l.bin", large}}));

    // Kept from that archive into a second one, and out again.
    const ArchiveEntries index = readIndex(first);
    const QString second = folder.file(QStringLiteral("second.big"));
    // The large entry now goes through the kept-entry copy rather than a file on disk, and it is
    // then extracted again.
    ASSERT_TRUE(WriteArchive(second, {SaveItem::kept(1), SaveItem::kept(0)}, index, first, nullptr));
    EXPECT_EQ(readBytes(second), archiveBytes({{"l.bin", large}, {"e.ini", {}}}));
    ASSERT_TRUE(ExtractEntry(index, 1, first, folder.file(QStringLiteral("l.out")), nullptr));
    EXPECT_EQ(readBytes(folder.file(QStringLiteral("l.out"))), large);
}

// Small files are written in batches and small entries extracted from one read: files that fill
// more than one batch, with a kept run and a large file between them, keep every byte in order.
TEST(WriteArchive, ManySmallFilesAmongKeptAndLargeOnesRoundTrip) {
    TempFolder folder;
    const QString open = folder.file(QStringLiteral("open.big"));
    writeBytes(open, archiveBytes({{"k0.ini", "KEPT0"}, {"k1.ini", "KEPT1"}}));
    const ArchiveEntries openIndex = readIndex(open);
    SaveList list;
    QList<std::pair<QByteArray, QByteArray>> expected;
    const auto addFile = [&](const QByteArray& name, qsizetype size) {
        QByteArray bytes(size, Qt::Uninitialized);
        for (qsizetype i = 0; i < size; ++i)
            bytes[i] = char(i * 31 + size + expected.size());
        writeBytes(folder.file(QStringLiteral("src/") + QString::fromLatin1(name)), bytes);
        list << SaveItem::fromFile(folder.file(QStringLiteral("src/") + QString::fromLatin1(name)),
                                   QString::fromLatin1(name));
        expected.emplaceBack(name, bytes);
    };
    for (int k = 0; k < 150; ++k)
        addFile("s" + QByteArray::number(k) + ".bin", 4000 + k * 7);
    list << SaveItem::kept(0) << SaveItem::kept(1);
    expected.emplaceBack("k0.ini", "KEPT0");
    expected.emplaceBack("k1.ini", "KEPT1");
    addFile("large.bin", 200 * 1024);
    for (int k = 150; k < 300; ++k)
        addFile("s" + QByteArray::number(k) + ".bin", 4000 + k * 7);
    addFile("empty.bin", 0);

    const QString target = folder.file(QStringLiteral("out.big"));
    ASSERT_TRUE(WriteArchive(target, list, openIndex, open, nullptr));
    ASSERT_EQ(readBytes(target), archiveBytes(expected));

    const ArchiveEntries index = readIndex(target);
    QList<qsizetype> all;
    for (qsizetype k = 0; k < index.size(); ++k)
        all << k;
    const QString out = folder.file(QStringLiteral("out"));
    ASSERT_TRUE(makeFolder(out));
    // The names have no separators, so every entry lands directly in out. Nothing may be skipped.
    const ExtractionReport report = ExtractEntries(index, all, target, out, ExtractionLayout::Folders);
    EXPECT_TRUE(report.skipped.isEmpty());
    for (const auto& [name, bytes] : expected)
        EXPECT_EQ(readBytes(out + u'/' + QString::fromLatin1(name)), bytes) << name.constData();
}

TEST(WriteArchive, SourcesOnAnotherFileSystemAreCopiedToo) {
    // The source lives under /dev/shm, a different file system from the test folder. The test is
    // skipped when that folder cannot be created.
    QTemporaryDir elsewhere(QStringLiteral("/dev/shm/marvok-XXXXXX"));
    if (!elsewhere.isValid())
        GTEST_SKIP() << "no /dev/shm on this machine";
    QByteArray data(300 * 1000, Qt::Uninitialized);
    for (qsizetype i = 0; i < data.size(); ++i)
        data[i] = char(i % 251);
    writeBytes(elsewhere.filePath(QStringLiteral("x.bin")), data);
    TempFolder folder;
    const QString target = folder.file(QStringLiteral("x.big"));
    ASSERT_TRUE(WriteArchive(
        target, {SaveItem::fromFile(elsewhere.filePath(QStringLiteral("x.bin")), QStringLiteral("x.bin"))},
        {}, {}, nullptr));
    EXPECT_EQ(readBytes(target), archiveBytes({{"x.bin", data}}));
    ASSERT_TRUE(
        ExtractEntry(readIndex(target), 0, target, elsewhere.filePath(QStringLiteral("back.bin")), nullptr));
    EXPECT_EQ(readBytes(elsewhere.filePath(QStringLiteral("back.bin"))), data);
}

TEST(WriteArchive, AnEmptyListWritesAnArchiveWithoutEntries) {
    TempFolder folder;
    const QString target = folder.file(QStringLiteral("empty.big"));
    ASSERT_TRUE(WriteArchive(target, {}, {}, {}, nullptr));
    EXPECT_EQ(readBytes(target), archiveBytes({}));
    EXPECT_TRUE(readIndex(target).isEmpty());
}

// Every failed write leaves the target as it was, no temporary file, and a hidden progress window.
class FailedWrite : public ::testing::Test {
protected:
    void SetUp() override {
        writeBytes(m_target, "the user's archive");
        writeBytes(m_open, archiveBytes({{"a.ini", "AAA"}}));
        writeBytes(m_source, "abc");
    }

    Failure write(const SaveList& list, const ArchiveEntries& index) {
        RecordingProgress progress;
        const Status written = WriteArchive(m_target, list, index, m_open, &progress);
        EXPECT_FALSE(written.ok());
        // value() gives an empty string when no call was recorded, so the check fails instead of
        // reading out of range.
        EXPECT_EQ(progress.calls.value(progress.calls.size() - 1), QStringLiteral("hide"));
        EXPECT_EQ(readBytes(m_target), QByteArray("the user's archive"));
        EXPECT_EQ(filesIn(m_folder.path()),
                  (QStringList{QStringLiteral("open.big"), QStringLiteral("source.ini"),
                               QStringLiteral("target.big")}));
        return written.failure();
    }

    TempFolder m_folder;
    QString m_target = m_folder.file(QStringLiteral("target.big"));
    QString m_open = m_folder.file(QStringLiteral("open.big"));
    QString m_source = m_folder.file(QStringLiteral("source.ini"));
};

TEST_F(FailedWrite, AMissingSourceFile) {
    const Failure failure =
        write({SaveItem::fromFile(m_source, QStringLiteral("a.ini")),
               SaveItem::fromFile(m_folder.file(QStringLiteral("gone.ini")), QStringLiteral("b.ini"))},
              {});
    EXPECT_EQ(failure.action, FailedAction::Read);
    EXPECT_EQ(failure.path, m_folder.file(QStringLiteral("gone.ini")));
    EXPECT_EQ(failure.systemError, ENOENT);
}

TEST_F(FailedWrite, AKeptEntryWhoseDataLiesOutsideTheOpenArchive) {
    // The open archive holds 41 bytes, and offset 40 with size 100 reaches well past its end.
    const Failure failure = write({SaveItem::kept(0)}, {{QStringLiteral("a.ini"), 40, 100}});
    EXPECT_EQ(failure.describe(),
              u"cannot read " + m_open + u": the data of the entry \"a.ini\" lie past the end of the file");
}

TEST_F(FailedWrite, AKeptEntryThatIsNotInTheIndex) {
    // The open archive's index has only entry 0.
    EXPECT_EQ(write({SaveItem::kept(1)}, readIndex(m_open)).describe(),
              u"cannot read " + m_open + u": the open archive has no entry 1");
}

TEST_F(FailedWrite, ANameWindows1252CannotHold) {
    // U+4E2D has no Windows-1252 byte. The failure names the archive entry rather than a file
    // path.
    const QString name = QStringLiteral("textures\\\u4E2D.tga");
    const Failure failure = write({SaveItem::fromFile(m_source, name)}, {});
    EXPECT_EQ(failure.action, FailedAction::Encode);
    EXPECT_EQ(failure.path, name);
    EXPECT_FALSE(failure.reason.isEmpty());
}

TEST_F(FailedWrite, AnArchiveThatWouldPassFourGiB) {
    // Sizes from the index alone: the refusal comes before any data is looked at.
    const Failure failure =
        write({SaveItem::kept(0), SaveItem::kept(1)},
              {{QStringLiteral("a"), 0, 0xC0000000u}, {QStringLiteral("b"), 0, 0x40000000u}});
    EXPECT_EQ(failure.action, FailedAction::TooLarge);

    // A sparse source file takes no room on disk.
    const QString huge = m_folder.file(QStringLiteral("huge.bin"));
    QFile file(huge);
    // At 16 bytes under 4 GiB, the data plus header and index would pass 4 GiB.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.resize(0xFFFFFFF0));
    file.close();
    const Status second =
        WriteArchive(m_target, {SaveItem::fromFile(huge, QStringLiteral("h.bin"))}, {}, {}, nullptr);
    EXPECT_FALSE(second.ok());
    EXPECT_EQ(second.failure().action, FailedAction::TooLarge);
    EXPECT_EQ(readBytes(m_target), QByteArray("the user's archive"));
    QFile::remove(huge);
}

TEST_F(FailedWrite, ATargetFolderThatDoesNotExist) {
    const Status written =
        WriteArchive(m_folder.file(QStringLiteral("no/such/out.big")),
                     {SaveItem::fromFile(m_source, QStringLiteral("a.ini"))}, {}, {}, nullptr);
    EXPECT_FALSE(written.ok());
    // The target's missing parent folders are not created, and the write fails with ENOENT.
    EXPECT_EQ(written.failure().systemError, ENOENT);
}

// Changes the source files once the index, which holds their sizes, is written.
class ChangingSources : public RecordingProgress {
public:
    // Called when progress reaches 20, the point after the header and index are written and before
    // the file data.
    std::function<void()> whenIndexWritten;
    void change(int position) override {
        RecordingProgress::change(position);
        if (position == 20 && whenIndexWritten)
            whenIndexWritten();
    }
};

// A source that grew or shrank after its size went into the index fails the archive, small or large.
TEST(WriteArchive, ASourceThatChangesSizeMeanwhileFailsAndLeavesNoArchive) {
    const struct {
        const char* what;
        qsizetype size;
        qsizetype newSize;
    } cases[] = {
        {"a small file that grew", 100, 101},
        {"a small file that shrank", 100, 99},
        {"an empty file that grew", 0, 1},
        {"a large file that grew", 200 * 1024, 200 * 1024 + 1},
        {"a large file that shrank", 200 * 1024, 1024},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        const QString kept = folder.file(QStringLiteral("kept.ini"));
        const QString source = folder.file(QStringLiteral("source.bin"));
        writeBytes(kept, "kept");
        writeBytes(source, QByteArray(c.size, 's'));
        ChangingSources progress;
        // Rewrites the source with another size after that size is already in the index.
        progress.whenIndexWritten = [&] { writeBytes(source, QByteArray(c.newSize, 'c')); };
        const QString target = folder.file(QStringLiteral("new.big"));
        const Status written = WriteArchive(target,
                                            {SaveItem::fromFile(kept, QStringLiteral("kept.ini")),
                                             SaveItem::fromFile(source, QStringLiteral("source.bin"))},
                                            {}, {}, &progress);
        ASSERT_FALSE(written.ok());
        EXPECT_EQ(written.failure().describe(),
                  u"cannot read " + source + u": the file changed while the archive was written");
        // Neither new.big nor any temporary file may remain.
        EXPECT_EQ(filesIn(folder.path()),
                  (QStringList{QStringLiteral("kept.ini"), QStringLiteral("source.bin")}));
    }
}

TEST(WriteArchive, OverTheOpenArchiveAFailureLeavesItIntact) {
    TempFolder folder;
    const QString open = folder.file(QStringLiteral("open.big"));
    const QByteArray original = archiveBytes({{"a.ini", "AAA"}, {"b.ini", "BB"}});
    writeBytes(open, original);
    const ArchiveEntries index = readIndex(open);
    // The second item is missing, so the write fails after the kept entry from the target itself
    // has been read.
    EXPECT_FALSE(WriteArchive(
        open,
        {SaveItem::kept(0), SaveItem::fromFile(folder.file(QStringLiteral("gone")), QStringLiteral("gone"))},
        index, open, nullptr));
    EXPECT_EQ(readBytes(open), original);
    EXPECT_EQ(filesIn(folder.path()), QStringList{QStringLiteral("open.big")});
}

#ifdef Q_OS_LINUX

TEST(WriteArchive, AFailingWriteLeavesNothingBehind) {
    TempFolder folder;
    writeBytes(folder.file(QStringLiteral("big.bin")), QByteArray(256 * 1024, 'x'));
    const SaveList list{
        SaveItem::fromFile(folder.file(QStringLiteral("big.bin")), QStringLiteral("big.bin"))};
    const ArchiveEntries index = {{QStringLiteral("big.bin"), 0, 256 * 1024}};
    writeBytes(folder.file(QStringLiteral("old.big")), "the user's archive");
    {
        // Held only within these braces. Writes past 64 KiB fail there, which the expected message
        // gives as "File too large".
        const FileSizeLimit limit(64 * 1024);
        const Status written = WriteArchive(folder.file(QStringLiteral("new.big")), list, {}, {}, nullptr);
        EXPECT_EQ(written.failure().describe(),
                  u"cannot write " + folder.file(QStringLiteral("new.big")) + u": File too large");
        EXPECT_FALSE(WriteArchive(folder.file(QStringLiteral("old.big")), list, {}, {}, nullptr));
        // Extracting 256 KiB hits the same limit, and out.bin must not remain afterwards.
        EXPECT_FALSE(ExtractEntry(index, 0, folder.file(QStringLiteral("big.bin")),
                                  folder.file(QStringLiteral("out.bin")), nullptr)
                         .ok());
    }
    EXPECT_EQ(readBytes(folder.file(QStringLiteral("old.big"))), QByteArray("the user's archive"));
    EXPECT_EQ(filesIn(folder.path()), (QStringList{QStringLiteral("big.bin"), QStringLiteral("old.big")}));
}
#endif

TEST(ExtractEntry, CopiesOneEntryExactlyWithProgress) {
    TempFolder folder;
    const QString archive = folder.file(QStringLiteral("x.big"));
    writeBytes(archive, archiveBytes({{"a.ini", "abc"}, {"d\\b.ini", "12345"}, {"z.ini", {}}}));
    const ArchiveEntries index = readIndex(archive);
    const QString target = folder.file(QStringLiteral("b.ini"));
    // The existing target is longer than the entry, and the result must be exactly the five bytes,
    // so the old content is fully replaced.
    writeBytes(target, "a much longer file that was there before");

    RecordingProgress progress;
    ASSERT_TRUE(ExtractEntry(index, 1, archive, target, &progress));
    EXPECT_EQ(readBytes(target), QByteArray("12345"));
    EXPECT_EQ(progress.calls, (QStringList{u"show|Extraction|" + target, QStringLiteral("change|50")}));

    // A zero-size entry still creates an empty file.
    ASSERT_TRUE(ExtractEntry(index, 2, archive, folder.file(QStringLiteral("z.ini")), nullptr));
    EXPECT_TRUE(QFileInfo::exists(folder.file(QStringLiteral("z.ini"))));
    EXPECT_EQ(QFileInfo(folder.file(QStringLiteral("z.ini"))).size(), 0);
}

TEST(ExtractEntry, BadEntriesAreRefusedBeforeAnythingIsWritten) {
    TempFolder folder;
    const QString archive = folder.file(QStringLiteral("x.big"));
    writeBytes(archive, archiveBytes({{"a.ini", "abc"}}));
    const QString target = folder.file(QStringLiteral("a.ini"));
    writeBytes(target, "before");
    // The archive has 41 bytes. a.ini reaches byte 42, one past the end. far.ini's offset plus
    // size passes 32 bits, whose low bits would be 0x10, and the test expects it refused all the
    // same. end.ini is empty and starts at the end of the file.
    const ArchiveEntries index{{QStringLiteral("a.ini"), 38, 4},
                               {QStringLiteral("far.ini"), 0xFFFFFFF0u, 0x20},
                               {QStringLiteral("end.ini"), 41, 0}};

    for (const auto& [entry, reason] :
         {std::pair<qsizetype, const char*>{0,
                                            "the data of the entry \"a.ini\" lie past the end of the file"},
          {1, "the data of the entry \"far.ini\" lie past the end of the file"},
          {7, "the archive has no entry 7"},
          {-1, "the archive has no entry -1"}}) {
        const Status extracted = ExtractEntry(index, entry, archive, target, nullptr);
        EXPECT_FALSE(extracted.ok()) << entry;
        EXPECT_EQ(extracted.failure().action, FailedAction::Read);
        EXPECT_EQ(extracted.failure().path, archive);
        EXPECT_EQ(extracted.failure().reason, QString::fromUtf8(reason));
    }
    EXPECT_EQ(readBytes(target), QByteArray("before"));
    EXPECT_EQ(filesIn(folder.path()), (QStringList{QStringLiteral("a.ini"), QStringLiteral("x.big")}));

    // A zero-size entry whose offset is the end of the file lies inside it.
    EXPECT_TRUE(ExtractEntry(index, 2, archive, folder.file(QStringLiteral("end.ini")), nullptr));
}

TEST(ExtractEntry, AMissingArchiveIsReported) {
    TempFolder folder;
    const Status extracted =
        ExtractEntry({{QStringLiteral("a"), 0, 0}}, 0, folder.file(QStringLiteral("none.big")),
                     folder.file(QStringLiteral("a")), nullptr);
    EXPECT_EQ(extracted.failure().systemError, ENOENT);
    // A missing archive leaves no target file behind.
    EXPECT_FALSE(QFileInfo::exists(folder.file(QStringLiteral("a"))));
}

TEST(OpenArchive, TheSharedIndexAndPathServeTheShortForms) {
    TempFolder folder;
    const QString archive = folder.file(QStringLiteral("x.big"));
    writeBytes(archive, archiveBytes({{"a.ini", "abc"}, {"b.ini", "12"}}));
    ASSERT_EQ(ReadArchiveIndex(archive), IndexReadResult::Read);
    // CurrentArchivePath() and ArchiveIndex() are shared by the short forms of ExtractEntry and
    // WriteArchive. The one-argument ReadArchiveIndex fills the shared index.
    CurrentArchivePath() = archive;
    EXPECT_EQ(ArchiveIndex().size(), 2);

    ASSERT_TRUE(ExtractEntry(1, CurrentArchivePath(), folder.file(QStringLiteral("b.ini"))));
    EXPECT_EQ(readBytes(folder.file(QStringLiteral("b.ini"))), QByteArray("12"));
    ASSERT_TRUE(WriteArchive(folder.file(QStringLiteral("y.big")), {SaveItem::kept(1)}));
    EXPECT_EQ(readBytes(folder.file(QStringLiteral("y.big"))), archiveBytes({{"b.ini", "12"}}));
    // Both are cleared so later tests do not see this archive.
    ArchiveIndex().clear();
    CurrentArchivePath().clear();
}

struct TargetCase {
    const char* entryName;
    const char* fileName; // empty: skipped
};

class ExtractionNames : public ::testing::TestWithParam<TargetCase> {};

TEST_P(ExtractionNames, LandDirectlyInTheChosenFolder) {
    const QString entry = QString::fromUtf8(GetParam().entryName);
    const QString expected = QString::fromUtf8(GetParam().fileName);
    // Only the last component after either '/' or '\' is kept. An empty component, "." or ".."
    // gives an empty name, meaning the entry is skipped, and then the target path is empty too.
    // "..." is an ordinary name.
    EXPECT_EQ(extractionFileName(entry), expected);
    EXPECT_EQ(extractionTargetPath(QStringLiteral("/chosen/folder"), entry),
              expected.isEmpty() ? QString() : u"/chosen/folder/" + expected);
}

INSTANTIATE_TEST_SUITE_P(
    Names, ExtractionNames,
    ::testing::Values(TargetCase{"a.ini", "a.ini"}, TargetCase{"data\\ini\\x.ini", "x.ini"},
                      TargetCase{"/test/hello.txt", "hello.txt"}, TargetCase{"mixed/sep\\c.ini", "c.ini"},
                      TargetCase{"..\\..\\etc\\passwd", "passwd"}, TargetCase{"a\\..\\...", "..."},
                      TargetCase{"d\\", ""}, TargetCase{"d/.", ""}, TargetCase{"d\\..", ""},
                      TargetCase{"..", ""}, TargetCase{"", ""}));
