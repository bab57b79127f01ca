/*
 * Builds the replay list of a folder, then orders and filters its rows. listReplayFiles() reads
 * the folder through readdir() so that names that are not UTF-8 are kept. readReplayRow() turns
 * one regular file into a row from its header window and its stat() data, and listReplays() joins
 * the two. compareReplayRows() and replayMatches() then work on finished rows, using the collator
 * the caller passes in.
 */
#include "replays/replay_list.h"

#include "core/paths.h"
#include "replays/replay_header.h"
#include "replays/replay_players.h"

#include <QCollator>
#include <QDateTime>
#include <QVersionNumber>
#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <sys/stat.h>

namespace marvok {
namespace {

bool hasReplayExtension(QByteArrayView name) {
    // The name must have something before ".rep", so an entry named ".rep" alone is not a replay.
    return name.size() > 4 && name.last(4).compare(".rep", Qt::CaseInsensitive) == 0;
}

// Versions "1.04" and "1.4" are the same number; "1.10" comes after "1.9".
int compareVersions(const QString& a, const QString& b, const QCollator& collator) {
    qsizetype endA = 0;
    qsizetype endB = 0;
    // QVersionNumber reads "1.04" as 1.4, so it equals "1.4", and "1.10" as 1.10, which comes
    // after 1.9.
    const QVersionNumber versionA = QVersionNumber::fromString(a.trimmed(), &endA);
    const QVersionNumber versionB = QVersionNumber::fromString(b.trimmed(), &endB);
    if (!versionA.isNull() && !versionB.isNull()) {
        if (const int order = QVersionNumber::compare(versionA, versionB); order != 0)
            return order;
    } else if (versionA.isNull() != versionB.isNull()) {
        return versionA.isNull() ? -1 : 1; // no version first
    }
    // Equal numbers, or two texts that are not versions, fall back to the collator on the whole
    // text.
    return collator.compare(a, b);
}

int compareNumbers(const QString& a, const QString& b) {
    bool okA = false;
    bool okB = false;
    const int numberA = a.toInt(&okA);
    const int numberB = b.toInt(&okB);
    if (okA != okB)
        return okA ? 1 : -1; // no count first
    // Two texts that are not numbers compare equal here and are ordered later by title.
    return okA ? (numberA > numberB) - (numberA < numberB) : 0;
}

} // namespace

QString replayTitle(const QString& fileName) {
    const bool rep = fileName.endsWith(QStringLiteral(".rep"), Qt::CaseInsensitive);
    return displayFileName(rep ? fileName.chopped(4) : fileName);
}

std::optional<FileStamp> fileStamp(const QString& path) {
    struct stat status {};
    if (::stat(encodeFileName(path).constData(), &status) != 0)
        return std::nullopt;
    // Seconds and nanoseconds are joined into one count of nanoseconds, so two writes in the same
    // second still give different stamps.
    return FileStamp{qint64(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec,
                     qint64(status.st_size), quint64(status.st_ino)};
}

std::optional<ReplayRow> readReplayRow(const QString& folder, const QString& fileName, Failure* failure) {
    const QString path = joinPath(folder, fileName);
    // Opening a pipe or a device would block or read without end: only plain files are replays.
    struct stat status {};
    // stat() follows links, so a link to a replay is read as that replay and a link to a pipe is
    // refused.
    if (::stat(encodeFileName(path).constData(), &status) != 0) {
        if (failure)
            *failure = Failure::fromSystem(FailedAction::Read, path, errno);
        return std::nullopt;
    }
    if (!S_ISREG(status.st_mode)) {
        if (failure)
            *failure = Failure::because(FailedAction::Read, path, QStringLiteral("not a regular file"));
        return std::nullopt;
    }
    const std::optional<ReplayHeader> header = readReplayHeader(path, failure);
    if (!header)
        return std::nullopt;
    ReplayRow row;
    row.fileName = fileName;
    row.title = replayTitle(fileName);
    // The stamp comes from the same stat() result that passed the regular-file check, so the row
    // and its stamp describe one file.
    row.stamp = {qint64(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec, qint64(status.st_size),
                 quint64(status.st_ino)};
    row.date =
        QDateTime::fromMSecsSinceEpoch(row.stamp.modifiedNs / 1000000).toString(QStringLiteral("dd/MM/yyyy"));
    row.version = header->version;
    if (header->hasSlotList)
        row.players = QString::number(countPlayers(header->slotList));
    row.map = header->map;
    row.slotList = header->slotList;
    return row;
}

QStringList listReplayFiles(const QString& folder) {
    // Read with the system's own listing: Qt leaves out names that are not valid UTF-8.
    QStringList names;
    DIR* entries = ::opendir(encodeFileName(folder).constData());
    if (!entries)
        return names;
    while (const dirent* entry = ::readdir(entries)) {
        const QByteArrayView name(entry->d_name);
        // Entries whose kind readdir() does not report still pass here; readReplayRow() refuses
        // those that are not regular files.
        if (name.startsWith('.') || !hasReplayExtension(name) || entry->d_type == DT_DIR)
            continue;
        names.append(decodeFileName(name));
    }
    ::closedir(entries);
    std::sort(names.begin(), names.end(), lessIgnoringCase);
    return names;
}

QList<ReplayRow> listReplays(const QString& folder) {
    QList<ReplayRow> rows;
    for (const QString& fileName : listReplayFiles(folder)) {
        if (std::optional<ReplayRow> row = readReplayRow(folder, fileName))
            rows.append(std::move(*row));
    }
    // A stable sort keeps the name order of listReplayFiles() among rows whose titles are equal
    // without regard to case.
    std::stable_sort(rows.begin(), rows.end(), [](const ReplayRow& a, const ReplayRow& b) {
        return lessIgnoringCase(a.title, b.title);
    });
    return rows;
}

int compareReplayRows(const ReplayRow& a, const ReplayRow& b, ReplayColumn column,
                      const QCollator& collator) {
    int order = 0;
    switch (column) {
    case ReplayColumn::Title:
        // The title column gives 0 here and is ordered by the collator below.
        break;
    case ReplayColumn::Date:
        order = (a.stamp.modifiedNs > b.stamp.modifiedNs) - (a.stamp.modifiedNs < b.stamp.modifiedNs);
        break;
    case ReplayColumn::Version:
        order = compareVersions(a.version, b.version, collator);
        break;
    case ReplayColumn::Players:
        order = compareNumbers(a.players, b.players);
        break;
    case ReplayColumn::Map:
        order = collator.compare(a.map, b.map);
        break;
    }
    if (order == 0)
        order = collator.compare(a.title, b.title);
    if (order == 0) // titles that collate alike ("a" and "A") keep one order on every machine
        order = a.fileName.compare(b.fileName);
    return order;
}

bool replayMatches(const ReplayRow& row, const QString& text) {
    const QString wanted = text.trimmed();
    if (wanted.isEmpty() || row.title.contains(wanted, Qt::CaseInsensitive) ||
        row.map.contains(wanted, Qt::CaseInsensitive))
        return true;
    // The humans' names are read from the slot list only when neither title nor map matched.
    const QStringList names = humanNames(row.slotList);
    return std::any_of(names.begin(), names.end(),
                       [&](const QString& name) { return name.contains(wanted, Qt::CaseInsensitive); });
}

} // namespace marvok
