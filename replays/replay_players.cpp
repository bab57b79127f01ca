/*
 * Parses a replay's colon-separated slot list into Slot records and turns them into a parent-first
 * node list for the players tree, the humans' names, or the count of playing slots. readSlot does
 * the field reading for each of these, so a slot is classed the same way everywhere. faction maps
 * a faction number to a name suffix and picture depending on the game. TreeBuilder appends nodes
 * in call order and keeps every node key distinct.
 */
#include "replays/replay_players.h"

#include "core/text_codec.h"

#include <QSet>
#include <cstdlib>
#include <optional>

namespace marvok {
namespace {

// A human slot with this faction only watches and becomes an observer rather than a player.
constexpr int ObserverFaction = -2;
// Team numbers 0 to 7 map to the team groups; any other number goes to the no-team group.
constexpr int TeamCount = 8;

// None covers empty, closed and open slots and anything not starting with 'H' or 'C'; such slots
// are skipped everywhere.
enum class SlotKind { None, Human, Observer, Computer };

struct Slot {
    SlotKind kind = SlotKind::None;
    QString name;
    std::optional<int> faction;
    std::optional<int> team;
};

// Keeps empty pieces, so "a::b" gives "a", "", "b" and an empty text gives one empty piece;
// callers can therefore always read parts[0]. The views point into the caller's bytes.
QList<QByteArrayView> split(QByteArrayView text, char separator) {
    QList<QByteArrayView> parts;
    qsizetype start = 0;
    for (qsizetype at; (at = text.indexOf(separator, start)) >= 0; start = at + 1)
        parts.append(text.sliced(start, at - start));
    parts.append(text.sliced(start));
    return parts;
}

// A field past the end, or one toInt rejects such as "" or "x", yields nothing rather than zero,
// so faction 0 and a missing faction stay apart.
std::optional<int> numberField(const QList<QByteArrayView>& fields, qsizetype index) {
    if (index >= fields.size())
        return std::nullopt;
    bool ok = false;
    const int value = fields[index].toByteArray().toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

// Only "CE" and "CM" are told apart; "CH" and any other code read as hard.
QString difficultyName(QByteArrayView code, const PlayerTexts& texts) {
    if (code == "CE")
        return texts.easy;
    if (code == "CM")
        return texts.medium;
    return texts.hard;
}

// The default texts serve callers that only need kinds and human names, which the texts do not
// affect.
Slot readSlot(QByteArrayView entry, const PlayerTexts& texts = {}) {
    Slot slot;
    if (entry.isEmpty() || (entry[0] != 'H' && entry[0] != 'C'))
        return slot;
    const QList<QByteArrayView> fields = split(entry, ',');
    // Field positions differ by kind: a human keeps faction and team at 5 and 7, a computer at 2
    // and 4, so "CM,3,2,1,0" reads as medium, faction 2, team 0.
    if (entry[0] == 'H') {
        slot.name = decodeUtf8OrWindows1252(fields[0].sliced(1));
        slot.faction = numberField(fields, 5);
        slot.team = numberField(fields, 7);
        // A missing faction does not equal -2, so such a human counts as a player.
        slot.kind = slot.faction == ObserverFaction ? SlotKind::Observer : SlotKind::Human;
    } else {
        slot.name = difficultyName(fields[0], texts);
        slot.faction = numberField(fields, 2);
        slot.team = numberField(fields, 4);
        slot.kind = SlotKind::Computer;
    }
    return slot;
}

struct Faction {
    QString suffix;
    int image = PlayerImage::Unknown;
};

// Nine entries for factions 5 to 13, indexed by faction - 5; the caller checks that range before
// calling.
Faction zeroHourGeneral(int faction) {
    struct General {
        const char* name;
        int image;
    };
    static constexpr General generals[] = {
        {" (Alexis Alexander)", PlayerImage::Blue},   {" (Pinpoint Townes)", PlayerImage::Blue},
        {" (Malcom Ace Granger)", PlayerImage::Blue}, {" (Ta Hun Kwai)", PlayerImage::Red},
        {" (Anvil Shin Fai)", PlayerImage::Red},      {" (Tsing Shi Tao)", PlayerImage::Red},
        {" (Dr. Thrax)", PlayerImage::Green},         {" (Rodall Demo Juhziz)", PlayerImage::Green},
        {" (Prince Kassaad)", PlayerImage::Green},
    };
    const General& general = generals[faction - 5];
    return {QString::fromUtf8(general.name), general.image};
}

// A faction without a picture of its own, or none given, shows the question mark.
int emblem(std::optional<int> faction) {
    if (!faction)
        return PlayerImage::Unknown;
    // Widening to qint64 keeps std::abs defined for the lowest int. Negative factions take the
    // picture of their absolute value: -1 gives 1, the question mark; 3 gives 3; 0 or 20 give
    // Unknown.
    const qint64 image = std::abs(qint64(*faction));
    return image >= 1 && image <= PlayerImage::Count ? int(image) : PlayerImage::Unknown;
}

// ZeroHour names a general for 5 to 13 and otherwise uses emblem; BattleForMiddleEarth names a
// faction for 3 to 6 but always shows Unknown; Generals gets only emblem's picture.
Faction faction(GameKind game, std::optional<int> number) {
    switch (game) {
    case ZeroHour:
        if (number && *number >= 5 && *number <= 13)
            return zeroHourGeneral(*number);
        return {QString(), emblem(number)};
    case BattleForMiddleEarth:
        // A missing faction reads as 0 and falls to the default, with no suffix.
        switch (number.value_or(0)) {
        case 3:
            return {QStringLiteral(" (Rohan)"), PlayerImage::Unknown};
        case 4:
            return {QStringLiteral(" (Gondor)"), PlayerImage::Unknown};
        case 5:
            return {QStringLiteral(" (Isengard)"), PlayerImage::Unknown};
        case 6:
            return {QStringLiteral(" (Mordor)"), PlayerImage::Unknown};
        default:
            return {QString(), PlayerImage::Unknown};
        }
    case Generals:
        break;
    }
    return {QString(), emblem(number)};
}

// Team 3 gives "Team 3"; -1, 8 or a missing team give NoTeamKey, so the player still hangs under a
// group present in the tree.
QString teamGroupKey(std::optional<int> team) {
    return team && *team >= 0 && *team < TeamCount ? teamKey(*team) : NoTeamKey;
}

// Parents must be added before their children; only a node's own key is made unique, parent keys
// pass through as given.
class TreeBuilder {
public:
    void add(const QString& key, const QString& parentKey, const QString& text, int image) {
        m_tree.nodes.append({uniqueKey(key), parentKey, text, image});
    }
    PlayersTree& tree() { return m_tree; }

private:
    // Player keys come from names, which may repeat or equal another node's key.
    QString uniqueKey(const QString& wanted) {
        // Appends #2, #3, ... until unused: a second "Bob" becomes "Bob#2", a player named "obs"
        // becomes "obs#2" because the observers group took it first, and an empty name becomes
        // "#2", so no key can match the root's empty parent key.
        QString key = wanted;
        for (int n = 2; key.isEmpty() || m_keys.contains(key); ++n)
            key = wanted + u'#' + QString::number(n);
        m_keys.insert(key);
        return key;
    }

    PlayersTree m_tree;
    QSet<QString> m_keys;
};

} // namespace

QString teamKey(int team) {
    return QStringLiteral("Team ") + QString::number(team);
}

PlayersTree buildPlayersTree(QByteArrayView slotList, GameKind game, const PlayerTexts& texts) {
    TreeBuilder builder;
    // The fixed groups go first so that every player's parent already exists when the player is
    // added.
    builder.add(PlayersRootKey, QString(), texts.root, PlayerImage::Root);
    builder.add(ObserversKey, PlayersRootKey, texts.observers, PlayerImage::ObserversGroup);
    for (int team = 0; team < TeamCount; ++team) {
        // A translation without "%1" still tells the teams apart.
        const QString number = QString::number(team + 1);
        // With "Equipe %1", team 2 reads "Equipe 3"; a text "Team" without the marker gives "Team
        // 3".
        const QString text = texts.team.contains(u"%1")
                                 ? QString(texts.team).replace(QStringLiteral("%1"), number)
                                 : texts.team + u' ' + number;
        builder.add(teamKey(team), PlayersRootKey, text, PlayerImage::FirstTeam + team);
    }
    builder.add(NoTeamKey, PlayersRootKey, texts.noTeam, PlayerImage::NoTeam);

    // The index counts every entry, closed and open slots included.
    const QList<QByteArrayView> slotEntries = split(slotList, ':');
    for (qsizetype index = 0; index < slotEntries.size(); ++index) {
        const Slot slot = readSlot(slotEntries[index], texts);
        switch (slot.kind) {
        case SlotKind::None:
            break;
        case SlotKind::Observer:
            // Observers are keyed by name alone, without a faction suffix.
            builder.add(slot.name, ObserversKey, slot.name, PlayerImage::Green);
            break;
        case SlotKind::Human:
        case SlotKind::Computer: {
            const Faction side = faction(game, slot.faction);
            const QString text = slot.name + side.suffix;
            // Computers share names such as "IA Moyen", so their key is "IA" plus the slot index,
            // e.g. "IA3" for the fourth entry.
            const QString key =
                slot.kind == SlotKind::Human ? text : QStringLiteral("IA") + QString::number(index);
            builder.add(key, teamGroupKey(slot.team), text, side.image);
            // Only humans and computers reach here, so this matches countPlayers for the same
            // list.
            ++builder.tree().playerCount;
            break;
        }
        }
    }
    return std::move(builder.tree());
}

// Default texts suffice: only human and observer names are collected, and those come from the
// entries themselves.
QStringList humanNames(QByteArrayView slotList) {
    QStringList names;
    for (QByteArrayView entry : split(slotList, ':')) {
        const Slot slot = readSlot(entry);
        if (slot.kind == SlotKind::Human || slot.kind == SlotKind::Observer)
            names.append(slot.name);
    }
    return names;
}

// Counts as playerCount does, without building the tree: a human player, an easy computer, a
// closed and an open slot give 2.
int countPlayers(QByteArrayView slotList) {
    int count = 0;
    for (QByteArrayView entry : split(slotList, ':')) {
        const SlotKind kind = readSlot(entry).kind;
        count += kind == SlotKind::Human || kind == SlotKind::Computer ? 1 : 0;
    }
    return count;
}

} // namespace marvok
