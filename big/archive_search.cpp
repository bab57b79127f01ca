#include "big/archive_search.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QRegularExpression>
#include <optional>

namespace marvok {
namespace {

// Enough to tell a text from a picture or a sound, as the preview does.
constexpr qint64 kSniffedBytes = 4096;
// Game files end their lines with CR LF: "$" must match before the CR too.
const QString kLineEnds = QStringLiteral("(*ANYCRLF)");

QRegularExpression expressionOf(const ArchiveSearch& search) {
    if (search.regularExpression)
        return QRegularExpression(kLineEnds + search.pattern, QRegularExpression::MultilineOption);
    return QRegularExpression(QRegularExpression::escape(search.pattern),
                              QRegularExpression::CaseInsensitiveOption);
}

// The line from `start` to `end` (its end left out), cut around `at` when it is longer than `length`.
QString shownLine(const QString& text, qsizetype start, qsizetype end, qsizetype at, qsizetype length) {
    if (end > start && text[end - 1] == u'\r')
        --end;
    if (end - start <= length)
        return text.mid(start, end - start);
    const qsizetype from = qMax(start, qMin(at - length / 3, end - length));
    const qsizetype to = qMin(end, from + length);
    QString shown = text.mid(from, to - from);
    if (from > start)
        shown.prepend(u'…');
    if (to < end)
        shown.append(u'…');
    return shown;
}

} // namespace

ArchiveSearchResult searchArchive(const ArchiveEntries& index, const QString& archivePath,
                                  const ArchiveSearch& search) {
    ArchiveSearchResult result;
    if (search.pattern.isEmpty())
        return result;
    const QRegularExpression expression = expressionOf(search);
    if (!expression.isValid()) {
        result.outcome = ArchiveSearchResult::InvalidPattern;
        const qsizetype offset =
            expression.patternErrorOffset() - (search.regularExpression ? kLineEnds.size() : 0);
        result.error =
            expression.errorString() + u" (" + QString::number(qMax<qsizetype>(0, offset) + 1) + u')';
        return result;
    }
    expression.optimize();
    const QDeadlineTimer deadline(search.timeLimit);
    // One open file for the whole run rather than one per entry.
    QFile archive(archivePath);
    if (!archive.open(QIODevice::ReadOnly)) {
        for (const ArchiveEntry& entry : index)
            result.unreadable += isTextEntryName(entry.Name) ? 1 : 0;
        return result;
    }
    const qint64 archiveSize = archive.size();
    const auto read = [&](const ArchiveEntry& entry, qint64 length) -> std::optional<QByteArray> {
        if (qint64(entry.Offset) + qint64(entry.Size) > archiveSize || !archive.seek(entry.Offset))
            return std::nullopt;
        QByteArray bytes = archive.read(length);
        if (bytes.size() != length)
            return std::nullopt;
        return bytes;
    };
    for (qsizetype number = 0; number < index.size(); ++number) {
        if (deadline.hasExpired()) {
            result.outcome = ArchiveSearchResult::TimedOut;
            return result;
        }
        const ArchiveEntry& entry = index[number];
        if (!isTextEntryName(entry.Name)) {
            const auto start = read(entry, qMin<qint64>(entry.Size, kSniffedBytes));
            if (!start || !looksLikeText(*start))
                continue;
        }
        if (qint64(entry.Size) > search.maxEntrySize) {
            ++result.tooLarge;
            continue;
        }
        const auto bytes = read(entry, entry.Size);
        if (!bytes) {
            ++result.unreadable;
            continue;
        }
        const QString text = decodeEntryText(*bytes);
        // Most entries hold no hit: one pass over the whole text rules them out before any line is cut.
        QRegularExpressionMatch match = expression.match(text);
        int line = 1;
        qsizetype counted = 0; // lines are counted up to here
        while (match.hasMatch()) {
            const qsizetype at = match.capturedStart();
            line += int(QStringView(text).mid(counted, at - counted).count(u'\n'));
            const qsizetype start = at == 0 ? 0 : text.lastIndexOf(u'\n', at - 1) + 1;
            qsizetype end = text.indexOf(u'\n', at);
            if (end < 0)
                end = text.size();
            if (result.hits.size() >= search.maxHits) {
                result.outcome = ArchiveSearchResult::TooManyHits;
                return result;
            }
            result.hits.append({number, line, shownLine(text, start, end, at, search.shownLineLength)});
            if (deadline.hasExpired()) {
                result.outcome = ArchiveSearchResult::TimedOut;
                return result;
            }
            // One hit per line: the next search starts on the next line.
            // Nothing after the last line's end is a line of its own.
            if (end + 1 >= text.size())
                break;
            line += int(QStringView(text).mid(at, end + 1 - at).count(u'\n'));
            counted = end + 1;
            // The first match checked the whole text as UTF-16; checking it again for every line
            // made a search with a hit on each line of a large entry quadratic.
            match = expression.match(text, end + 1, QRegularExpression::NormalMatch,
                                     QRegularExpression::DontCheckSubjectStringMatchOption);
        }
    }
    return result;
}

} // namespace marvok
