// Build step: writes the program's icon as a C++ header of its 32-bit pixels, so that the game
// draws its icon without reading a PNG at start-up, whose first reading loads every image plugin.
//
//   icon_pixels ICON.png HEADER.h

#include <QImage>

#include <cstdio>
#include <fstream>

int main(int argc, char **argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: icon_pixels ICON.png HEADER.h\n");
        return 2;
    }
    const QImage icon = QImage(QString::fromLocal8Bit(argv[1])).convertToFormat(QImage::Format_ARGB32);
    if (icon.isNull()) {
        std::fprintf(stderr, "icon_pixels: %s can't be read as a picture\n", argv[1]);
        return 1;
    }
    std::ofstream header(argv[2], std::ios::binary);
    header << "// Made by icon_pixels from " << QString::fromLocal8Bit(argv[1]).section('/', -1).toStdString()
           << ": its pixels, 32 bits each as QImage::Format_ARGB32 holds them.\n"
           << "#pragma once\n\n"
           << "constexpr int IconWidth = " << icon.width() << ";\n"
           << "constexpr int IconHeight = " << icon.height() << ";\n"
           << "alignas(4) constexpr unsigned char IconPixels[] = {";
    for (int y = 0; y < icon.height(); ++y) {
        const uchar *row = icon.constScanLine(y);
        for (qsizetype at = 0; at < qsizetype(icon.width()) * 4; ++at)
            header << (at % 16 == 0 ? "\n    " : " ") << int(row[at]) << ",";
    }
    header << "\n};\n";
    header.close();
    if (!header) {
        std::fprintf(stderr, "icon_pixels: %s can't be written\n", argv[2]);
        return 1;
    }
    return 0;
}
