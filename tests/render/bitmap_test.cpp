// The picture reader: the pictures a scenario really has load with their pixels, and every hostile
// file is refused without touching the bitmap, however its header lies.

#include "bitmap.h"
#include "hostile_pictures.h"
#include "scenario_dir.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImageReader>

#include <algorithm>
#include <cstdlib>

namespace {

const QColor Red(200, 30, 30), Green(30, 200, 30), Blue(30, 30, 200);

std::string Bytes(std::initializer_list<int> values) {
    std::string bytes;
    for (const int value : values)
        bytes += char(value);
    return bytes;
}

TBmp WithPalette(std::uint16_t bitCount, std::string pixels, std::uint32_t compression = 0) {
    TBmp bmp;
    bmp.Width = 4;
    bmp.Height = 2;
    bmp.BitCount = bitCount;
    bmp.Compression = compression;
    bmp.Palette = {Red, Green, Blue};
    bmp.Palette.resize(std::min<std::size_t>(3, std::size_t(1) << bitCount)); // one bit: two
    bmp.Pixels = std::move(pixels);
    return bmp;
}

TBmp TopDown() {
    TBmp bmp;
    bmp.Height = -3;
    return bmp;
}

TBmp BitFields(std::uint16_t bitCount) {
    TBmp bmp;
    bmp.Width = 2;
    bmp.Height = 1;
    bmp.BitCount = bitCount;
    bmp.Compression = 3;
    // Pure green: 0x07E0 in 5-6-5, 0x00FF00 in 8-8-8.
    bmp.Pixels =
        bitCount == 16 ? Bytes({0xE0, 0x07, 0xE0, 0x07}) : Bytes({0, 255, 0, 0, 0, 255, 0, 0});
    return bmp;
}

std::string NoFileSizeField() {
    std::string bytes = TBmp{}.Bytes();
    Put32(bytes, BmpAt::FileSize, 0); // some writers leave it out
    return bytes;
}

std::string SavedByQt() {
    QImage image(7, 5, QImage::Format_RGB32);
    image.fill(Blue);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return bytes.toStdString();
}

bool Near(QColor shown, QColor meant, int tolerance) {
    return std::abs(shown.red() - meant.red()) <= tolerance &&
           std::abs(shown.green() - meant.green()) <= tolerance &&
           std::abs(shown.blue() - meant.blue()) <= tolerance;
}

// Rows are stored bottom-up unless the height is negative: (0, 0) is the top left pixel.
TEST(Bitmap, PicturesAsScenariosHaveThemLoadWithTheirPixels) {
    SetBitmapAllocationLimit();
    struct Case {
        const char *what;
        std::string bytes;
        QSize size;
        QColor topLeft, bottomLeft;
        const char *extension = "bmp";
        int tolerance = 0; // for a format that loses some colour
    };
    const TBmp plain;
    const Case cases[] = {
        {"24 bits", plain.Bytes(), {4, 3}, plain.Colour, plain.Colour},
        {"24 bits top-down", TopDown().Bytes(), {4, 3}, plain.Colour, plain.Colour},
        {"8 bits", WithPalette(8, Bytes({0, 0, 0, 0, 2, 2, 2, 2})).Bytes(), {4, 2}, Blue, Red},
        {"4 bits",
         WithPalette(4, Bytes({0x11, 0x11, 0, 0, 0x22, 0x22, 0, 0})).Bytes(),
         {4, 2},
         Blue,
         Green},
        {"1 bit", WithPalette(1, Bytes({0, 0, 0, 0, 0xF0, 0, 0, 0})).Bytes(), {4, 2}, Green, Red},
        {"8-bit runs",
         WithPalette(8, Bytes({4, 1, 0, 0, 4, 2, 0, 1}), 1).Bytes(),
         {4, 2},
         Blue,
         Green},
        {"8-bit runs, one literal",
         WithPalette(8, Bytes({0, 4, 1, 1, 1, 1, 0, 0, 4, 2, 0, 1}), 1).Bytes(),
         {4, 2},
         Blue,
         Green},
        {"4-bit runs",
         WithPalette(4, Bytes({4, 0x00, 0, 0, 4, 0x22, 0, 1}), 2).Bytes(),
         {4, 2},
         Blue,
         Red},
        // Six bits of green widen to 252, as the toolkit shifts them.
        {"16-bit fields", BitFields(16).Bytes(), {2, 1}, QColor(0, 252, 0), QColor(0, 252, 0)},
        {"32-bit fields", BitFields(32).Bytes(), {2, 1}, QColor(0, 255, 0), QColor(0, 255, 0)},
        {"no file size field", NoFileSizeField(), {4, 3}, plain.Colour, plain.Colour},
        {"written by the toolkit", SavedByQt(), {7, 5}, Blue, Blue},
        {"a PNG",
         EncodedBytes("PNG", 3, 2),
         {3, 2},
         QColor(200, 100, 50),
         QColor(200, 100, 50),
         "png"},
        {"a JPEG",
         EncodedBytes("JPEG", 16, 16),
         {16, 16},
         QColor(200, 100, 50),
         QColor(200, 100, 50),
         "jpg",
         4},
    };
    TScenarioDir dir;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const std::string name = std::string("sound.") + c.extension;
        dir.WriteBytes(name, c.bytes);
        QImage bitmap;
        ASSERT_TRUE(LoadBitmap(name, bitmap));
        EXPECT_EQ(bitmap.size(), c.size);
        EXPECT_PRED3(Near, bitmap.pixelColor(0, 0), c.topLeft, c.tolerance);
        EXPECT_PRED3(Near, bitmap.pixelColor(0, c.size.height() - 1), c.bottomLeft, c.tolerance);
    }
}

// Rows of every byte value, so that each pixel differs from its neighbours and a row read from
// the wrong place, a stride without its padding or swapped colours all show.
std::string Patterned(const TBmp &bmp) {
    const int bytesPerPixel = bmp.BitCount / 8;
    const int stride = (bmp.Width * bmp.BitCount + 31) / 32 * 4;
    const int rows = bmp.Height < 0 ? -bmp.Height : bmp.Height;
    std::string pixels(std::size_t(stride * rows), '\0');
    for (int row = 0; row < rows; ++row)
        for (int at = 0; at < bmp.Width * bytesPerPixel; ++at)
            pixels[std::size_t(row * stride + at)] =
                char((row * 37 + at * 11) % int(bmp.BitCount == 8 ? bmp.Palette.size() : 256));
    return pixels;
}

// The plain 8- and 24-bit pictures scenarios are made of are decoded by the game itself: each
// comes out as the toolkit's own reader gives it, pixel for pixel and with its resolution.
TEST(Bitmap, PlainPicturesDecodeAsTheToolkitDecodesThem) {
    SetBitmapAllocationLimit();
    struct Case {
        const char *what;
        std::int32_t width, height;
        std::uint16_t bitCount;
        int colours = 0; // of the table, 8 bits only
        std::uint32_t perMetre = 2835;
    };
    const Case cases[] = {
        {"24 bits, rows padded", 5, 3, 24},
        {"24 bits, top-down", 6, -4, 24},
        {"24 bits, no resolution", 4, 2, 24, 0, 0},
        {"8 bits, a whole table", 7, 3, 8, 256},
        {"8 bits, a short table", 3, 5, 8, 5},
        {"8 bits, top-down", 9, -2, 8, 16},
    };
    TScenarioDir dir;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TBmp bmp;
        bmp.Width = c.width;
        bmp.Height = c.height;
        bmp.BitCount = c.bitCount;
        for (int index = 0; index < c.colours; ++index)
            bmp.Palette.push_back(QColor(index * 7 % 256, 255 - index, index * 13 % 256));
        bmp.Pixels = Patterned(bmp);
        std::string bytes = bmp.Bytes();
        Put32(bytes, 38, c.perMetre);
        Put32(bytes, 42, c.perMetre + 1);
        dir.WriteBytes("plain.bmp", bytes);

        QByteArray raw = QByteArray::fromStdString(bytes);
        QBuffer buffer(&raw);
        buffer.open(QIODevice::ReadOnly);
        QImage expected;
        ASSERT_TRUE(QImageReader(&buffer, "bmp").read(&expected));
        QImage bitmap;
        ASSERT_TRUE(LoadBitmap("plain.bmp", bitmap));
        EXPECT_EQ(bitmap.convertToFormat(QImage::Format_RGB32),
                  expected.convertToFormat(QImage::Format_RGB32));
        EXPECT_EQ(bitmap.dotsPerMeterX(), expected.dotsPerMeterX());
        EXPECT_EQ(bitmap.dotsPerMeterY(), expected.dotsPerMeterY());
    }
}

TEST(Bitmap, HostilePicturesAreRefusedAndTheBitmapKept) {
    SetBitmapAllocationLimit();
    TScenarioDir dir;
    QImage kept(2, 2, QImage::Format_RGB32);
    kept.fill(Qt::magenta);
    int at = 0;
    for (const THostilePicture &picture : HostilePictures()) {
        SCOPED_TRACE(picture.What);
        const std::string name = "hostile" + std::to_string(at++) + "." + picture.Extension;
        picture.MakeAt(dir.Path / name);
        QImage bitmap = kept;
        EXPECT_FALSE(LoadBitmap(name, bitmap));
        EXPECT_EQ(bitmap, kept);
    }
}

// The limits hold at their edge: a whole picture at a limit loads, one pixel more is refused.
TEST(Bitmap, ThePictureAtEachLimitLoadsAndOnePixelMoreIsRefused) {
    SetBitmapAllocationLimit();
    struct Case {
        qint64 width, height;
        bool loads;
    };
    const Case cases[] = {
        {MaxBitmapSide, 2, true},
        {MaxBitmapSide + 1, 2, false},
        {2, MaxBitmapSide + 1, false},
        {4096, MaxBitmapPixels / 4096, true},
        {4097, MaxBitmapPixels / 4096, false},
    };
    TScenarioDir dir;
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        TBmp bmp; // 8 bits a pixel keeps the largest file at 16 MiB
        bmp.Width = std::int32_t(c.width);
        bmp.Height = std::int32_t(c.height);
        bmp.BitCount = 8;
        bmp.Palette = {Red, Green};
        dir.WriteBytes("edge.bmp", bmp.Bytes());
        QImage bitmap;
        EXPECT_EQ(LoadBitmap("edge.bmp", bitmap), c.loads);
        if (c.loads) {
            EXPECT_EQ(bitmap.size(), QSize(int(c.width), int(c.height)));
        }
    }
}

// A sound picture under a name whose extension names no format.
TEST(Bitmap, NamesThatChooseNoFormatAreRefused) {
    TScenarioDir dir;
    for (const char *name : {"picture", "picture.xyz", "picture."}) {
        SCOPED_TRACE(name);
        dir.WriteBytes(name, TBmp{}.Bytes());
        QImage bitmap;
        EXPECT_FALSE(LoadBitmap(name, bitmap));
        EXPECT_TRUE(bitmap.isNull());
    }
}

TEST(Bitmap, StartUpSetsTheToolkitsAllocationLimit) {
    SetBitmapAllocationLimit();
    EXPECT_EQ(QImageReader::allocationLimit(), BitmapAllocationLimitMiB);
}

} // namespace
