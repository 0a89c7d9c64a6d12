#include "bitmap.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>

namespace {

// The extension after the last dot of the file name, lowered, as Qt names its formats.
QByteArray FormatOf(const std::string &file) {
    const auto dot = file.find_last_of('.');
    const auto slash = file.find_last_of('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    return QByteArray::fromStdString(file.substr(dot + 1)).toLower();
}

// The whole file, read as bytes by the name's own bytes (script names are EUC-JP, not the
// locale's encoding). Only a regular file is opened: a pipe would block and a device never end.
bool ReadWhole(const std::string &file, QByteArray &bytes) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error)) return false;
    const auto size = std::filesystem::file_size(file, error);
    if (error || size == 0 || size > std::uintmax_t(MaxBitmapFileBytes)) return false;
    std::ifstream stream(file, std::ios::binary);
    bytes.resize(qsizetype(size));
    return bool(stream.read(bytes.data(), bytes.size()));
}

bool SizeAllowed(qint64 width, qint64 height) {
    return width > 0 && height > 0 && width <= MaxBitmapSide && height <= MaxBitmapSide &&
           width * height <= MaxBitmapPixels;
}

// Little-endian fields; the caller has made sure they lie inside the bytes.
quint32 Field(const QByteArray &bytes, qint64 at, int length) {
    quint32 value = 0;
    for (int byte = length - 1; byte >= 0; --byte)
        value = value << 8 | quint8(bytes[qsizetype(at + byte)]);
    return value;
}

// What a BMP file's headers say, in 64-bit numbers so that no sum over them overflows.
struct TBmpLayout {
    qint64 Width = 0, Height = 0; // Height without its sign; TopDown keeps the row order
    bool TopDown = false;
    int BitCount = 0;
    quint32 Compression = 0; // 0 plain, 1 RLE8, 2 RLE4, 3 bit fields
    qint64 Colours = 0;      // entries of the colour table
    qint64 TableEnd = 0;     // where headers, masks and colour table end
    qint64 PixelOffset = 0;
    qint64 PixelEnd = 0; // where the pixel area ends: the file's end, or as its size field says

    qint64 Stride() const { return (Width * BitCount + 31) / 32 * 4; }
};

// The info header: the small one of the oldest files (12 bytes) or the Windows one and its
// longer versions, whose first 40 bytes are alike.
bool ReadInfoHeader(const QByteArray &bytes, TBmpLayout &layout) {
    const qint64 headerSize = Field(bytes, 14, 4);
    if (headerSize != 12 && headerSize != 40 && headerSize != 52 && headerSize != 56 &&
        headerSize != 108 && headerSize != 124)
        return false;
    if (14 + headerSize > bytes.size()) return false;
    qint64 entry = 4, masks = 0;
    if (headerSize == 12) {
        layout.Width = Field(bytes, 18, 2);
        layout.Height = Field(bytes, 20, 2);
        layout.BitCount = int(Field(bytes, 24, 2));
        entry = 3;
    } else {
        layout.Width = qint32(Field(bytes, 18, 4));
        layout.Height = qint32(Field(bytes, 22, 4));
        layout.TopDown = layout.Height < 0;
        if (layout.TopDown) layout.Height = -layout.Height;
        layout.BitCount = int(Field(bytes, 28, 2));
        layout.Compression = Field(bytes, 30, 4);
        layout.Colours = Field(bytes, 46, 4);
        if (layout.Compression == 3 && headerSize == 40) masks = 12; // after the header
    }
    // A table for more than 8 bits is only a hint for the screen; it may not be a huge one.
    const qint64 indexed = layout.BitCount <= 8 ? qint64(1) << layout.BitCount : 256;
    if (layout.BitCount <= 8 && layout.Colours == 0) layout.Colours = indexed;
    if (layout.Colours > indexed) return false;
    layout.TableEnd = 14 + headerSize + masks + layout.Colours * entry;
    return true;
}

// Both headers, and where the table and the pixels lie in the file. A file size field larger
// than the file tells a cut file; 0 is allowed, as some writers leave it out.
bool ReadLayout(const QByteArray &bytes, TBmpLayout &layout) {
    if (bytes.size() < 18 || bytes[0] != 'B' || bytes[1] != 'M') return false;
    if (Field(bytes, 2, 4) > quint32(bytes.size())) return false;
    if (!ReadInfoHeader(bytes, layout)) return false;
    layout.PixelOffset = Field(bytes, 10, 4);
    if (layout.PixelOffset < layout.TableEnd || layout.PixelOffset >= bytes.size()) return false;
    layout.PixelEnd = bytes.size();
    if (layout.Compression == 1 || layout.Compression == 2) { // only the Windows header has them
        const qint64 imageSize = Field(bytes, 34, 4);
        if (layout.PixelOffset + imageSize > bytes.size()) return false;
        if (imageSize) layout.PixelEnd = layout.PixelOffset + imageSize;
    }
    return true;
}

// Bit counts and compressions that go together; run-length data is stored bottom-up only.
bool FormatKnown(const TBmpLayout &layout) {
    switch (layout.Compression) {
    case 0:
        return layout.BitCount == 1 || layout.BitCount == 4 || layout.BitCount == 8 ||
               layout.BitCount == 16 || layout.BitCount == 24 || layout.BitCount == 32;
    case 1:
        return layout.BitCount == 8 && !layout.TopDown;
    case 2:
        return layout.BitCount == 4 && !layout.TopDown;
    case 3:
        return layout.BitCount == 16 || layout.BitCount == 32;
    default:
        return false;
    }
}

// Plain rows: every row, padding and all, lies inside the file.
bool RowsFit(const QByteArray &bytes, const TBmpLayout &layout) {
    return layout.PixelOffset + layout.Stride() * layout.Height <= bytes.size();
}

// Plain rows of colour indexes: none points past the colour table.
bool IndexesInTable(const QByteArray &bytes, const TBmpLayout &layout) {
    if (layout.BitCount > 8 || layout.Colours == qint64(1) << layout.BitCount) return true;
    const int mask = (1 << layout.BitCount) - 1;
    for (qint64 row = 0; row < layout.Height; ++row) {
        const qint64 start = layout.PixelOffset + row * layout.Stride();
        if (layout.BitCount == 8) { // a byte a pixel, the common case: only the row's largest counts
            const auto *first = reinterpret_cast<const unsigned char *>(bytes.constData()) + start;
            if (*std::max_element(first, first + layout.Width) >= layout.Colours) return false;
            continue;
        }
        for (qint64 bit = 0; bit < layout.Width * layout.BitCount; bit += layout.BitCount) {
            const int byte = quint8(bytes[qsizetype(start + bit / 8)]);
            if (((byte >> (8 - layout.BitCount - bit % 8)) & mask) >= layout.Colours) return false;
        }
    }
    return true;
}

// Run-length data walked as the decoder will: each run and literal stays inside its row and the
// picture, names colours of the table, and the data reaches its end mark (or ends every row)
// before the pixel area ends.
bool RunsFit(const QByteArray &bytes, const TBmpLayout &layout) {
    const bool four = layout.BitCount == 4;
    const auto at = [&](qint64 offset) { return int(quint8(bytes[qsizetype(offset)])); };
    // The index of the pixel'th pixel of a run or literal whose data is byte.
    const auto index = [&](int byte, qint64 pixel) {
        return !four ? byte : pixel % 2 == 0 ? byte >> 4 : byte & 15;
    };
    qint64 x = 0, y = 0, next = layout.PixelOffset;
    while (next + 2 <= layout.PixelEnd) {
        const int count = at(next), value = at(next + 1);
        next += 2;
        if (count > 0) { // a run of one index, or of two alternating ones
            if (y >= layout.Height || x + count > layout.Width) return false;
            for (qint64 pixel = 0; pixel < std::min(count, 2); ++pixel)
                if (index(value, pixel) >= layout.Colours) return false;
            x += count;
        } else if (value == 0) { // end of line
            x = 0;
            if (++y > layout.Height) return false;
        } else if (value == 1) { // end of picture
            return true;
        } else if (value == 2) { // a jump right and up
            if (next + 2 > layout.PixelEnd) return false;
            x += at(next);
            y += at(next + 1);
            next += 2;
            if (x > layout.Width || y > layout.Height) return false;
        } else { // a literal of value indexes, padded to a 16-bit boundary
            const qint64 length = four ? (value + 1) / 2 : value;
            if (y >= layout.Height || x + value > layout.Width) return false;
            if (next + length + (length & 1) > layout.PixelEnd) return false;
            for (qint64 pixel = 0; pixel < value; ++pixel)
                if (index(at(next + (four ? pixel / 2 : pixel)), pixel) >= layout.Colours)
                    return false;
            x += value;
            next += length + (length & 1);
        }
    }
    return y == layout.Height && x == 0;
}

// The BMP checks that come before decoding: false for a file they refuse.
bool SoundBmp(const QByteArray &bytes, TBmpLayout &layout) {
    if (!ReadLayout(bytes, layout) || !SizeAllowed(layout.Width, layout.Height) ||
        !FormatKnown(layout))
        return false;
    const bool runs = layout.Compression == 1 || layout.Compression == 2;
    return runs ? RunsFit(bytes, layout) : RowsFit(bytes, layout) && IndexesInTable(bytes, layout);
}

// Plain rows of 8 or 24 bits, what scenario pictures are: decoded here, as the toolkit's reader
// decodes them but in one pass to the 32 bits they are drawn in, and without the reader, whose
// first use loads every image plugin. The checks have made sure every row and index lies in the
// file.
bool DecodedHere(const TBmpLayout &layout) {
    return layout.Compression == 0 && (layout.BitCount == 8 || layout.BitCount == 24);
}

QImage DecodePlain(const QByteArray &bytes, const TBmpLayout &layout) {
    const auto *data = reinterpret_cast<const uchar *>(bytes.constData());
    const qint64 headerSize = Field(bytes, 14, 4);
    std::array<QRgb, 256> table{}; // of an 8-bit picture; the checks hold its indexes to it
    const int entry = headerSize == 12 ? 3 : 4;
    if (layout.BitCount == 8)
        for (qint64 index = 0; index < layout.Colours; ++index) {
            const uchar *bgr = data + 14 + headerSize + index * entry;
            table[size_t(index)] = qRgb(bgr[2], bgr[1], bgr[0]);
        }
    QImage picture(int(layout.Width), int(layout.Height), QImage::Format_RGB32);
    if (picture.isNull()) return picture; // no memory for it
    for (qint64 y = 0; y < layout.Height; ++y) {
        const qint64 stored = layout.TopDown ? y : layout.Height - 1 - y;
        const uchar *from = data + layout.PixelOffset + stored * layout.Stride();
        auto *to = reinterpret_cast<QRgb *>(picture.scanLine(int(y)));
        if (layout.BitCount == 8) {
            for (qint64 x = 0; x < layout.Width; ++x)
                to[x] = table[from[x]];
        } else {
            for (qint64 x = 0; x < layout.Width; ++x, from += 3)
                to[x] = qRgb(from[2], from[1], from[0]);
        }
    }
    if (headerSize >= 40) { // the resolution, kept as the toolkit keeps it
        picture.setDotsPerMeterX(qint32(Field(bytes, 38, 4)));
        picture.setDotsPerMeterY(qint32(Field(bytes, 42, 4)));
    }
    return picture;
}

// The JPEG decoder fills in what a cut file lacks and reports it read, so the file must end with
// the end mark its writer puts there.
bool EndsWhole(const QByteArray &bytes, const QByteArray &format) {
    return (format != "jpg" && format != "jpeg") || bytes.endsWith("\xFF\xD9");
}

// Decodes the bytes as the format; the picture must come out at the expected size, or within the
// limits when the size is not known before.
bool Decode(QByteArray &bytes, const QByteArray &format, QSize expected, QImage &decoded) {
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    reader.setDecideFormatFromContent(false);
    if (!expected.isValid()) {
        const QSize claimed = reader.size();
        if (claimed.isValid() && !SizeAllowed(claimed.width(), claimed.height())) return false;
    }
    if (!reader.read(&decoded) || decoded.isNull()) return false;
    if (expected.isValid()) return decoded.size() == expected;
    return SizeAllowed(decoded.width(), decoded.height());
}

} // namespace

bool LoadBitmap(const std::string &file, QImage &bitmap) {
    const QByteArray format = FormatOf(file);
    // Asking the plugins for their formats loads every one of them: asked once, and not for BMP,
    // which the toolkit always reads.
    const auto known = [&] {
        static const QList<QByteArray> formats = QImageReader::supportedImageFormats();
        return formats.contains(format);
    };
    if (format.isEmpty() || (format != "bmp" && !known())) return false;
    QByteArray bytes;
    if (!ReadWhole(file, bytes) || !EndsWhole(bytes, format)) return false;
    QSize expected;
    if (format == "bmp") {
        TBmpLayout layout;
        if (!SoundBmp(bytes, layout)) return false;
        if (DecodedHere(layout)) {
            const QImage decoded = DecodePlain(bytes, layout);
            if (decoded.isNull()) return false;
            bitmap = decoded;
            return true;
        }
        expected = QSize(int(layout.Width), int(layout.Height));
    }
    QImage loaded;
    if (!Decode(bytes, format, expected, loaded)) return false;
    bitmap = loaded;
    return true;
}

void SetBitmapAllocationLimit() {
    QImageReader::setAllocationLimit(BitmapAllocationLimitMiB);
}
