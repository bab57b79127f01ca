#pragma once
// Renaming, deleting and copying replay files. A replay's title is its file name without ".rep"; the
// operations stay inside the replays folder and change nothing unless they can do all of it. Names
// may be in the form of decodeFileName (bytes that are not UTF-8).
#include "core/failure.h"

#include <QString>

namespace marvok {

// True when `title` + ".rep" may name a replay: not only blanks, no character Windows forbids in file
// names, no trailing dot or blank, no device name, and no leading dot (a hidden file the list would not
// show). The replays folders belong to Windows games.
bool isValidReplayTitle(const QString& title);

struct ReplayRename {
    enum Outcome {
        Renamed,
        EmptyTitle,   // nothing but blanks
        InvalidTitle, // refused by isValidReplayTitle
        NameTaken,    // an entry of that name, without regard to case, is already in the folder
        Failed,       // the file system refused; `failure` says why
    };
    Outcome outcome = Failed;
    QString fileName; // the name the replay has (Renamed) or would have had
    Failure failure;
};

// Renames the replay `fileName` of `folder` to `newTitle` + ".rep". A change of letter case alone
// is a rename like any other.
ReplayRename renameReplay(const QString& folder, const QString& fileName, const QString& newTitle);

// Deletes the replay `fileName` of `folder` (a link is deleted as a link). A replay already gone is
// not a failure; a folder of that name is never deleted.
Status deleteReplay(const QString& folder, const QString& fileName);

// Copies the replay `fileName` of `folder` into `destination` under the same name, replacing a file
// there only once the copy is complete; a link at the target is not written through.
Status copyReplay(const QString& folder, const QString& fileName, const QString& destination);

} // namespace marvok
