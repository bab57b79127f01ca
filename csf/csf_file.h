#pragma once
// mCSF: the games' compiled string tables.
//
// Layout (offsets 0-based, every integer 4 bytes little-endian, records back to back):
//   header, 24 bytes: " FSC", version 3, label count, string count, 0, language byte + 3 zero bytes
//   label:   " LBL", string count, name length L, L bytes of Windows-1252 name
//   string:  " RTS", length L in UTF-16 units, 2 x L bytes: UTF-16LE with every bit inverted
//   "WRTS":  a string record followed by a length E and E bytes of an extra 8-bit value (the name of
//            a sound file)
//
// The table is flat: one row per string, named after the label record before it, and one row for a
// label that no string follows (the games' own tables have a few). Writing gives each row a label of
// its own holding its string, or none for such a row, so an unchanged table is written back byte for
// byte; only a label with several strings becomes several labels of the same name.
//
// Reading is lenient so that files from any tool open: tags are compared without regard to case,
// label and string records may come in any order, no count is trusted, and anything else is stepped
// over 3 bytes at a time. Only the language byte at offset 20 is taken from the header. The whole file
// is read into memory (files over 256 MiB are refused) and walked in one go, fast enough that the
// window never needs to process events in between.
//
// Nothing here shows a message: a read says why it stopped (the page shows message 18), a write
// returns a Failure (the page shows message 28 or 30, marvok-cli its English line).
#include "core/failure.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace marvok {

struct CsfEntry {
    QString Name;  // the label name
    QString Value; // the string
    // A "WRTS" string keeps its extra value and is written back as one.
    bool HasExtra = false;
    QByteArray Extra;
    // A label that no string follows: written back as a label holding no string.
    bool NoString = false;

    friend bool operator==(const CsfEntry&, const CsfEntry&) = default;
};

using CsfTable = QList<CsfEntry>;

constexpr qsizetype CsfMaxRows = 32767;

namespace CsfMsg {
constexpr int ReadFailed = 18;
constexpr int Saved = 19;
} // namespace CsfMsg

// Why message 18 applies.
enum class CsfReadProblem {
    None,
    Unreadable,     // cannot be opened or read, or larger than any string table
    NotCsf,         // the first four bytes are not " FSC"
    RecordPastEnd,  // a record (or a tag) runs past the end of the file
    NoStrings,      // not a single string record
    TooManyStrings, // more than CsfMaxRows strings
};

struct CsfReadResult {
    // Every row read, also those before a failure.
    CsfTable table;
    // The byte at offset 20, -1 when the file is shorter. The page takes it only from a read that
    // succeeded.
    int language = -1;
    CsfReadProblem problem = CsfReadProblem::None;
    // Where the walk stopped on RecordPastEnd or TooManyStrings.
    qint64 problemOffset = -1;
    // The same in words, for marvok-cli; action Read, the path, the system's reason when it has one.
    Failure failure;
    // The number of string records read (rows without a string are not counted).
    qsizetype strings = 0;

    bool ok() const { return problem == CsfReadProblem::None; }
};

CsfReadResult ReadCsf(const QString& path);

// Writes `table` to `path`, replacing any file of that name only once the new file is complete.
// Failures: Encode (a label that Windows-1252 cannot hold; its name is in the reason, nothing was
// written), TooLarge, or the system's reason for a file that could not be written.
Status WriteCsf(const QString& path, const CsfTable& table, quint8 language);

} // namespace marvok
