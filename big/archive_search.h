#pragma once
// The page's search through the text entries of the open archive, made for a window that must never
// hang: the hits are capped, a long line is shown cut around its hit, a run that goes on too long
// stops with what it found, and a pattern that is not a valid expression is told apart from one that
// finds nothing.
#include "big/text_entry.h"

#include <QList>
#include <QString>
#include <chrono>

namespace marvok {

struct ArchiveSearch {
    QString pattern;
    // Otherwise a plain text, found without regard to case. An expression sees one line at a time
    // ("^" and "$" at each line's start and end, CR LF or LF) and heeds case unless it says "(?i)".
    bool regularExpression = false;
    qsizetype maxHits = 10000;
    std::chrono::milliseconds timeLimit{10000};
    // Larger entries are passed over rather than read whole into memory.
    qint64 maxEntrySize = qint64(64) << 20;
    // Characters of a line kept in a hit; a longer line is shown cut around what was found.
    qsizetype shownLineLength = 300;
};

struct ArchiveSearchResult {
    enum Outcome {
        Complete,
        InvalidPattern, // nothing searched; `error` says why
        TooManyHits,    // stopped at maxHits
        TimedOut        // stopped at timeLimit
    };
    Outcome outcome = Complete;
    QList<TextHit> hits;
    QString error;            // InvalidPattern: the expression's own error and where it is
    qsizetype tooLarge = 0;   // text entries passed over for their size
    qsizetype unreadable = 0; // text entries that could not be read
};

// Every line of every text entry of `index` (read from `archivePath`) that holds `search.pattern`,
// in entry then line order, one hit per line. An empty pattern finds nothing.
ArchiveSearchResult searchArchive(const ArchiveEntries& index, const QString& archivePath,
                                  const ArchiveSearch& search);

} // namespace marvok
