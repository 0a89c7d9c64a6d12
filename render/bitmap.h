#pragma once

#include <QImage>

#include <string>

// Loads a picture file named by a script, by its bare name in the working directory; the file's
// extension chooses the format, as the scenario format has it. False, with the bitmap left as it
// was, when the file is missing, is not a regular file, has an extension that names no format,
// or does not decode as that format. Decoding is bounded by Qt's image allocation limit, so a
// header that claims a huge picture fails instead of taking the machine's memory.
bool LoadBitmap(const std::string &file, QImage &bitmap);

// The largest picture file read, and the most memory one decoded picture may take (MiB).
constexpr qint64 MaxBitmapFileBytes = 64 << 20;
constexpr int BitmapAllocationLimitMiB = 128;
