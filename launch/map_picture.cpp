/*
 * Turns a map's picture file into a QImage. readMapPicture() tries Qt's image readers first and,
 * when they give nothing, reads the file whole and hands its bytes to decodeTga(). decodeTga()
 * checks the 18-byte header and decodes every pixel into one flat list in file order, following
 * run-length packets. Only then does it copy the rows into the image, flipped as the descriptor's
 * origin bits say, while pixelAt() turns one stored pixel into a QRgb for each depth. Any damage
 * gives a null image rather than a partial one.
 */
#include "launch/map_picture.h"

#include <QFile>
#include <QImageReader>
#include <vector>

namespace marvok {
namespace {

constexpr int kHeaderSize = 18;

QRgb pixelAt(const uchar* p, int bytesPerPixel) {
    switch (bytesPerPixel) {
    case 1:
        return qRgb(p[0], p[0], p[0]);
    case 2: {
        // 5 bits per channel, blue lowest.
        const int v = p[0] | (p[1] << 8);
        // Widens five bits to eight by repeating the top bits in the low ones, so 31 gives 255 and
        // 16 gives 132.
        const auto expand = [](int five) { return (five << 3) | (five >> 2); };
        return qRgb(expand((v >> 10) & 31), expand((v >> 5) & 31), expand(v & 31));
    }
    case 3:
        return qRgb(p[2], p[1], p[0]);
    default:
        return qRgba(p[2], p[1], p[0], p[3]);
    }
}

} // namespace

QImage decodeTga(const QByteArray& bytes) {
    if (bytes.size() < kHeaderSize)
        return {};
    const auto* h = reinterpret_cast<const uchar*>(bytes.constData());
    const int idLength = h[0];
    const int colourMapType = h[1];
    const int type = h[2];
    const int width = h[12] | (h[13] << 8);
    const int height = h[14] | (h[15] << 8);
    const int bits = h[16];
    const int descriptor = h[17];
    const bool grey = type == 3 || type == 11;
    const bool trueColour = type == 2 || type == 10;
    const bool runLength = type == 10 || type == 11;
    if (colourMapType != 0 || (!grey && !trueColour) || width <= 0 || height <= 0 ||
        width > kMaxMapPictureSide || height > kMaxMapPictureSide)
        return {};
    if ((grey && bits != 8) || (trueColour && bits != 16 && bits != 24 && bits != 32))
        return {};
    const int bytesPerPixel = bits / 8;
    const bool alpha = bytesPerPixel == 4;
    QImage image(width, height, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (image.isNull())
        return {};
    const qsizetype pixels = qsizetype(width) * height;
    // Pixel data starts after the header and its identification field; an idLength pointing past
    // the data is refused by the next check.
    const uchar* p = h + kHeaderSize + idLength;
    const uchar* end = h + bytes.size();
    if (p > end)
        return {};
    std::vector<QRgb> decoded;
    decoded.reserve(size_t(pixels));
    while (qsizetype(decoded.size()) < pixels) {
        int count = 1;
        bool repeat = false;
        if (runLength) {
            if (p >= end)
                return {};
            // A packet's first byte holds the pixel count less one in its low seven bits and, in
            // its high bit, whether one pixel repeats; 0x83 means the next pixel four times.
            count = (*p & 0x7F) + 1;
            repeat = (*p & 0x80) != 0;
            ++p;
            // A packet running past the last pixel is damage, not something to write beyond.
            if (qsizetype(decoded.size()) + count > pixels)
                return {};
        }
        if (repeat) {
            if (end - p < bytesPerPixel)
                return {};
            decoded.insert(decoded.end(), size_t(count), pixelAt(p, bytesPerPixel));
            p += bytesPerPixel;
        } else {
            if ((end - p) / bytesPerPixel < count)
                return {};
            for (int i = 0; i < count; ++i, p += bytesPerPixel)
                decoded.push_back(pixelAt(p, bytesPerPixel));
        }
    }
    // Without bit 0x20 the first stored row is the bottom one, the usual TGA layout; bit 0x10
    // stores each row from the right.
    const bool topFirst = (descriptor & 0x20) != 0;
    const bool rightFirst = (descriptor & 0x10) != 0;
    for (int row = 0; row < height; ++row) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(topFirst ? row : height - 1 - row));
        for (int x = 0; x < width; ++x)
            line[rightFirst ? width - 1 - x : x] = decoded[size_t(row) * size_t(width) + size_t(x)];
    }
    return image;
}

QImage readMapPicture(const QString& path) {
    QImageReader reader(path);
    // A damaged or huge picture is a missing preview, not a frozen page.
    reader.setAllocationLimit(64);
    QImage image = reader.read();
    if (!image.isNull())
        return image;
    QFile file(path);
    // The longest file decodeTga() takes: one-pixel packets of the largest picture, with the header
    // and its identification field.
    constexpr qint64 kLimit = qint64(kMaxMapPictureSide) * kMaxMapPictureSide * 5 + 1024;
    if (file.size() > kLimit || !file.open(QIODevice::ReadOnly))
        return {};
    return decodeTga(file.read(kLimit));
}

} // namespace marvok
