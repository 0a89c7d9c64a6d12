#include "bitmap.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>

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

} // namespace

bool LoadBitmap(const std::string &file, QImage &bitmap) {
    const QByteArray format = FormatOf(file);
    if (format.isEmpty() || !QImageReader::supportedImageFormats().contains(format)) return false;

    // Read as bytes by the name's own bytes: script names are EUC-JP, not the locale's encoding.
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error)) return false;
    const auto size = std::filesystem::file_size(file, error);
    if (error || size == 0 || size > std::uintmax_t(MaxBitmapFileBytes)) return false;
    std::ifstream stream(file, std::ios::binary);
    QByteArray bytes(qsizetype(size), Qt::Uninitialized);
    if (!stream.read(bytes.data(), bytes.size())) return false;

    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader::setAllocationLimit(BitmapAllocationLimitMiB);
    QImageReader reader(&buffer, format);
    reader.setDecideFormatFromContent(false);
    QImage loaded;
    if (!reader.read(&loaded) || loaded.isNull()) return false;
    bitmap = loaded;
    return true;
}
