#pragma once
// Text entries of a BIG archive: the INI, STR and WND files modders read and change. Their bytes are
// read into memory (a text the preview shows is in memory anyway) and decoded as the games do.
#include "big/big_archive.h"
#include "core/failure.h"

#include <QByteArray>
#include <QString>
#include <optional>

namespace marvok {

// Whether the entry's name ends in one of the extensions of the games' text files.
bool isTextEntryName(const QString& name);

// Whether the first kilobytes of `bytes` read as text: no zero byte and almost no control characters
// (a picture or a sound has many).
bool looksLikeText(const QByteArray& bytes);

// How a text entry's bytes were read, so that a changed text is written back the same way.
struct TextEncoding {
    bool utf8 = true;
    bool byteOrderMark = false; // UTF-8 that began with one
    bool operator==(const TextEncoding&) const = default;
};

// UTF-8 when the whole text is valid UTF-8, else Windows-1252 (the games' code page); `encoding`
// tells which. A UTF-8 byte-order mark is not part of the text.
QString decodeEntryText(const QByteArray& bytes, TextEncoding* encoding = nullptr);

// `text` in `encoding`; nothing when the text was read as Windows-1252 and holds a character that
// Windows-1252 cannot: the game would read something else, so it is never replaced by "?".
std::optional<QByteArray> encodeEntryText(const QString& text, TextEncoding encoding);

// A text entry as the user changed it: all its text, line ends as they are, and how to write it.
struct EditedText {
    QString text;
    TextEncoding encoding;
};

// The data of entry `entryNumber` of `index` (its first `limit` bytes when `limit` >= 0), read from
// `archivePath`; nothing (and `failure` set) when the file cannot be read or ends before the entry.
std::optional<QByteArray> readEntryBytes(const ArchiveEntries& index, qsizetype entryNumber,
                                         const QString& archivePath, qint64 limit = -1,
                                         Failure* failure = nullptr);

// Whether entry `entryNumber` of the open archive is shown as text: by its name, or by its first
// kilobytes.
bool isTextEntry(const ArchiveEntries& index, qsizetype entryNumber, const QString& archivePath);

// One line of a text entry that holds what was searched for.
struct TextHit {
    qsizetype entryNumber = -1;
    int line = 0; // counted from 1
    QString text; // the line, without its end
    bool operator==(const TextHit&) const = default;
};

} // namespace marvok
