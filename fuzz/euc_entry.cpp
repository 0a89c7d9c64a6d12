#include "entries.h"

#include "euc.h"
#include "euc2uni.h"

#include <cstdio>

namespace {

std::string Hex(std::int32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "%04X", unsigned(value));
    return text;
}

} // namespace

std::string FuzzEuc(std::string_view input) {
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
        char16_t value = unit.size() < length ? 0 : IconvEucCharacter(unit).value_or(0);
        const auto kept = KeptTableDifferences.find(code);
        if (kept != KeptTableDifferences.end() && kept->second == TE2Uni::TableLookup(code))
            value = char16_t(kept->second);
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
