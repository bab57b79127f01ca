/*
 * Assembles a replay file in memory and writes it through writeFile: a magic text chosen by game,
 * little-endian times and counts, zero-ended UTF-16 texts, a calendar time, version numbers and
 * checksums, zero-ended byte texts, then the recorded game bytes unchanged. gameInformationText
 * builds the semicolon-separated key=value text, with the slot list as its last entry.
 */
#include "replays/replay_writer.h"

#include "core/safe_write.h"

#include <QtEndian>

namespace marvok {
namespace {

// The four bytes go out low byte first whatever the host's order.
void appendUInt32(QByteArray& out, quint32 value) {
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

void appendUInt16(QByteArray& out, quint16 value) {
    char bytes[2];
    qToLittleEndian(value, bytes);
    out.append(bytes, 2);
}

// Each UTF-16 code unit takes two little-endian bytes, then a zero unit ends the text: "Ab" takes
// six bytes.
void appendUtf16(QByteArray& out, const QString& text) {
    for (QChar c : text)
        appendUInt16(out, c.unicode());
    appendUInt16(out, 0);
}

void appendText(QByteArray& out, QByteArrayView text) {
    out.append(text);
    out.append('\0');
}

// An unset time is written as zero.
quint32 secondsSince1970(const QDateTime& time) {
    // Seconds are cut to 32 bits.
    return time.isValid() ? quint32(time.toSecsSinceEpoch()) : 0;
}

// Eight 16-bit fields, 16 bytes whether set or not, so every later field keeps its offset.
void appendCalendarTime(QByteArray& out, const QDateTime& time) {
    if (!time.isValid()) {
        out.append(16, '\0');
        return;
    }
    const QDate date = time.date();
    const QTime clock = time.time();
    // dayOfWeek counts Monday 1 to Sunday 7; % 7 turns Sunday into 0 and leaves the others.
    for (int field : {date.year(), date.month(), date.dayOfWeek() % 7, date.day(), clock.hour(),
                      clock.minute(), clock.second(), clock.msec()})
        appendUInt16(out, quint16(field));
}

} // namespace

QByteArray gameInformationText(GameKind game, QByteArrayView mapPath, QByteArrayView slotList) {
    // Map checksum, size and seed are written as the games do but never checked by us.
    QByteArray text;
    // Only ZeroHour gets the US, SR, SC and O keys; every game gets M, MC, MS, SD, C and S.
    if (game == ZeroHour)
        text += "US=1;";
    text += "M=" + mapPath.toByteArray() + ";MC=0;MS=0;SD=0;C=100;";
    if (game == ZeroHour)
        text += "SR=1;SC=20000;O=N;";
    text += "S=" + slotList.toByteArray() + ';';
    return text;
}

QByteArray replayBytes(const ReplayRecording& recording) {
    // The magic text is 8 bytes for BattleForMiddleEarth and 6 otherwise, so every later offset
    // depends on the game.
    QByteArray out = recording.game == BattleForMiddleEarth ? "BFMEREPL" : "GENREP";
    appendUInt32(out, secondsSince1970(recording.startTime));
    appendUInt32(out, secondsSince1970(recording.endTime));
    appendUInt32(out, recording.frameCount);
    out.append(10, '\0'); // no desync, no early quit, nobody disconnected
    appendUtf16(out, recording.title);
    appendCalendarTime(out, recording.startTime);
    appendUtf16(out, recording.versionText);
    appendUtf16(out, recording.buildDate);
    appendUInt32(out, recording.versionNumber);
    appendUInt32(out, recording.exeChecksum);
    appendUInt32(out, recording.iniChecksum);
    appendText(out, recording.gameInformation);
    appendText(out, recording.localPlayer);
    out += recording.recordedGame;
    return out;
}

// error is written only on failure and only when given; the return value alone tells the outcome.
bool writeReplay(const QString& path, const ReplayRecording& recording, QString* error) {
    const Status written = writeFile(path, replayBytes(recording));
    if (!written && error)
        *error = written.failure().describe();
    return written.ok();
}

} // namespace marvok
