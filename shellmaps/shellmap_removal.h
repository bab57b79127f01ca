#pragma once
// Removing an entry from a game's ShellMap catalogue. The entry's folder goes, the folders of the
// entries after it move down one number to close the gap, and the catalogue is written anew with the
// remaining entries under those numbers. Everything that could stop the removal is checked before
// anything moves, and a step that still fails puts back what the earlier steps changed, so a refused
// removal leaves every file and folder as it was.
#include "core/game_environment.h"

#include <QString>

namespace marvok {

// The step a removal stopped at.
enum class RemovalStop {
    None,                // removed
    NotFound,            // no such entry, or the catalogue or the entry's folder cannot be set aside
    SortFailed,          // a folder could not take its new number
    ActiveEntry,         // the entry is the one the game shows
    CatalogueNotWritten, // the new catalogue could not be written; everything was put back
    Left,                // removed, but `path` (the entry's old folder or the old catalogue) is still there
};

struct RemovalResult {
    RemovalStop stop = RemovalStop::None;
    QString path; // for RemovalStop::Left
    bool removed() const { return stop == RemovalStop::None; }
};

// Removes entry row-1 (row counted from 1, as the list shows it) of `game`'s catalogue, whose
// folders lie in `installFolder`.
RemovalResult removeCatalogueEntry(int row, GameKind game, const QString& installFolder);

} // namespace marvok
