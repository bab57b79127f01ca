#pragma once
// The picture the game writes beside a map ("X.tga"). Qt's TGA reader takes only files that end
// with the TGA 2.0 footer, which the game's pictures lack, so the common kinds are read here.
#include <QByteArray>
#include <QImage>
#include <QString>

namespace marvok {

// An uncompressed or run-length true-colour (16, 24 or 32 bits) or grey TGA; a null image for
// anything else, a damaged file, or one larger than kMaxMapPictureSide on a side.
inline constexpr int kMaxMapPictureSide = 2048;
QImage decodeTga(const QByteArray& bytes);

// The picture at `path`: through Qt's readers first, then decodeTga(). Null when unreadable.
QImage readMapPicture(const QString& path);

} // namespace marvok
