// Archives made by the games and by the community's tools.
#include "big/big_archive.h"
#include "tests/support/test_files.h"

#include <QFileInfo>
#include <gtest/gtest.h>

using namespace marvok;
using namespace marvok::test;

namespace {

// A fixture file, the entry names expected in its index, and whether a resave must reproduce it
// byte for byte.
struct RealArchive {
    const char* file;
    QStringList names;
    // The writer lays out these exactly as we do, so saving them again gives the same bytes.
    bool sameBytesWhenSaved;
};

class RealArchives : public ::testing::TestWithParam<RealArchive> {
protected:
    // Joins the real-fixture folder and the case's file name.
    QString path() const { return realFixturesFolder() + u'/' + QString::fromUtf8(GetParam().file); }
};

// Collects the entry names in index order, for comparing whole indexes at once.
QStringList namesOf(const ArchiveEntries& index) {
    QStringList names;
    for (const ArchiveEntry& entry : index)
        names << entry.Name;
    return names;
}

} // namespace

// Every entry is extracted and compared with its slice of the original file, then all entries are
// kept and written to a new archive.
TEST_P(RealArchives, ReadExtractAndSaveAgainUnchanged) {
    MARVOK_REQUIRE_REAL_FIXTURES();
    const QByteArray original = readBytes(path());
    ArchiveEntries index;
    Failure failure;
    ASSERT_EQ(ReadArchiveIndex(path(), index, &failure), IndexReadResult::Read)
        << failure.describe().toStdString();
    EXPECT_EQ(namesOf(index), GetParam().names);

    TempFolder folder;
    SaveList list;
    for (qsizetype k = 0; k < index.size(); ++k) {
        const QString target = extractionTargetPath(folder.path(), index[k].Name);
        const Status extracted = ExtractEntry(index, k, path(), target, nullptr);
        ASSERT_TRUE(extracted) << extracted.failure().describe().toStdString();
        // An entry's data is the slice of the file at its Offset, Size bytes long.
        EXPECT_EQ(readBytes(target), original.mid(index[k].Offset, index[k].Size))
            << index[k].Name.toStdString();
        // Keeping every index in order makes the save copy the archive unchanged in content.
        list << SaveItem::kept(k);
    }

    const QString saved = folder.file(QStringLiteral("saved.big"));
    const Status written = WriteArchive(saved, list, index, path(), nullptr);
    ASSERT_TRUE(written) << written.failure().describe().toStdString();
    ArchiveEntries again;
    ASSERT_EQ(ReadArchiveIndex(saved, again), IndexReadResult::Read);
    EXPECT_EQ(namesOf(again), GetParam().names);
    const QByteArray bytes = readBytes(saved);
    // Offsets may differ in the new archive, so the data is compared through each archive's own
    // index.
    for (qsizetype k = 0; k < index.size(); ++k) {
        EXPECT_EQ(bytes.mid(again[k].Offset, again[k].Size), original.mid(index[k].Offset, index[k].Size))
            << index[k].Name.toStdString();
    }
    // Only fixtures flagged sameBytesWhenSaved must match in full; big4-empty-entry.big is
    // compared entry by entry only.
    if (GetParam().sameBytesWhenSaved) {
        EXPECT_EQ(bytes, original);
    }
}

// Cases are named by their index because gtest names allow only letters, digits and underscores,
// not the file names' "-" and ".".
INSTANTIATE_TEST_SUITE_P(
    Fixtures, RealArchives,
    ::testing::Values(RealArchive{"bigf-small.big", {QStringLiteral("a.txt"), QStringLiteral("c.txt")}, true},
                      RealArchive{"bigf-multiple-files.big",
                                  {QStringLiteral("/test/hello.txt"), QStringLiteral("/test/world.txt")},
                                  true},
                      RealArchive{"big4-empty-entry.big", {QStringLiteral("read_me_for_test.txt")}, false}),
    [](const auto& info) { return std::to_string(info.index); });

// Entry 1 is c.txt, whose content is checked exactly.
TEST(RealArchives, TheSmallArchiveHoldsItsTwoSamples) {
    MARVOK_REQUIRE_REAL_FIXTURES();
    ArchiveEntries index;
    ASSERT_EQ(ReadArchiveIndex(realFixturesFolder() + QStringLiteral("/bigf-small.big"), index),
              IndexReadResult::Read);
    TempFolder folder;
    ASSERT_TRUE(ExtractEntry(index, 1, realFixturesFolder() + QStringLiteral("/bigf-small.big"),
                             folder.file(QStringLiteral("c.txt")), nullptr));
    EXPECT_EQ(readBytes(folder.file(QStringLiteral("c.txt"))), QByteArray("This is sample C"));
}

// The zero-size entry's offset equals the file's length, one past its last byte.
TEST(RealArchives, TheEmptyEntryLiesAtTheEndOfTheFile) {
    MARVOK_REQUIRE_REAL_FIXTURES();
    const QString path = realFixturesFolder() + QStringLiteral("/big4-empty-entry.big");
    ArchiveEntries index;
    ASSERT_EQ(ReadArchiveIndex(path, index), IndexReadResult::Read);
    ASSERT_EQ(index.size(), 1);
    EXPECT_EQ(index[0].Size, 0u);
    EXPECT_EQ(qint64(index[0].Offset), QFileInfo(path).size());
}
