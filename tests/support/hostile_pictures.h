#pragma once

#include "hostile_file.h"

#include <QColor>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// BMP files made byte by byte, so a test can hold a sound picture and every way of spoiling one
// side by side. Fields are those of the Windows info header; the file header is filled in.
struct TBmp {
    std::int32_t Width = 4;
    std::int32_t Height = 3; // negative: rows stored top-down
    std::uint16_t BitCount = 24;
    std::uint32_t Compression = 0; // 0 plain, 1 RLE8, 2 RLE4, 3 bit fields
    std::vector<QColor> Palette;   // written as the colour table; its size is the colour count
    std::string Pixels;            // the pixel area as stored; empty: made from Colour
    QColor Colour{10, 120, 230};   // the colour of every pixel of a made 24-bit area

    std::string Bytes() const;
};

// Little-endian writes into a byte string, at an offset, for spoiling a made file.
void Put16(std::string &bytes, std::size_t at, std::uint16_t value);
void Put32(std::string &bytes, std::size_t at, std::uint32_t value);

// Offsets of the header fields that hostile files lie in.
namespace BmpAt {
constexpr std::size_t FileSize = 2, PixelOffset = 10, HeaderSize = 14, Width = 18, Height = 22,
                      BitCount = 28, Compression = 30, ImageSize = 34, Colours = 46, Palette = 54;
}

// A picture file that no loading place may take: what is wrong with it, and how it is made.
struct THostilePicture {
    using TKind = THostileFileKind; // never Missing: a picture that is not there is no hostile one
    using enum THostileFileKind;
    std::string What;
    TKind Kind = Bytes;
    std::string Content; // the file's bytes, for Kind Bytes
    std::string Extension = "bmp";

    // Puts the picture at the path, whose extension the caller took from Extension.
    void MakeAt(const std::filesystem::path &file) const;
};

// Every hostile picture the game is checked against: cut files, lying headers, broken palettes
// and compressed runs, and names that are no readable file.
std::vector<THostilePicture> HostilePictures();

// A picture of the size in one colour (200, 100, 50), encoded by the toolkit in the format.
std::string EncodedBytes(const char *format, int width, int height);
// The start of a PNG whose header chunk claims the size, with a true checksum; nothing follows.
std::string PngHeader(std::uint32_t width, std::uint32_t height);
