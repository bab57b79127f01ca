/*
 * Implements the "replay info" command, which prints one hand-built JSON line for each file
 * operand. Each file's replay list row and header window are read, and the game comes from --game
 * or from the header's first bytes. Each colon-separated slot entry goes through buildPlayersTree
 * twice. Read under the chosen game it gives the shown line, and read as Generals it gives the
 * bare name, so the suffix is the difference between them. Output goes through writeOutput and is
 * flushed before each warning and once at the end. A failed file makes the status Failed, but the
 * remaining files are still printed.
 */
#include "app/cli/replay_commands.h"

#include "replays/replay_header.h"
#include "replays/replay_list.h"
#include "replays/replay_players.h"

#include <QFileInfo>

namespace marvok::cli {
namespace {

const QString kInfo = QStringLiteral("replay info");
const QString kGameOption = QStringLiteral("--game");

QByteArray jsonString(const QString& text) {
    QString escaped;
    escaped.reserve(text.size() + 2);
    escaped += u'"';
    for (QChar c : text) {
        switch (c.unicode()) {
        case u'"':
            escaped += QStringLiteral("\\\"");
            break;
        case u'\\':
            escaped += QStringLiteral("\\\\");
            break;
        case u'\n':
            escaped += QStringLiteral("\\n");
            break;
        case u'\r':
            escaped += QStringLiteral("\\r");
            break;
        case u'\t':
            escaped += QStringLiteral("\\t");
            break;
        default:
            if (c.unicode() < 0x20)
                escaped += QStringLiteral("\\u") + QString::number(c.unicode(), 16).rightJustified(4, u'0');
            else
                escaped += c;
        }
    }
    escaped += u'"';
    return escaped.toUtf8();
}

// A null QString gives the JSON literal null, while an empty but non-null one gives "".
QByteArray jsonStringOrNull(const QString& text) {
    return text.isNull() ? QByteArray("null") : jsonString(text);
}

QByteArray jsonNumberOrNull(std::optional<int> value) {
    return value ? QByteArray::number(*value) : QByteArray("null");
}

// Gives the spellings that --game accepts and that "game" prints. BattleForMiddleEarth breaks out
// to the final return, so any value other than the first two yields "bfme".
const char* gameName(GameKind game) {
    switch (game) {
    case Generals:
        return "generals";
    case ZeroHour:
        return "zh";
    case BattleForMiddleEarth:
        break;
    }
    return "bfme";
}

std::optional<GameKind> parseGame(const QString& text) {
    for (GameKind game : {Generals, ZeroHour, BattleForMiddleEarth}) {
        if (text == QLatin1String(gameName(game)))
            return game;
    }
    return std::nullopt;
}

// The node of the one player of a single slot entry's tree; null for an open or closed slot.
const PlayerNode* playerNode(const PlayersTree& tree) {
    // Nodes with no parent, or whose parent is PlayersRootKey, are skipped, and the first deeper
    // node is returned. The pointer points into `tree`, so it is valid only while that tree lives.
    for (const PlayerNode& node : tree.nodes) {
        if (!node.parentKey.isEmpty() && node.parentKey != PlayersRootKey)
            return &node;
    }
    return nullptr;
}

// Compares the key with teamKey for 0 through 7 and reports the team counted from one, so a key
// equal to teamKey(2) yields 3. ObserversKey or any other key gives nullopt, which is printed as
// null.
std::optional<int> teamNumber(const QString& groupKey) {
    for (int team = 0; team < 8; ++team) {
        if (groupKey == teamKey(team))
            return team + 1; // as the tree shows it: "Equipe 1" to "Equipe 8"
    }
    return std::nullopt;
}

// Only the exact names "IA Facile" and "IA Moyen" map to easy and medium; every other computer
// name is reported as hard.
QString difficulty(const QString& computerName) {
    if (computerName == u"IA Facile")
        return QStringLiteral("easy");
    if (computerName == u"IA Moyen")
        return QStringLiteral("medium");
    return QStringLiteral("hard");
}

// The faction field of a slot entry: the sixth of a human's, the third of a computer's.
std::optional<int> factionNumber(QByteArrayView entry) {
    const QList<QByteArray> fields = entry.toByteArray().split(',');
    const qsizetype index = entry.startsWith('C') ? 2 : 5;
    bool ok = false;
    // QList::value gives an empty array for an index past the end, so a short entry makes ok false
    // and the faction null. For example, "CH,1,10,1,1" gives 10 at index 2.
    const int value = fields.value(index).toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

// Each slot entry goes through the players tree alone, so that every player comes out as the tree
// shows it; the same entry read as Generals, which gives no faction a suffix, separates the name
// from the suffix.
QByteArray playersJson(const QByteArray& slotList, GameKind game) {
    QByteArray out = "[";
    bool first = true;
    // Open and closed slots produce no player node and are skipped, so the array keeps slot order
    // without gaps.
    for (const QByteArray& entry : slotList.split(':')) {
        const PlayersTree shown = buildPlayersTree(entry, game);
        const PlayerNode* player = playerNode(shown);
        if (!player)
            continue;
        const PlayersTree plain = buildPlayersTree(entry, Generals);
        const QString name = playerNode(plain)->text;
        const bool computer = entry.startsWith('C');
        out += first ? "" : ",";
        first = false;
        // The suffix is what the shown text adds after the plain name. With a plain name "Anna"
        // and a shown text "Anna (X)", mid(4) gives " (X)". The difficulty is worked out from the
        // plain name and only for entries starting with 'C'.
        out += "{\"name\":" + jsonString(name) + ",\"text\":" + jsonString(player->text) +
               ",\"computer\":" + (computer ? "true" : "false") +
               ",\"difficulty\":" + jsonStringOrNull(computer ? difficulty(name) : QString()) +
               ",\"faction\":" + jsonNumberOrNull(factionNumber(entry)) +
               ",\"suffix\":" + jsonString(player->text.mid(name.size())) +
               ",\"team\":" + jsonNumberOrNull(teamNumber(player->parentKey)) +
               ",\"observer\":" + (player->parentKey == ObserversKey ? "true" : "false") + '}';
    }
    return out + ']';
}

int describeReplays(const Arguments& arguments) {
    std::optional<GameKind> chosenGame;
    if (arguments.has(kGameOption)) {
        chosenGame = parseGame(arguments.options.value(kGameOption));
        if (!chosenGame)
            return usageError(kInfo, QStringLiteral("--game takes generals, zh or bfme, not \"%1\"")
                                         .arg(arguments.options.value(kGameOption)));
    }
    int status = Success;
    for (const QString& path : arguments.operands) {
        // A bare file name stays as given, so that messages name it as the user did.
        const QFileInfo info(path);
        // Only "/" counts as a separator here. A path containing one is split into folder and file
        // name, otherwise the folder is empty and the path is passed unchanged.
        const bool inFolder = path.contains(u'/');
        Failure failure;
        const std::optional<ReplayRow> row =
            readReplayRow(inFolder ? info.path() : QString(), inFolder ? info.fileName() : path, &failure);
        const std::optional<QByteArray> window = row ? readHeaderWindow(path, &failure) : std::nullopt;
        if (!row || !window) {
            flushOutput();
            warn(kInfo, failure.describe());
            status = Failed;
            continue;
        }
        // Without --game, a header starting with "BFMEREPL" means BattleForMiddleEarth and
        // anything else is read as ZeroHour, so Generals is used only when it is asked for.
        const GameKind game =
            chosenGame.value_or(window->startsWith("BFMEREPL") ? BattleForMiddleEarth : ZeroHour);
        // row->players is inserted unquoted and as is; an empty string becomes null instead.
        const bool hasSlotList = !row->players.isEmpty();
        QByteArray out = "{\"file\":" + jsonString(path) + ",\"title\":" + jsonString(row->title) +
                         ",\"date\":" + jsonString(row->date) + ",\"version\":" + jsonString(row->version) +
                         ",\"map\":" + jsonString(row->map) + ",\"game\":\"" + gameName(game) + '"' +
                         ",\"playerCount\":" + (hasSlotList ? row->players.toUtf8() : QByteArray("null")) +
                         ",\"players\":" + playersJson(row->slotList, game) + "}\n";
        writeOutput(out);
    }
    if (!flushOutput())
        return fail(kInfo, QStringLiteral("cannot write to standard output"));
    return status;
}

} // namespace

QList<Command> replayCommands() {
    return {
        {kInfo,
         QStringLiteral("[--game generals|zh|bfme] FILE..."),
         QStringLiteral(
             "Prints one JSON object per line for each replay file, with the values the replay\n"
             "list and the players tree show:\n"
             "  file, title (the file name, without \".rep\" in any case when it ends so), date\n"
             "  (dd/MM/yyyy, the file's modification date), version, map, game, playerCount\n"
             "  (humans and computers that play; null without a slot list), players: one object\n"
             "  per player and observer in\n"
             "  slot order with name (a computer's is its difficulty as the tree shows it), text\n"
             "  (the line of the tree), computer, difficulty (easy, medium, hard; null for a\n"
             "  human), faction (the number in the slot list: -1 random, -2 observer), suffix\n"
             "  (the faction's name as the tree adds it), team (1 to 8, null for none) and\n"
             "  observer.\n"
             "A file that is not a replay gets a message on standard error instead, the others\n"
             "are still printed, and the exit status is 1.\n\n"
             "  --game G   the faction names of generals, zh (Zero Hour) or bfme (The Battle for\n"
             "             Middle-earth); by default zh for \"GENREP\" files and bfme for \"BFMEREPL\"\n"),
         {{kGameOption, true}},
         1,
         -1,
         describeReplays},
    };
}

} // namespace marvok::cli
