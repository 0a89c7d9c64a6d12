#pragma once

#include <QImage>

#include <string>

// Loads a picture file named by a script, by its bare name in the working directory; the file's
// extension chooses the format, as the scenario format has it. True only for a picture read
// whole: false, with the bitmap left as it was, when the file is missing, is not a regular file
// (a folder, a pipe, a device), is empty or larger than MaxBitmapFileBytes, has an extension that
// names no format, or does not decode as that format in full (a JPEG must end with its end mark).
//
// A BMP file's headers are checked before anything is decoded, so a lying header is refused
// cheaply: a side above MaxBitmapSide or more pixels than MaxBitmapPixels, no pixels at all, bit
// counts and compressions the format does not pair, a colour table or pixel area that lies
// outside the file, a pixel area shorter than its rows (a cut file: the toolkit would decode the
// rows it has and leave the rest), run-length data that leaves the picture or stops before its
// end mark, and colour indexes beyond the table. Other formats are held to the same size limits
// by the size their header gives, and the toolkit's decoding by the allocation limit that
// SetBitmapAllocationLimit sets at start-up.
bool LoadBitmap(const std::string &file, QImage &bitmap);

// Sets the toolkit's image allocation limit to BitmapAllocationLimitMiB for the whole process.
// Each program calls it once at start-up, before it loads a picture.
void SetBitmapAllocationLimit();

// Limits of one picture. The largest screen picture is 640 x 480 and a letter's header is a strip
// of the pad's width, so these leave room for any picture a scenario means while keeping one
// decoded picture (4 bytes a pixel) to 64 MiB; the allocation limit has room for it and one
// converted copy.
constexpr qint64 MaxBitmapFileBytes = 64 << 20;
constexpr qint64 MaxBitmapSide = 8192;
constexpr qint64 MaxBitmapPixels = 4096 * 4096;
constexpr int BitmapAllocationLimitMiB = 128;
