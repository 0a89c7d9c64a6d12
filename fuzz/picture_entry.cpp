/*
 * Writes the fuzz input to a temporary picture file and loads it, reporting a load that succeeds
 * with a null picture. The first byte picks the extension and the rest becomes the file; one
 * folder serves the whole process.
 */
#include "entries.h"

#include "bitmap.h"

#include <unistd.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>

std::string FuzzPicture(std::string_view input) {
    // The formats a scenario may name; the first byte picks one, the rest is the file.
    static constexpr std::array<const char *, 10> extensions = {
        "bmp", "png", "jpg", "gif", "ppm", "pgm", "pbm", "xpm", "xbm", "ico"};
    if (input.empty()) return {};
    // As every program does at start-up.
    static const bool limited = (SetBitmapAllocationLimit(), true);
    (void)limited;
    // A first byte of 12 gives 12 % 10 = 2, so "jpg".
    const char *extension = extensions[static_cast<unsigned char>(input[0]) % extensions.size()];
    input.remove_prefix(1);

    static const std::filesystem::path folder = [] {
        std::string pattern = std::filesystem::temp_directory_path() / "fuzz-picture-XXXXXX";
        if (!::mkdtemp(pattern.data())) std::abort();
        return std::filesystem::path(pattern);
    }();
    const std::filesystem::path file = folder / (std::string("picture.") + extension);
    {
        // The stream closes at the end of this block, so the bytes are flushed before LoadBitmap
        // opens the file.
        std::ofstream stream(file, std::ios::binary | std::ios::trunc);
        stream.write(input.data(), std::streamsize(input.size()));
    }
    QImage bitmap;
    if (LoadBitmap(file.string(), bitmap) && bitmap.isNull())
        return "LoadBitmap succeeded with a null picture";
    std::filesystem::remove(file);
    return {};
}
