#pragma once
// The replay list of a game: one row per replay file of its replays folder, read from the first
// 2048 bytes of each file.
#include "core/failure.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

class QCollator;

namespace marvok {

// What tells that a file changed since it was read: the game rewrites "Last Replay" after every match.
struct FileStamp {
    qint64 modifiedNs = 0; // modification time, nanoseconds since the epoch
    qint64 size = -1;
    quint64 inode = 0;
    bool operator==(const FileStamp&) const = default;
};

struct ReplayRow {
    QString fileName;    // as on disk, in the form of decodeFileName (names that are not UTF-8 too)
    QString title;       // column 0: the name without ".rep", as a person reads it
    QString date;        // column 1: the file's modification date, "dd/MM/yyyy"
    QString version;     // column 2
    QString players;     // column 3: humans and computers that play; empty without a slot list
    QString map;         // column 4
    QByteArray slotList; // kept with the row for the players tree
    FileStamp stamp;     // of the file when the row was read; the date column sorts on its time

    QStringList columns() const { return {title, date, version, players, map}; }
};

// The columns of the list, in order.
enum class ReplayColumn { Title, Date, Version, Players, Map };

// The title of a file name: the name without its ".rep" (any case) when it ends with one, the whole
// name otherwise; bytes that are not UTF-8 shown as Windows-1252.
QString replayTitle(const QString& fileName);

// The stamp of `path` now; nothing when it cannot be looked at (gone, no permission).
std::optional<FileStamp> fileStamp(const QString& path);

// The row of one file of `folder`; nothing when it is not a readable replay (`failure` says why).
std::optional<ReplayRow> readReplayRow(const QString& folder, const QString& fileName,
                                       Failure* failure = nullptr);

// The names of the "*.rep" entries of `folder` (any case; hidden ones left out), also those that are
// not valid UTF-8 (decodeFileName), sorted without regard to case. A missing folder gives none.
QStringList listReplayFiles(const QString& folder);

// The rows of the "*.rep" files of `folder` that are replays, sorted on the title without regard to
// case. Files that cannot be read and files that are not replays are left out.
QList<ReplayRow> listReplays(const QString& folder);

// The order of two rows on `column` as a person expects it: texts by the locale's collation (accented
// letters with their base letter), the date by time, the version and players as numbers; rows equal
// on the column go by title, then by file name. Negative when `a` comes first.
int compareReplayRows(const ReplayRow& a, const ReplayRow& b, ReplayColumn column, const QCollator& collator);

// True when the row's title, map or one of its humans' names holds `text` without regard to case; an
// empty text matches every row.
bool replayMatches(const ReplayRow& row, const QString& text);

} // namespace marvok
