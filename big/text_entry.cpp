/*
 * Recognises the text entries of a BIG archive and converts their bytes to and from QString.
 * isTextEntry tries the name's extension first; only when that fails does it read up to
 * kSniffedBytes of the entry through readEntryBytes and hand them to looksLikeText.
 * decodeEntryText records in a TextEncoding how the bytes were read, and encodeEntryText takes
 * that same TextEncoding so a changed text is written back in the same form.
 */
#include "big/text_entry.h"

#include "core/text_codec.h"

#include <QFile>
#include <QStringDecoder>
#include <cerrno>

namespace marvok {
namespace {

// Matched as name endings without regard to case, so "Weapon.INI" counts as text.
const char* const kTextExtensions[] = {".ini", ".txt", ".str", ".wnd", ".csv", ".xml", ".lua", ".h", ".inc"};

// Enough to tell a text from a picture or a sound without reading a large entry whole.
constexpr qsizetype kSniffedBytes = 4096;

} // namespace

bool isTextEntryName(const QString& name) {
    for (const char* extension : kTextExtensions)
        if (name.endsWith(QLatin1StringView(extension), Qt::CaseInsensitive))
            return true;
    return false;
}

// Only the first kSniffedBytes are examined, and an empty entry is never text. A single zero byte
// in that range decides binary at once, while tab, line feed, carriage return and form feed are
// not counted as controls.
bool looksLikeText(const QByteArray& bytes) {
    const qsizetype length = qMin(bytes.size(), kSniffedBytes);
    if (length == 0)
        return false;
    // The allowance is one control byte per hundred examined, but at least one: a 4096-byte sample
    // may hold 40, a 50-byte entry only 1.
    qsizetype controls = 0;
    for (qsizetype k = 0; k < length; ++k) {
        const auto byte = static_cast<unsigned char>(bytes[k]);
        if (byte == 0)
            return false;
        if (byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r' && byte != '\f')
            ++controls;
    }
    // A stray control character (an old editor's end-of-file mark) does not make a text binary.
    return controls <= qMax<qsizetype>(1, length / 100);
}

QString decodeEntryText(const QByteArray& bytes, TextEncoding* encoding) {
    // Stateless, so the whole array is decoded in one call and hasError covers all of it; one
    // invalid sequence sends the entire entry to Windows-1252, not just the bad part.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    const bool valid = !utf8.hasError();
    if (encoding)
        *encoding = {valid, valid && bytes.startsWith("\xEF\xBB\xBF")};
    return valid ? text : decodeWindows1252(bytes);
}

std::optional<QByteArray> encodeEntryText(const QString& text, TextEncoding encoding) {
    if (!encoding.utf8)
        return encodeWindows1252(text);
    QByteArray bytes = text.toUtf8();
    if (encoding.byteOrderMark)
        bytes.prepend("\xEF\xBB\xBF");
    return bytes;
}

std::optional<QByteArray> readEntryBytes(const ArchiveEntries& index, qsizetype entryNumber,
                                         const QString& archivePath, qint64 limit, Failure* failure) {
    // Every failure path goes through here, so `failure` is written only when the caller passed
    // one, and the result is then empty.
    auto fail = [&](Failure why) -> std::optional<QByteArray> {
        if (failure)
            *failure = std::move(why);
        return std::nullopt;
    };
    if (entryNumber < 0 || entryNumber >= index.size())
        return fail(Failure::because(FailedAction::Read, archivePath, QStringLiteral("no such entry")));
    const ArchiveEntry& entry = index[entryNumber];
    QFile archive(archivePath);
    if (!archive.open(QIODevice::ReadOnly))
        return fail(Failure::fromSystem(FailedAction::Read, archivePath, errno ? errno : EIO));
    if (!archive.seek(entry.Offset))
        return fail(Failure::because(FailedAction::Read, archivePath, QStringLiteral("entry past the end")));
    // A negative limit reads the whole entry; otherwise at most `limit` bytes: a 100-byte entry
    // with limit 4096 reads 100.
    const qint64 wanted = limit >= 0 ? qMin<qint64>(limit, entry.Size) : qint64(entry.Size);
    QByteArray bytes = archive.read(wanted);
    // A short read means the file ended before the entry did.
    if (bytes.size() != wanted)
        return fail(Failure::because(FailedAction::Read, archivePath,
                                     QStringLiteral("the archive ends inside an entry")));
    return bytes;
}

bool isTextEntry(const ArchiveEntries& index, qsizetype entryNumber, const QString& archivePath) {
    if (entryNumber < 0 || entryNumber >= index.size())
        return false;
    if (isTextEntryName(index[entryNumber].Name))
        return true;
    // A read failure counts as not text; the name check comes first so entries with known
    // extensions need no file access.
    const auto start = readEntryBytes(index, entryNumber, archivePath, kSniffedBytes);
    return start && looksLikeText(*start);
}

} // namespace marvok
