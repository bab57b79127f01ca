/*
 * Runs the command-line tool's "replay info" subcommand on replay files made by the replay writer
 * or taken from real fixtures, and checks the JSON it prints on standard output, one object per
 * file. Helpers build a recording from a game kind and a slot list, write it into a temporary
 * folder, run the tool and parse each output line as its own JSON document. The tests cover the
 * fields read from each file (title, date, map, version, game, players), the --game option, a
 * recording without slot list, and the error lines and exit status 1 for files that cannot be read
 * as replays.
 */
#include "replays/replay_writer.h"
#include "tests/cli/cli_runner.h"
#include "tests/support/test_files.h"

#include <QDate>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

using namespace marvok;
using namespace marvok::test;

namespace {

// Prepends "replay" and "info" so each test passes only its files and options; the working folder
// matters only for relative names such as "missing.rep".
CliRun replayInfo(const QStringList& arguments, const QString& workingFolder = {}) {
    return runCli(QStringList{QStringLiteral("replay"), QStringLiteral("info")} + arguments, workingFolder);
}

QString writeReplayFile(const TempFolder& folder, const QString& name, GameKind game,
                        QByteArrayView slotList) {
    ReplayRecording recording;
    recording.game = game;
    // Every file written here records the map "03maps/alpine assault", which the first test
    // expects to print as "Alpine assault": the folder part dropped and the first letter
    // capitalised.
    recording.gameInformation = gameInformationText(game, "03maps/alpine assault", slotList);
    const QString path = folder.file(name);
    // EXPECT rather than ASSERT, since gtest's ASSERT cannot be used in a function that returns a
    // value; a failed write is reported and the path is still returned, so the tool's own error
    // follows.
    EXPECT_TRUE(writeReplay(path, recording));
    return path;
}

// The JSON objects of the output, one per line.
QList<QJsonObject> objects(const QByteArray& out) {
    QList<QJsonObject> result;
    // Splitting leaves an empty piece after the last newline; it is skipped rather than parsed as
    // a broken object.
    for (const QByteArray& line : out.split('\n')) {
        if (line.isEmpty())
            continue;
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(line, &error);
        // The offending line is streamed with the failure; the object of a failed parse is still
        // appended, empty, so the count of lines stays checkable.
        EXPECT_EQ(error.error, QJsonParseError::NoError) << line.toStdString();
        result.append(document.object());
    }
    return result;
}

// Difficulty, faction and team are QJsonValue so that a test can pass null exactly where the tool
// prints null.
QJsonObject player(const char* name, const char* text, bool computer, const QJsonValue& difficulty,
                   const QJsonValue& faction, const char* suffix, const QJsonValue& team, bool observer) {
    return {{QStringLiteral("name"), QString::fromUtf8(name)},
            {QStringLiteral("text"), QString::fromUtf8(text)},
            {QStringLiteral("computer"), computer},
            {QStringLiteral("difficulty"), difficulty},
            {QStringLiteral("faction"), faction},
            {QStringLiteral("suffix"), QString::fromUtf8(suffix)},
            {QStringLiteral("team"), team},
            {QStringLiteral("observer"), observer}};
}

// Besides the four players the list holds an "O" and an "X" entry, which the expected output shows
// as no player at all. The first name carries double quotes and non-ASCII UTF-8 bytes, so the
// output must escape the quotes and keep the bytes intact.
const QByteArray kSlotList =
    "HAnna \"the\" "
    "\xC3\xA9\xF0\x9F\x99\x82,0,0,TT,2,6,1,0,1:CM,3,8,2,1:O:HBob,0,0,TT,3,-2,-1,-1,1:CE,1,4,-1,-1:X";

} // namespace

TEST(ReplayInfo, PrintsOneJsonObjectWithThePlayersAsTheTreeShowsThem) {
    TempFolder folder;
    const QString path = writeReplayFile(folder, QStringLiteral("Last Replay.rep"), ZeroHour, kSlotList);
    const CliRun run = replayInfo({path});
    EXPECT_EQ(run.exitCode, 0) << run;
    EXPECT_TRUE(run.err.isEmpty()) << run;
    // Exactly one newline: one object for one file, with no blank or extra lines.
    EXPECT_EQ(run.out.count('\n'), 1);
    const QList<QJsonObject> found = objects(run.out);
    ASSERT_EQ(found.size(), 1);
    // The date is the file's modification time as day/month/year, and the title is the file name
    // without ".rep". playerCount (3) is not the length of the players array (4). Teams print one
    // higher than recorded, as the real-file test below also shows, and the slots recorded with -1
    // print null.
    const QJsonObject expected{
        {QStringLiteral("file"), path},
        {QStringLiteral("title"), QStringLiteral("Last Replay")},
        {QStringLiteral("date"), QFileInfo(path).lastModified().toString(QStringLiteral("dd/MM/yyyy"))},
        {QStringLiteral("version"), QStringLiteral("1.04")},
        {QStringLiteral("map"), QStringLiteral("Alpine assault")},
        {QStringLiteral("game"), QStringLiteral("zh")},
        {QStringLiteral("playerCount"), 3},
        {QStringLiteral("players"),
         QJsonArray{
             player("Anna \"the\" é🙂", "Anna \"the\" é🙂 (Pinpoint Townes)", false, QJsonValue::Null,
                    6, " (Pinpoint Townes)", 1, false),
             player("IA Moyen", "IA Moyen (Ta Hun Kwai)", true, QStringLiteral("medium"), 8, " (Ta Hun Kwai)",
                    2, false),
             player("Bob", "Bob", false, QJsonValue::Null, -2, "", QJsonValue::Null, true),
             player("IA Facile", "IA Facile", true, QStringLiteral("easy"), 4, "", QJsonValue::Null, false)}},
    };
    // Whole-object equality, so an extra, missing or renamed key fails as well.
    EXPECT_EQ(found[0], expected) << run;
}

// Both files hold the same slot list; only the game kind written into them differs, and with it
// the name of faction 6 in the suffix.
TEST(ReplayInfo, TheGameIsTakenFromTheMagicUnlessGiven) {
    TempFolder folder;
    const QString zeroHour =
        writeReplayFile(folder, QStringLiteral("zh.rep"), ZeroHour, "HAnna,0,0,TT,2,6,1,0,1");
    const QString bfme =
        writeReplayFile(folder, QStringLiteral("bfme.rep"), BattleForMiddleEarth, "HAnna,0,0,TT,2,6,1,0,1");
    // Reduces each printed object to "game|text of the first player" so a whole run compares as
    // one list.
    const auto texts = [](const CliRun& run) {
        QStringList result;
        for (const QJsonObject& object : objects(run.out))
            result << object.value(QStringLiteral("game")).toString() + u'|' +
                          object.value(QStringLiteral("players"))
                              .toArray()
                              .at(0)
                              .toObject()
                              .value(QStringLiteral("text"))
                              .toString();
        return result;
    };
    EXPECT_EQ(texts(replayInfo({zeroHour, bfme})), (QStringList{QStringLiteral("zh|Anna (Pinpoint Townes)"),
                                                                QStringLiteral("bfme|Anna (Mordor)")}));
    // With "--game generals" both files print as generals and the player gets no suffix at all.
    EXPECT_EQ(texts(replayInfo({QStringLiteral("--game"), QStringLiteral("generals"), zeroHour, bfme})),
              (QStringList{QStringLiteral("generals|Anna"), QStringLiteral("generals|Anna")}));
    // The option still applies when it comes after the file, so options are read from the whole
    // argument list.
    EXPECT_EQ(texts(replayInfo({zeroHour, QStringLiteral("--game=bfme")})),
              QStringList{QStringLiteral("bfme|Anna (Mordor)")});
}

TEST(ReplayInfo, AReplayWithoutSlotListHasNoPlayerCount) {
    TempFolder folder;
    ReplayRecording recording;
    // The game is left at its default and no slot list is recorded.
    recording.gameInformation = "M=03maps/x;";
    const QString path = folder.file(QStringLiteral("x.rep"));
    ASSERT_TRUE(writeReplay(path, recording));
    const QList<QJsonObject> found = objects(replayInfo({path}).out);
    ASSERT_EQ(found.size(), 1);
    // isNull is true only for a key present with null; a missing key would read as undefined.
    EXPECT_TRUE(found[0].value(QStringLiteral("playerCount")).isNull());
    EXPECT_EQ(found[0].value(QStringLiteral("players")).toArray(), QJsonArray{});
}

// A file starting with "RIFF" that is no replay, a good replay by full path, a name that does not
// exist, and the folder itself.
TEST(ReplayInfo, FilesThatAreNoReplaysGetALineEachAndStatus1) {
    TempFolder folder;
    const QString good =
        writeReplayFile(folder, QStringLiteral("good.rep"), ZeroHour, "HAnna,0,0,TT,2,6,1,0,1");
    writeBytes(folder.file(QStringLiteral("notes.txt")), "RIFF");
    const CliRun run = replayInfo(
        {QStringLiteral("notes.txt"), good, QStringLiteral("missing.rep"), folder.path()}, folder.path());
    EXPECT_EQ(run.exitCode, 1) << run;
    // The good file still prints its object although the others fail.
    EXPECT_EQ(objects(run.out).size(), 1);
    // One error line for each of the three bad arguments.
    EXPECT_EQ(run.err.count('\n'), 3) << run;
    EXPECT_TRUE(run.err.startsWith("marvok-cli: replay info: ")) << run;
    EXPECT_TRUE(run.err.contains("notes.txt")) << run;
}

TEST(ReplayRealFiles, ShowTheirMapsVersionsAndPlayers) {
    // Needs the real fixture files.
    MARVOK_REQUIRE_REAL_FIXTURES();
    const CliRun run = replayInfo({realFixturesFolder() + QStringLiteral("/zh-skirmish-3ai-teams.rep"),
                                   realFixturesFolder() + QStringLiteral("/generals-open-slot.rep")});
    EXPECT_EQ(run.exitCode, 0) << run;
    const QList<QJsonObject> found = objects(run.out);
    ASSERT_EQ(found.size(), 2);

    // One human, then an easy, a medium and a hard computer, in teams 0 to 3 in some order.
    EXPECT_EQ(found[0].value(QStringLiteral("map")).toString(), QStringLiteral("Manic aggression"));
    EXPECT_EQ(found[0].value(QStringLiteral("version")).toString(), QStringLiteral("1.04"));
    EXPECT_EQ(found[0].value(QStringLiteral("playerCount")).toInt(), 4);
    QStringList kinds;
    QList<int> teams;
    for (const QJsonValue& value : found[0].value(QStringLiteral("players")).toArray()) {
        const QJsonObject object = value.toObject();
        // Humans are recorded as "human", computers by their difficulty, in the order the players
        // are printed.
        kinds << (object.value(QStringLiteral("computer")).toBool()
                      ? object.value(QStringLiteral("difficulty")).toString()
                      : QStringLiteral("human"));
        teams << object.value(QStringLiteral("team")).toInt();
    }
    EXPECT_EQ(kinds, (QStringList{QStringLiteral("human"), QStringLiteral("easy"), QStringLiteral("medium"),
                                  QStringLiteral("hard")}));
    // Sorted because only the set of teams is checked.
    std::sort(teams.begin(), teams.end());
    EXPECT_EQ(teams, (QList<int>{1, 2, 3, 4}));

    // One human and an open slot, which is nobody.
    EXPECT_EQ(found[1].value(QStringLiteral("playerCount")).toInt(), 1);
    EXPECT_EQ(found[1].value(QStringLiteral("players")).toArray().size(), 1);
    EXPECT_FALSE(found[1]
                     .value(QStringLiteral("players"))
                     .toArray()
                     .at(0)
                     .toObject()
                     .value(QStringLiteral("computer"))
                     .toBool());
}

TEST(ReplayInfo, TheTitleDropsOnlyARepExtensionAndErrorsAreEnglish) {
    TempFolder folder;
    // The ".rep" match ignores case; a name without extension, or with another one, is kept whole.
    const std::pair<const char*, const char*> cases[] = {{"Match.rep", "Match"},
                                                         {"Match.REP", "Match"},
                                                         {"Last Replay", "Last Replay"},
                                                         {"duel.bin", "duel.bin"}};
    for (const auto& [name, title] : cases) {
        const QString path =
            writeReplayFile(folder, QString::fromUtf8(name), ZeroHour, "HAnna,0,0,TT,2,6,1,0,1");
        const QList<QJsonObject> found = objects(replayInfo({path}).out);
        ASSERT_EQ(found.size(), 1) << name;
        EXPECT_EQ(found[0].value(QStringLiteral("title")).toString(), QString::fromUtf8(title)) << name;
    }

    // The name ends in ".rep" but the content is not a replay, so the content decides.
    writeBytes(folder.file(QStringLiteral("notes.rep")), "RIFF");
    const CliRun run =
        replayInfo({QStringLiteral("missing.rep"), QStringLiteral("notes.rep")}, folder.path());
    EXPECT_EQ(run.exitCode, 1) << run;
    // Compared byte for byte: errors come in argument order, name the file as passed, and use
    // English texts, including the system's message for a missing file.
    EXPECT_EQ(run.err,
              QByteArray("marvok-cli: replay info: cannot read missing.rep: No such file or directory\n"
                         "marvok-cli: replay info: cannot read notes.rep: not a replay\n"))
        << run;
}
