/*
 * Carries out file operations on one replay of a replays folder, each first refusing a file name
 * that could reach outside that folder. renameReplay() checks the new title, then whether the name
 * is taken, before moving the file. deleteReplay() and copyReplay() hand the work to removeTree()
 * and copyFile() after their own checks. Failures come back as Failure values naming the path and
 * the action.
 */
#include "replays/replay_files.h"

#include "core/paths.h"
#include "core/safe_write.h"

#include <cerrno>
#include <sys/stat.h>

namespace marvok {
namespace {

// Rejects names that hold a separator or are "." or "..", the ones that would leave the folder
// when joined to it.
bool isPlainName(const QString& name) {
    return !name.isEmpty() && !name.contains(u'/') && !name.contains(u'\\') && name != u"." && name != u"..";
}

Failure notAReplayOfFolder(FailedAction action, const QString& folder, const QString& fileName) {
    return Failure::because(action, joinPath(folder, fileName),
                            QStringLiteral("not a replay of this folder"));
}

} // namespace

bool isValidReplayTitle(const QString& title) {
    return !title.trimmed().isEmpty() && !title.startsWith(u'.') && !isNameWindowsForbids(title) &&
           !isNameWindowsForbids(title + u".rep");
}

ReplayRename renameReplay(const QString& folder, const QString& fileName, const QString& newTitle) {
    ReplayRename result;
    result.fileName = newTitle + u".rep";
    if (newTitle.trimmed().isEmpty()) {
        result.outcome = ReplayRename::EmptyTitle;
        return result;
    }
    if (!isValidReplayTitle(newTitle)) {
        result.outcome = ReplayRename::InvalidTitle;
        return result;
    }
    if (!isPlainName(fileName)) {
        result.failure = notAReplayOfFolder(FailedAction::Rename, folder, fileName);
        return result;
    }
    // The same name leaves the disk untouched and reports success.
    if (result.fileName == fileName) {
        result.outcome = ReplayRename::Renamed;
        return result;
    }
    const QString existing = findEntryIgnoringCase(folder, result.fileName);
    // For "a.rep" renamed to "A", the search finds "a.rep" itself, so a change of case alone is
    // not taken as a clash.
    if (!existing.isEmpty() && existing != fileName) {
        result.outcome = ReplayRename::NameTaken;
        return result;
    }
    // moveFile never replaces an existing entry, so a replay that appeared meanwhile is kept.
    if (Status moved = moveFile(joinPath(folder, fileName), joinPath(folder, result.fileName)); !moved) {
        result.failure = moved.failure();
        return result;
    }
    result.outcome = ReplayRename::Renamed;
    return result;
}

Status deleteReplay(const QString& folder, const QString& fileName) {
    if (!isPlainName(fileName))
        return notAReplayOfFolder(FailedAction::Remove, folder, fileName);
    const QString path = joinPath(folder, fileName);
    struct stat status {};
    // lstat() looks at a link itself, so a link is judged and removed as a link, not through its
    // target.
    if (::lstat(encodeFileName(path).constData(), &status) != 0)
        return errno == ENOENT ? Status() : Status(Failure::fromSystem(FailedAction::Remove, path, errno));
    if (S_ISDIR(status.st_mode))
        return Failure::fromSystem(FailedAction::Remove, path, EISDIR);
    return removeTree(path);
}

Status copyReplay(const QString& folder, const QString& fileName, const QString& destination) {
    if (!isPlainName(fileName))
        return notAReplayOfFolder(FailedAction::Copy, folder, fileName);
    const QString existing = findEntryIgnoringCase(destination, fileName);
    // Reusing the spelling of an entry that differs only in case replaces it instead of leaving
    // two such files.
    return copyFile(joinPath(folder, fileName),
                    joinPath(destination, existing.isEmpty() ? fileName : existing));
}

} // namespace marvok
