/*
 * Builds BMP files field by field and spoils them into the list of pictures no loader should
 * accept. TBmp::Bytes lays out the 14-byte file header, the 40-byte info header, optional masks,
 * the colour table and the pixel area. Lying, Cut and Put32 then overwrite one field or drop the
 * tail of such bytes. PNG and JPEG cases come from the toolkit's encoder or from a hand-built PNG
 * head with a computed checksum. HostilePictures gathers every case, and THostilePicture::MakeAt
 * writes one to disk through MakeHostileFile.
 */
#include "hostile_pictures.h"

#include "bitmap.h"

#include <QBuffer>
#include <QImage>

#include <climits>

namespace fs = std::filesystem;

// Writes the low byte first; the string must already hold at + 2 bytes, since indexing does not
// grow it.
void Put16(std::string &bytes, std::size_t at, std::uint16_t value) {
    bytes[at] = char(value & 0xFF);
    bytes[at + 1] = char(value >> 8);
}

// Writes four bytes, low to high, so at + 4 must lie within the string; a field narrower than four
// bytes has the bytes after it overwritten too.
void Put32(std::string &bytes, std::size_t at, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8)
        bytes[at + std::size_t(shift / 8)] = char((value >> shift) & 0xFF);
}

namespace {

// Builds the uncompressed area the header implies, with each row padded to whole 32-bit words. For
// the default 4 x 3 picture at 24 bits the stride is (96 + 31) / 32 * 4 = 12 bytes and the area
// 36. Only 24-bit areas are coloured; any other bit count, and all padding, stays zero.
std::string PixelArea(const TBmp &bmp) {
    // A negative height marks top-down rows but counts as many rows; widening to 64 bits lets
    // INT_MIN be negated without overflow.
    const std::int64_t rows = bmp.Height < 0 ? -std::int64_t(bmp.Height) : bmp.Height;
    const std::int64_t stride = (std::int64_t(bmp.Width) * bmp.BitCount + 31) / 32 * 4;
    std::string area(std::size_t(stride * rows), '\0');
    if (bmp.BitCount != 24) return area;
    for (std::int64_t row = 0; row < rows; ++row)
        for (std::int64_t x = 0; x < bmp.Width; ++x) {
            // Each pixel takes three bytes in blue, green, red order, starting at its row's
            // stride.
            const std::size_t at = std::size_t(row * stride + x * 3);
            area[at] = char(bmp.Colour.blue());
            area[at + 1] = char(bmp.Colour.green());
            area[at + 2] = char(bmp.Colour.red());
        }
    return area;
}

} // namespace

// Lays the parts out back to back, with the pixel offset at 54, plus 12 for masks when Compression
// is 3, plus 4 per palette entry; the default picture gives offset 54 and a 90-byte file.
// FileSize, ImageSize and the colour count come from the real lengths, so a made file agrees with
// itself until a field is overwritten.
std::string TBmp::Bytes() const {
    // Given Pixels are stored as they are, unchecked against width, height or bit count; only an
    // empty one is derived.
    const std::string pixels = Pixels.empty() ? PixelArea(*this) : Pixels;
    const std::size_t masks = Compression == 3 ? 12 : 0;
    const std::size_t offset = 14 + 40 + masks + Palette.size() * 4;
    std::string bytes(offset, '\0');
    bytes[0] = 'B';
    bytes[1] = 'M';
    Put32(bytes, BmpAt::FileSize, std::uint32_t(offset + pixels.size()));
    Put32(bytes, BmpAt::PixelOffset, std::uint32_t(offset));
    Put32(bytes, BmpAt::HeaderSize, 40);
    Put32(bytes, BmpAt::Width, std::uint32_t(Width));
    Put32(bytes, BmpAt::Height, std::uint32_t(Height));
    Put16(bytes, 26, 1); // planes
    Put16(bytes, BmpAt::BitCount, BitCount);
    Put32(bytes, BmpAt::Compression, Compression);
    Put32(bytes, BmpAt::ImageSize, std::uint32_t(pixels.size()));
    Put32(bytes, BmpAt::Colours, std::uint32_t(Palette.size()));
    // The three masks follow the info header at 54, 58 and 62: wider ones for 32 bits, narrower
    // ones for any other bit count.
    if (masks) {
        const bool wide = BitCount == 32;
        Put32(bytes, 54, wide ? 0xFF0000 : 0xF800);
        Put32(bytes, 58, wide ? 0x00FF00 : 0x07E0);
        Put32(bytes, 62, wide ? 0x0000FF : 0x001F);
    }
    // Each entry is four bytes after the masks: blue, green, red, then a zero, since Put32 writes
    // the low byte first.
    for (std::size_t at = 0; at < Palette.size(); ++at) {
        const QColor &colour = Palette[at];
        const std::uint32_t entry = std::uint32_t(colour.blue()) |
                                    std::uint32_t(colour.green()) << 8 |
                                    std::uint32_t(colour.red()) << 16;
        Put32(bytes, 54 + masks + at * 4, entry);
    }
    return bytes + pixels;
}

namespace {

// Bitwise CRC-32 as PNG chunks carry it, starting from all ones and inverted at the end. The mask
// 0u - (crc & 1) is all ones only when the low bit is set, so the polynomial is folded in without
// a branch.
std::uint32_t Crc32(const std::string &bytes) {
    std::uint32_t crc = 0xFFFFFFFF;
    for (const char byte : bytes) {
        crc ^= std::uint8_t(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    return ~crc;
}

// Most significant byte first, the order PNG uses.
std::string BigEndian32(std::uint32_t value) {
    return {char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
}

} // namespace

// Encodes a filled image into memory through a QBuffer, so no file is written; the format name
// picks the toolkit's encoder.
std::string EncodedBytes(const char *format, int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(200, 100, 50));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes.toStdString();
}

// The chunk string holds the type and 13 data bytes; the length field counts the data only, while
// the checksum covers type and data.
std::string PngHeader(std::uint32_t width, std::uint32_t height) {
    std::string chunk = "IHDR" + BigEndian32(width) + BigEndian32(height);
    chunk += std::string{8, 2, 0, 0, 0}; // 8-bit RGB, deflate, no filter, no interlace
    return std::string("\x89PNG\r\n\x1a\n", 8) + BigEndian32(13) + chunk +
           BigEndian32(Crc32(chunk));
}

// A HugeFile starts with the sound default picture and is grown past MaxBitmapFileBytes; every
// other kind uses Content.
void THostilePicture::MakeAt(const fs::path &file) const {
    MakeHostileFile(file, Kind, Kind == HugeFile ? TBmp{}.Bytes() : Content,
                    std::uintmax_t(MaxBitmapFileBytes));
}

namespace {

// A plain 24-bit picture with one header field changed.
std::string Lying(std::size_t at, std::uint32_t value, TBmp bmp = {}) {
    // The lie is written after Bytes, so the true sizes it computed stay as they were. A lie at
    // BitCount also clears the first two bytes of Compression, which changes nothing while that
    // field is 0.
    std::string bytes = bmp.Bytes();
    Put32(bytes, at, value);
    return bytes;
}

// substr clamps, so a length past the end returns the whole string.
std::string Cut(const std::string &bytes, std::size_t length) {
    return bytes.substr(0, length);
}

// A 4 x 2 picture with the given pixel area stored verbatim; rows pad to 4 bytes at 8, 4 and 1
// bits alike, so 8 bytes fill the area in each case.
TBmp Paletted(std::uint16_t bitCount, int colours, std::string pixels) {
    TBmp bmp;
    bmp.Width = 4;
    bmp.Height = 2;
    bmp.BitCount = bitCount;
    for (int at = 0; at < colours; ++at)
        bmp.Palette.push_back(QColor(at * 40, 255 - at * 40, 90));
    bmp.Pixels = std::move(pixels);
    return bmp;
}

// A 4 x 2 picture of three colours, run-length coded as the stream says.
TBmp Runs(std::string stream, std::uint32_t compression = 1) {
    // RLE8 takes 8 bits and any other compression 4; the stream becomes the pixel area, and
    // ImageSize its length.
    TBmp bmp = Paletted(compression == 1 ? 8 : 4, 3, std::move(stream));
    bmp.Compression = compression;
    return bmp;
}

TBmp OnePixel() {
    TBmp bmp;
    bmp.Width = bmp.Height = 1;
    return bmp;
}

// Each int is cut to one char, so values above 127 are written as their low byte.
std::string Bytes(std::initializer_list<int> values) {
    std::string bytes;
    for (const int value : values)
        bytes += char(value);
    return bytes;
}

} // namespace

std::vector<THostilePicture> HostilePictures() {
    using P = THostilePicture;
    // sound is the default 4 x 3 picture, 90 bytes; most byte cases are it cut short or with one
    // field changed.
    const std::string sound = TBmp{}.Bytes();
    TBmp large;
    large.Width = large.Height = 64;
    const std::string big = large.Bytes();
    // big is 64 x 64 at 24 bits: 192-byte rows, 12288 pixel bytes, 12342 in all. The cut keeps
    // 6171, and the file size field is then set to match, so only the pixel area is short.
    std::string cutAgreeing = Cut(big, big.size() / 2);
    Put32(cutAgreeing, BmpAt::FileSize, std::uint32_t(cutAgreeing.size()));
    const std::string eight = Paletted(8, 16, std::string(8, '\1')).Bytes();
    // Both sizes are lies in the default file, whose pixel area still holds only 4 x 3 pixels.
    std::string hugeSide = Lying(BmpAt::Width, 30000);
    Put32(hugeSide, BmpAt::Height, 30000);
    std::string tooMany = Lying(BmpAt::Width, 5000);
    Put32(tooMany, BmpAt::Height, 5000);
    std::string rleTopDown = Runs(Bytes({4, 1, 0, 0, 4, 2, 0, 1})).Bytes();
    // Height -2 keeps the two rows but marks them top-down, with the run-length stream unchanged.
    Put32(rleTopDown, BmpAt::Height, std::uint32_t(-2));
    const std::string png = EncodedBytes("PNG", 64, 64);
    const std::string jpeg = EncodedBytes("JPEG", 64, 64);
    // made fills only What and Kind, leaving Content empty and Extension bmp, for the kinds
    // MakeHostileFile builds without bytes.
    const auto made = [](const std::string &what, P::TKind kind) {
        P picture;
        picture.What = what;
        picture.Kind = kind;
        return picture;
    };

    // Entries fill What, Kind, Content and, for the PNG and JPEG cases, Extension in member order.
    // The colour-table cut keeps the headers and five of the sixteen entries.
    return {
        {"an empty file", P::Bytes, ""},
        {"cut in the file header", P::Bytes, Cut(sound, 8)},
        {"cut in the info header", P::Bytes, Cut(sound, 30)},
        {"cut in the colour table", P::Bytes, Cut(eight, 54 + 20)},
        {"cut in the pixel area", P::Bytes, Cut(big, big.size() / 2)},
        {"cut in the pixel area, the file size field agreeing", P::Bytes, cutAgreeing},
        {"cut by its last byte", P::Bytes, Cut(sound, sound.size() - 1)},
        {"a wrong signature", P::Bytes, "XM" + sound.substr(2)},
        {"a PNG under a BMP name", P::Bytes, EncodedBytes("PNG", 4, 3)},
        {"a header claiming 30000 x 30000", P::Bytes, hugeSide},
        {"a side beyond the limit", P::Bytes, Lying(BmpAt::Width, 9000, OnePixel())},
        {"more pixels than the limit", P::Bytes, tooMany},
        {"a zero width", P::Bytes, Lying(BmpAt::Width, 0)},
        {"a zero height", P::Bytes, Lying(BmpAt::Height, 0)},
        {"a negative width", P::Bytes, Lying(BmpAt::Width, std::uint32_t(-4))},
        {"the lowest height there is", P::Bytes, Lying(BmpAt::Height, std::uint32_t(INT_MIN))},
        {"0 bits per pixel", P::Bytes, Lying(BmpAt::BitCount, 0)},
        {"7 bits per pixel", P::Bytes, Lying(BmpAt::BitCount, 7)},
        {"64 bits per pixel", P::Bytes, Lying(BmpAt::BitCount, 64)},
        {"an unknown compression", P::Bytes, Lying(BmpAt::Compression, 99)},
        {"a compression for 8 bits on 24", P::Bytes, Lying(BmpAt::Compression, 1)},
        {"bit fields on 24 bits", P::Bytes, Lying(BmpAt::Compression, 3)},
        {"an embedded JPEG", P::Bytes, Lying(BmpAt::Compression, 4)},
        {"pixel data beyond the end", P::Bytes, Lying(BmpAt::PixelOffset, 4096)},
        {"pixel data inside the headers", P::Bytes, Lying(BmpAt::PixelOffset, 20)},
        {"an info header larger than the file", P::Bytes, Lying(BmpAt::HeaderSize, 0xFFFFFFF0)},
        {"an info header of size 0", P::Bytes, Lying(BmpAt::HeaderSize, 0)},
        {"more colours than 8 bits index", P::Bytes,
         Lying(BmpAt::Colours, 300, Paletted(8, 16, std::string(8, '\1')))},
        {"a huge colour count", P::Bytes,
         Lying(BmpAt::Colours, 0x7FFFFFFF, Paletted(8, 16, std::string(8, '\1')))},
        {"a colour index beyond the table, 8 bits", P::Bytes,
         Paletted(8, 4, std::string(3, '\1') + "\xC8" + std::string(4, '\1')).Bytes()},
        {"a colour index beyond the table, 4 bits", P::Bytes,
         Paletted(4, 2, std::string("\x01\x09\0\0\0\0\0\0", 8)).Bytes()},
        {"a colour index beyond the table, 1 bit", P::Bytes,
         Paletted(1, 1, std::string("\x80\0\0\0\0\0\0\0", 8)).Bytes()},
        {"run-length data longer than the file says", P::Bytes,
         Lying(BmpAt::ImageSize, 0x10000000, Runs(Bytes({4, 1, 0, 0, 4, 2, 0, 1})))},
        {"a run past the end of its row", P::Bytes, Runs(Bytes({9, 1, 0, 0, 4, 2, 0, 1})).Bytes()},
        {"a jump past the picture", P::Bytes, Runs(Bytes({0, 2, 50, 50, 0, 1})).Bytes()},
        {"runs that stop before the end mark", P::Bytes, Runs(Bytes({4, 1, 0, 0})).Bytes()},
        {"a literal run cut by the file end", P::Bytes, Runs(Bytes({0, 4, 1, 2})).Bytes()},
        {"a run of a colour beyond the table", P::Bytes,
         Runs(Bytes({4, 7, 0, 0, 4, 2, 0, 1})).Bytes()},
        {"4-bit runs of a colour beyond the table", P::Bytes,
         Runs(Bytes({4, 0x19, 0, 0, 4, 0x12, 0, 1}), 2).Bytes()},
        {"runs stored top-down", P::Bytes, rleTopDown},
        {"a PNG header claiming 30000 x 30000", P::Bytes, PngHeader(30000, 30000), "png"},
        {"a PNG cut before its end", P::Bytes, Cut(png, png.size() - 16), "png"},
        {"a JPEG cut before its end", P::Bytes, Cut(jpeg, jpeg.size() - 40), "jpg"},
        made("a directory", P::Directory),
        made("a pipe, which no one writes", P::Fifo),
        made("an endless device", P::EndlessDevice),
        made("a link to nothing", P::DanglingLink),
        made("a file larger than the limit", P::HugeFile),
    };
}
