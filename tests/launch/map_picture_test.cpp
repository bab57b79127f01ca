/*
 * Checks decodeTga against small hand-built 2x2 TGA files in each layout the cases cover, and
 * against damaged or unsupported ones, then readMapPicture on a file on disk. Each readable case
 * must decode to red and green over blue and white. Each refused case must give a null image
 * rather than part of a picture.
 */
#include "launch/map_picture.h"
#include "tests/support/test_files.h"

#include <QColor>
#include <gtest/gtest.h>

using namespace marvok;

namespace {

// A 2x2 TGA as the game writes them: no TGA 2.0 footer. Pixels given left to right, top row first:
// red, green / blue, white.
QByteArray tga(int type, int bits, bool topFirst, const QByteArray& data, const QByteArray& id = {}) {
    // Fills the 18-byte TGA header. Byte 0 is the length of the identification field that follows
    // it, and byte 2 is the image type. Bytes 12 and 14 are the low bytes of width and height, 2
    // each. Byte 16 is the bits per pixel, and bit 0x20 of byte 17 puts the top row first.
    QByteArray bytes(18, '\0');
    bytes[0] = char(id.size());
    bytes[2] = char(type);
    bytes[12] = 2;
    bytes[14] = 2;
    bytes[16] = char(bits);
    bytes[17] = char(topFirst ? 0x20 : 0);
    return bytes + id + data;
}

// TGA stores each pixel as blue, green, red, so kRed is written 0, 0, 255.
QByteArray bgr(std::initializer_list<int> values) {
    QByteArray bytes;
    for (int v : values)
        bytes.append(char(v));
    return bytes;
}

// A zero byte cannot sit inside a string literal joined with +, because the literal ends there. As
// a run-length packet header it means one raw pixel.
const QByteArray kZero(1, '\0');
const QByteArray kRed = bgr({0, 0, 255}), kGreen = bgr({0, 255, 0}), kBlue = bgr({255, 0, 0}),
                 kWhite = bgr({255, 255, 255});

} // namespace

TEST(MapPicture, TheGamesTgaKindsAreReadAndDamageIsRefused) {
    struct Case {
        const char* what;
        QByteArray file;
        bool readable;
        QColor topRight = Qt::green;
    };
    // In run-length data, a header byte below 0x80 starts count+1 raw pixels, and one of 0x80 or
    // more repeats the next pixel (byte - 0x7F) times. So 0x81 gives red twice, which turns the
    // top right red, and 0x84 asks for five pixels where only four fit.
    const Case cases[] = {
        {"uncompressed, top row first", tga(2, 24, true, kRed + kGreen + kBlue + kWhite), true},
        {"uncompressed, bottom row first", tga(2, 24, false, kBlue + kWhite + kRed + kGreen), true},
        {"with an identification field", tga(2, 24, true, kRed + kGreen + kBlue + kWhite, "Generals"), true},
        {"32 bits", tga(2, 32, true, kRed + "\xff" + kGreen + "\xff" + kBlue + "\xff" + kWhite + "\xff"),
         true},
        {"run-length", tga(10, 24, true, "\x01" + kRed + kGreen + kZero + kBlue + kZero + kWhite), true},
        {"run-length, a repeated pixel", tga(10, 24, true, "\x81" + kRed + "\x01" + kBlue + kWhite), true,
         Qt::red},
        {"truncated", tga(2, 24, true, kRed + kGreen + kBlue), false},
        {"a run past the last pixel", tga(10, 24, true, "\x84" + kRed), false},
        {"colour-mapped",
         [] {
             QByteArray b = tga(2, 24, true, kRed + kGreen + kBlue + kWhite);
             // Byte 1 set to 1 declares a colour map, which makes the file unreadable here.
             b[1] = 1;
             return b;
         }(),
         false},
        {"too wide",
         [] {
             QByteArray b = tga(2, 24, true, kRed + kGreen + kBlue + kWhite);
             b[12] = char(0xFF);
             b[13] = char(0xFF);
             return b;
         }(),
         false},
        {"a header alone", QByteArray(10, '\0'), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QImage image = decodeTga(c.file);
        if (c.readable) {
            ASSERT_EQ(image.size(), QSize(2, 2));
            EXPECT_EQ(QColor(image.pixel(0, 0)), QColor(Qt::red));
            EXPECT_EQ(QColor(image.pixel(1, 0)), c.topRight);
            EXPECT_EQ(QColor(image.pixel(0, 1)), QColor(Qt::blue));
            EXPECT_EQ(QColor(image.pixel(1, 1)), QColor(Qt::white));
        } else {
            EXPECT_TRUE(image.isNull());
        }
    }
}

TEST(MapPicture, AFileWithoutTheFooterIsReadFromDisk) {
    test::TempFolder dir;
    const QString path = dir.file(QStringLiteral("Alpine.tga"));
    test::writeBytes(path, tga(2, 24, true, kRed + kGreen + kBlue + kWhite));
    EXPECT_EQ(readMapPicture(path).size(), QSize(2, 2));
    EXPECT_TRUE(readMapPicture(dir.file(QStringLiteral("missing.tga"))).isNull());
}
