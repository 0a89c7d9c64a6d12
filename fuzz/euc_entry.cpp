#include "entries.h"

#include "euc2uni.h"

#include <iconv.h>

#include <cstdio>
#include <cstdlib>

namespace {

// The three cells the game maps to the plain character the scenarios mean (see
// tools/make_euc2uni.py); iconv gives the full-width or bar form there.
bool KeptDifference(std::int32_t code, char16_t expected, char16_t value) {
    return (code == 0xA1B1 && expected == 0xFFE3 && value == 0x203E) ||
           (code == 0xA1BD && expected == 0x2015 && value == 0x2014) ||
           (code == 0xA1EF && expected == 0xFFE5 && value == 0x00A5);
}

// iconv's reading of one unit: its single UTF-16 character, or 0 when iconv takes the bytes as
// no whole character (invalid, incomplete, or more than one character).
char16_t IconvUnit(iconv_t converter, std::string_view unit) {
    iconv(converter, nullptr, nullptr, nullptr, nullptr);
    char *in = const_cast<char *>(unit.data());
    std::size_t inLeft = unit.size();
    char16_t out[4];
    char *outPtr = reinterpret_cast<char *>(out);
    std::size_t outLeft = sizeof out;
    if (iconv(converter, &in, &inLeft, &outPtr, &outLeft) == std::size_t(-1) || inLeft != 0)
        return 0;
    return outLeft == sizeof out - sizeof(char16_t) ? out[0] : 0;
}

std::string Hex(std::int32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "%04X", unsigned(value));
    return text;
}

} // namespace

std::string FuzzEuc(std::string_view input) {
    // UTF-16 in the machine's order, so one character is one unit as the converter gives it.
    static const iconv_t converter = iconv_open("UTF-16LE", "EUC-JP");
    if (converter == iconv_t(-1)) std::abort();

    // The converter goes on past bytes it can't read, one unit of one or two bytes each, where
    // iconv would stop: the texts are compared unit by unit, as the converter cuts them. Display
    // codes are such units (0xFF is no EUC-JP byte), and so is 0x8F with the byte after it: the
    // converter reads no three-byte JIS X 0212 character, and iconv finds none in two bytes.
    std::u16string expected;
    std::string_view rest = input;
    while (!rest.empty()) {
        const std::size_t length = static_cast<unsigned char>(rest[0]) >= 0x80 ? 2 : 1;
        const std::string_view unit = rest.substr(0, length);
        rest.remove_prefix(unit.size());
        const std::int32_t code =
            unit.size() == 1 && static_cast<unsigned char>(unit[0]) < 0x80
                ? static_cast<unsigned char>(unit[0])
                : static_cast<unsigned char>(unit[0]) << 8 |
                      (unit.size() > 1 ? static_cast<unsigned char>(unit[1]) : 0);
        char16_t value = unit.size() < length ? 0 : IconvUnit(converter, unit);
        if (KeptDifference(code, value, char16_t(TE2Uni::TableLookup(code))))
            value = char16_t(TE2Uni::TableLookup(code));
        if (TE2Uni::TableLookup(code) != value)
            return "code " + Hex(code) + ": the table gives " + Hex(TE2Uni::TableLookup(code)) +
                   ", iconv " + Hex(value);
        expected += value;
    }

    const QString direct = TE2Uni::ConvertDirect(input);
    if (direct.toStdU16String() != expected) return "ConvertDirect differs from iconv";
    // A converter's cache is used twice over, so that the second pass hits what the first stored
    // and the rotation wraps on long texts; every pass must read the same.
    TE2Uni cached;
    for (int pass = 0; pass < 2; ++pass)
        if (cached.Convert(input) != direct)
            return "Convert differs from ConvertDirect in pass " + std::to_string(pass + 1);
    // Code by code, the cache's lookup answers as the table does.
    TE2Uni single;
    rest = input;
    while (!rest.empty()) {
        const std::int32_t code = rest.size() >= 2 ? static_cast<unsigned char>(rest[0]) << 8 |
                                                         static_cast<unsigned char>(rest[1])
                                                   : static_cast<unsigned char>(rest[0]);
        rest.remove_prefix(rest.size() >= 2 ? 2 : 1);
        if (single.CacheLookup(code) != TE2Uni::TableLookup(code))
            return "CacheLookup of " + Hex(code) + " differs from TableLookup";
    }
    return {};
}
