/*
 * Covers the replay file helpers: which titles are allowed, and how a title comes from a file
 * name. It checks how names that are not UTF-8 are listed, renamed and deleted through
 * decodeFileName and encodeFileName. It also checks how delete, rename and copy behave with links,
 * folders, existing targets and system errors. The last test runs compareReplayRows and
 * replayMatches on hand-made rows with a French, case-insensitive, numeric collator. Failures come
 * back through Status and ReplayRename, whose describe text joins the path with the system's
 * reason.
 */
#include "replays/replay_files.h"

#include "core/paths.h"
#include "core/safe_write.h"
#include "replays/replay_list.h"
#include "replays/replay_writer.h"
#include "tests/support/failing_writes.h"
#include "tests/support/test_files.h"

#include <QCollator>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <cerrno>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace marvok;

namespace {

// Builds a whole ZeroHour replay whose game information carries only the given map path and slot
// list.
QByteArray replayWith(const QByteArray& mapPath, const QByteArray& slotList) {
    ReplayRecording recording;
    recording.gameInformation = gameInformationText(ZeroHour, mapPath, slotList);
    return replayBytes(recording);
}

// Writes raw bytes under a raw name, which Qt cannot spell when it is not UTF-8.
void writeRaw(const QString& folder, const QByteArray& name, const QByteArray& bytes) {
    const QByteArray path = QFile::encodeName(folder) + '/' + name;
    const int file = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // A failed ASSERT here returns only from this helper, not from the test, which carries on.
    ASSERT_GE(file, 0) << path.toStdString();
    ASSERT_EQ(::write(file, bytes.constData(), size_t(bytes.size())), bytes.size());
    ::close(file);
}

bool rawExists(const QString& folder, const QByteArray& name) {
    struct stat status {};
    const QByteArray path = QFile::encodeName(folder) + '/' + name;
    // Uses lstat so that a link counts as present even when what it points to is gone.
    return ::lstat(path.constData(), &status) == 0;
}

} // namespace

TEST(ReplayTitles, TheTitlesWindowsRefusesAreRefused) {
    struct Case {
        const char* title;
        bool valid;
    };
    const Case cases[] = {
        {"Match 1", true},   {"Écrasement", true},  {"Console", true}, {"COM10", true},
        {"LPT0", true},      {"CONtre", true},      {"Le 1.04", true}, {"a.b", true},
        {"", false},         {"   ", false},        {".cache", false}, {"a/b", false},
        {"a\\b", false},     {"a:b", false},        {"why?", false},   {"a*b", false},
        {"<b>", false},      {"say \"gg\"", false}, {"a|b", false},    {"tab\there", false},
        {"bell\x07", false}, {"end.", false},       {"end ", false},   {"CON", false},
        {"con", false},      {"Prn", false},        {"AUX", false},    {"nul.old", false},
        {"COM1", false},     {"com9", false},       {"LPT1", false},   {"Lpt9", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isValidReplayTitle(QString::fromUtf8(c.title)), c.valid) << c.title;
}

TEST(ReplayTitles, TheTitleDropsRepOnlyWhenTheNameEndsWithIt) {
    // The .rep suffix is dropped in any case, and only as a suffix, so Match.bin keeps its
    // extension.
    const std::pair<const char*, const char*> cases[] = {
        {"Match.rep", "Match"},     {"Match.REP", "Match"}, {"Match.Rep", "Match"}, {"Match", "Match"},
        {"Match.bin", "Match.bin"}, {"abc", "abc"},         {".rep", ""},
    };
    for (const auto& [name, title] : cases)
        EXPECT_EQ(replayTitle(QString::fromUtf8(name)), QString::fromUtf8(title)) << name;
}

TEST(ReplayFiles, NamesThatAreNotUtf8AreListedRenamedAndDeleted) {
    test::TempFolder dir;
    const QByteArray replay = replayWith("03maps/alpine assault", "HAnna,0,0,TT,2,6,1,0,1:X");
    // "Défaite" and "Été" written by a Windows-1252 program.
    writeRaw(dir.path(),
             "D\xe9"
             "faite.rep",
             replay);
    writeRaw(dir.path(), "\xc9t\xe9.rep", replay);
    test::writeBytes(dir.file(QStringLiteral("Zulu.rep")), replay);

    QList<ReplayRow> rows = listReplays(dir.path());
    // The É name comes after Zulu, so this listing does not follow the French collation that
    // compareReplayRows is given below.
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].title, QStringLiteral("Défaite"));
    EXPECT_EQ(rows[1].title, QStringLiteral("Zulu"));
    EXPECT_EQ(rows[2].title, QStringLiteral("Été"));
    // fileName holds a decoded form from which encodeFileName rebuilds the exact bytes on disk.
    EXPECT_EQ(encodeFileName(rows[0].fileName), QByteArray("D\xe9"
                                                           "faite.rep"));
    // The folder part of the map path is dropped and the first letter upper-cased.
    EXPECT_EQ(rows[0].map, QStringLiteral("Alpine assault"));

    // Renaming to the title the row already shows still moves the file, from its Windows-1252
    // bytes to a UTF-8 name.
    const ReplayRename renamed = renameReplay(dir.path(), rows[0].fileName, QStringLiteral("Défaite"));
    EXPECT_EQ(renamed.outcome, ReplayRename::Renamed);
    EXPECT_FALSE(rawExists(dir.path(), "D\xe9"
                                       "faite.rep"));
    EXPECT_TRUE(QFile::exists(dir.file(QStringLiteral("Défaite.rep"))));

    EXPECT_TRUE(deleteReplay(dir.path(), rows[2].fileName).ok());
    EXPECT_FALSE(rawExists(dir.path(), "\xc9t\xe9.rep"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files),
              QStringList({QStringLiteral("Défaite.rep"), QStringLiteral("Zulu.rep")}));
}

TEST(ReplayFiles, FileNamesSurviveTheCodec) {
    // Round trips cover a plain name, valid UTF-8, bytes that are not UTF-8, a mix of both, and a
    // name made only of UTF-8 continuation bytes. Joining a folder in front must keep the bytes
    // too.
    for (const QByteArray& raw :
         {QByteArray("plain.rep"), QByteArray("\xc3\xa9t\xc3\xa9.rep"), QByteArray("\xe9t\xe9.rep"),
          QByteArray("mix\xc3\xa9\xff.rep"), QByteArray("\x80\x81")}) {
        EXPECT_EQ(encodeFileName(decodeFileName(raw)), raw) << raw.toHex().toStdString();
        EXPECT_EQ(encodeFileName(joinPath(QStringLiteral("/tmp/x"), decodeFileName(raw))), "/tmp/x/" + raw);
    }
    EXPECT_EQ(decodeFileName("\xc3\xa9t\xc3\xa9"), QStringLiteral("été"));
    // displayFileName shows bytes that are not UTF-8 as single-byte characters, here 0xE9 as é.
    EXPECT_EQ(displayFileName(decodeFileName("\xe9t\xe9")), QStringLiteral("été"));
}

TEST(ReplayFiles, DeletingTakesTheReplayOnlyAndSaysWhyItCouldNot) {
    test::TempFolder dir;
    test::writeBytes(dir.file(QStringLiteral("outside/Kept.rep")), "GENREP");
    test::writeBytes(dir.file(QStringLiteral("replays/Folder.rep/inside")), "x");
    const QString replays = dir.file(QStringLiteral("replays"));
    ASSERT_TRUE(QFile::link(dir.file(QStringLiteral("outside/Kept.rep")), replays + u"/Link.rep"));

    // A link goes as a link; what it points to stays.
    EXPECT_TRUE(deleteReplay(replays, QStringLiteral("Link.rep")).ok());
    EXPECT_FALSE(QFileInfo(replays + u"/Link.rep").isSymLink());
    EXPECT_TRUE(QFile::exists(dir.file(QStringLiteral("outside/Kept.rep"))));

    // A folder that happens to end with ".rep" is never emptied.
    const Status folder = deleteReplay(replays, QStringLiteral("Folder.rep"));
    ASSERT_FALSE(folder.ok());
    // The message is the path followed by the system's text for EISDIR.
    EXPECT_EQ(folder.failure().describe(),
              QStringLiteral("cannot delete %1/Folder.rep: Is a directory").arg(replays));
    EXPECT_TRUE(QFile::exists(replays + u"/Folder.rep/inside"));

    // Already gone is what the user wanted.
    EXPECT_TRUE(deleteReplay(replays, QStringLiteral("Gone.rep")).ok());
    // A name reaching out of the folder is refused, and its target is left alone.
    EXPECT_FALSE(deleteReplay(replays, QStringLiteral("../outside/Kept.rep")).ok());
    EXPECT_TRUE(QFile::exists(dir.file(QStringLiteral("outside/Kept.rep"))));
}

TEST(ReplayFiles, ARenameNeverReplacesAndReportsTheSystemsReason) {
    test::TempFolder dir;
    test::writeBytes(dir.file(QStringLiteral("Match.rep")), "GENREP one");
    test::writeBytes(dir.file(QStringLiteral("Other.rep")), "GENREP two");

    // OTHER differs from Other.rep only in case and still counts as taken, so the check ignores
    // case.
    const ReplayRename taken = renameReplay(dir.path(), QStringLiteral("Match.rep"), QStringLiteral("OTHER"));
    EXPECT_EQ(taken.outcome, ReplayRename::NameTaken);
    const ReplayRename tooLong = renameReplay(dir.path(), QStringLiteral("Match.rep"), QString(300, u'x'));
    ASSERT_EQ(tooLong.outcome, ReplayRename::Failed);
    // A 300-character name fails in the system with ENAMETOOLONG, and the message names the source
    // file.
    EXPECT_EQ(
        tooLong.failure.describe(),
        QStringLiteral("cannot move %1: File name too long").arg(dir.file(QStringLiteral("Match.rep"))));
    const ReplayRename gone = renameReplay(dir.path(), QStringLiteral("Gone.rep"), QStringLiteral("Back"));
    ASSERT_EQ(gone.outcome, ReplayRename::Failed);
    EXPECT_EQ(gone.failure.systemError, ENOENT);
    EXPECT_EQ(test::readBytes(dir.file(QStringLiteral("Other.rep"))), QByteArray("GENREP two"));

    // moveFile itself refuses to replace, whatever the caller checked before.
    const Status moved =
        moveFile(dir.file(QStringLiteral("Match.rep")), dir.file(QStringLiteral("Other.rep")));
    ASSERT_FALSE(moved.ok());
    EXPECT_EQ(moved.failure().systemError, EEXIST);
    EXPECT_EQ(test::readBytes(dir.file(QStringLiteral("Other.rep"))), QByteArray("GENREP two"));
}

TEST(ReplayFiles, CopyingToAFolderKeepsTheDateAndNeverWritesThroughALink) {
    test::TempFolder dir;
    const QString replays = dir.file(QStringLiteral("replays"));
    const QString shared = dir.file(QStringLiteral("shared"));
    // 4096 bytes, so that the 1024-byte file-size limit below stops the copy part way.
    test::writeBytes(replays + u"/Duel.rep", QByteArray(4096, 'r'));
    test::writeBytes(shared + u"/elsewhere", "keep");
    QFile source(replays + u"/Duel.rep");
    ASSERT_TRUE(source.open(QIODevice::ReadWrite));
    const QDateTime played(QDate(2024, 3, 5), QTime(21, 0));
    ASSERT_TRUE(source.setFileTime(played, QFileDevice::FileModificationTime));
    source.close();

    ASSERT_TRUE(copyReplay(replays, QStringLiteral("Duel.rep"), shared).ok());
    EXPECT_EQ(test::readBytes(shared + u"/Duel.rep"), QByteArray(4096, 'r'));
    EXPECT_EQ(QFileInfo(shared + u"/Duel.rep").lastModified(), played);

    ASSERT_TRUE(QFile::remove(shared + u"/Duel.rep"));
    ASSERT_TRUE(QFile::link(shared + u"/elsewhere", shared + u"/Duel.rep"));
    // The target name is now a link into shared, so the copy must fail rather than write through
    // it, leaving elsewhere as it was.
    EXPECT_FALSE(copyReplay(replays, QStringLiteral("Duel.rep"), shared).ok());
    EXPECT_EQ(test::readBytes(shared + u"/elsewhere"), QByteArray("keep"));

    // A file-size limit: the copy fails with the system's reason and leaves nothing behind.
    ASSERT_TRUE(QFile::remove(shared + u"/Duel.rep"));
    const std::optional<QString> outcome = test::runWithFileSizeLimit(1024, [&] {
        const Status copied = copyReplay(replays, QStringLiteral("Duel.rep"), shared);
        return copied.ok() ? QStringLiteral("copied") : copied.failure().reason;
    });
    // File too large is the system's text for EFBIG.
    EXPECT_EQ(outcome, QStringLiteral("File too large"));
    // The listing includes hidden and system entries, so a dot-named leftover would show up too.
    EXPECT_EQ(QDir(shared).entryList(QDir::Files | QDir::Hidden | QDir::System),
              QStringList({QStringLiteral("elsewhere")}));
}

TEST(ReplaySorting, RowsSortAndFilterAsAPersonExpects) {
    // Days become nanoseconds for the stamp; day 3 is 3 × 86400 × 10^9 = 259200000000000.
    const auto row = [](const char* title, qint64 day, const char* version, const char* players,
                        const char* map, const QByteArray& slotList = {}) {
        ReplayRow r;
        r.title = QString::fromUtf8(title);
        r.fileName = r.title + u".rep";
        r.stamp.modifiedNs = day * 86400LL * 1000000000LL;
        r.version = QString::fromUtf8(version);
        r.players = QString::fromUtf8(players);
        r.map = QString::fromUtf8(map);
        r.slotList = slotList;
        return r;
    };
    const QList<ReplayRow> rows = {
        row("Zone finale", 3, "1.10", "2", "Alpine assault", "HAnna,0,0,TT,2,6,1,0,1:X"),
        row("étape", 1, "1.9", "10", "Égypte"),
        row("Écrasement", 5, "1.04", "3", "defcon", "HZoé,0,0,TT,2,6,1,0,1:CE,1,3,-1,1"),
        row("alpha", 2, "", "", "Zebra"),
        row("Match 10", 4, "1.4", "4", "Bay"),
        row("Match 2", 6, "1.04", "1", "bay"),
    };
    // A French, case-insensitive, numeric collator sorts Match 2 before Match 10. It also sorts
    // Écrasement before étape, because the accents do not set the first difference.
    QCollator collator{QLocale(QLocale::French, QLocale::France)};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    collator.setNumericMode(true);
    // std::sort is not stable, so these orders hold only because compareReplayRows breaks its own
    // ties, by title.
    const auto sorted = [&](ReplayColumn column) {
        QList<ReplayRow> copy = rows;
        std::sort(copy.begin(), copy.end(), [&](const ReplayRow& a, const ReplayRow& b) {
            return compareReplayRows(a, b, column, collator) < 0;
        });
        QStringList titles;
        for (const ReplayRow& r : copy)
            titles << r.title;
        return titles.join(u'|');
    };
    EXPECT_EQ(sorted(ReplayColumn::Title),
              QStringLiteral("alpha|Écrasement|étape|Match 2|Match 10|Zone finale"));
    // Date follows the day numbers 1 to 6: étape 1, alpha 2, Zone finale 3, and so on.
    EXPECT_EQ(sorted(ReplayColumn::Date),
              QStringLiteral("étape|alpha|Zone finale|Match 10|Écrasement|Match 2"));
    // No version first; 1.04 and 1.4 are one number, then by title.
    EXPECT_EQ(sorted(ReplayColumn::Version),
              QStringLiteral("alpha|Écrasement|Match 2|Match 10|étape|Zone finale"));
    // Player counts compare as numbers, with an empty count first, so 10 comes after 4.
    EXPECT_EQ(sorted(ReplayColumn::Players),
              QStringLiteral("alpha|Match 2|Zone finale|Écrasement|Match 10|étape"));
    // bay and Bay are equal when case is ignored, so Match 2 and Match 10 fall back to title
    // order.
    EXPECT_EQ(sorted(ReplayColumn::Map),
              QStringLiteral("Zone finale|Match 2|Match 10|Écrasement|étape|alpha"));

    const auto found = [&](const char* text) {
        QStringList titles;
        for (const ReplayRow& r : rows) {
            if (replayMatches(r, QString::fromUtf8(text)))
                titles << r.title;
        }
        return titles.join(u'|');
    };
    // An empty filter keeps every row, in the order given.
    EXPECT_EQ(found(""), QStringLiteral("Zone finale|étape|Écrasement|alpha|Match 10|Match 2"));
    EXPECT_EQ(found("MATCH"), QStringLiteral("Match 10|Match 2"));
    EXPECT_EQ(found("égypte"), QStringLiteral("étape"));     // the map
    EXPECT_EQ(found("anna"), QStringLiteral("Zone finale")); // a player
    EXPECT_EQ(found("zoé"), QStringLiteral("Écrasement"));
    EXPECT_EQ(found("IA Facile"), QString()); // computers have no name of their own
    EXPECT_EQ(found("nobody"), QString());
}
