#include "euc.h"

#include <iconv.h>

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <string_view>

namespace {

// One direction of glibc's iconv. Opening a converter costs far more than a short conversion,
// and a transcript converts bad text a character at a time, so each thread keeps its two open.
class TIconv {
public:
    TIconv(const char *from, const char *to) : From(from), To(to), Cd(iconv_open(to, from)) {}
    ~TIconv() {
        if (Cd != iconv_t(-1)) iconv_close(Cd);
    }
    TIconv(const TIconv &) = delete;
    TIconv &operator=(const TIconv &) = delete;

    // Appends the bytes converted; false, with nothing appended, when they are not valid in the
    // source encoding.
    bool Append(std::string_view in, std::string &out) {
        if (Cd == iconv_t(-1))
            throw std::runtime_error(std::string("iconv can't convert from ") + From + " to " + To);
        iconv(Cd, nullptr, nullptr, nullptr, nullptr); // back to the initial state
        const size_t start = out.size();
        out.resize(start + in.size() * 4 + 16);
        char *inPtr = const_cast<char *>(in.data());
        size_t inLeft = in.size();
        char *outPtr = out.data() + start;
        size_t outLeft = out.size() - start;
        const bool converted = iconv(Cd, &inPtr, &inLeft, &outPtr, &outLeft) != size_t(-1);
        out.resize(converted ? out.size() - outLeft : start);
        return converted;
    }

private:
    const char *From;
    const char *To;
    iconv_t Cd;
};

bool AppendFromEuc(std::string_view in, std::string &out) {
    thread_local TIconv converter("EUC-JP", "UTF-8");
    return converter.Append(in, out);
}

const char *CodeName(unsigned char command) {
    static const char *names[] = {"{br}", "{p}",  "{w}",   "{pause}", "{b}",
                                  "{/b}", "{col}", "{/col}", "{line}"};
    return command >= 0xF0 && command <= 0xF8 ? names[command - 0xF0] : nullptr;
}

std::string Hex(unsigned char byte) {
    char text[8];
    std::snprintf(text, sizeof text, "{%02x}", byte);
    return text;
}

std::string ReadableByCharacter(const std::string &euc) {
    std::string text;
    size_t at = 0;
    while (at < euc.size()) {
        const auto byte = static_cast<unsigned char>(euc[at]);
        size_t length = byte >= 0x80 ? 2 : 1;
        if (at + length > euc.size() ||
            !AppendFromEuc(std::string_view(euc).substr(at, length), text)) {
            text += Hex(byte);
            length = 1;
        }
        at += length;
    }
    return text;
}

} // namespace

std::optional<char16_t> IconvEucCharacter(std::string_view bytes) {
    thread_local TIconv converter("EUC-JP", "UTF-16LE");
    std::string unit;
    if (!converter.Append(bytes, unit) || unit.size() != 2) return std::nullopt;
    return char16_t(static_cast<unsigned char>(unit[0]) | static_cast<unsigned char>(unit[1]) << 8);
}

const std::map<int, int> KeptTableDifferences = {
    {0xA1B1, 0x203E}, {0xA1BD, 0x2014}, {0xA1EF, 0x00A5}};

std::string Euc(const std::string &utf8) {
    std::string out;
    thread_local TIconv converter("UTF-8", "EUC-JP");
    if (!converter.Append(utf8, out))
        throw std::runtime_error("not convertible to EUC-JP: " + utf8);
    return out;
}

std::string Readable(const std::string &euc) {
    // Whole runs between display codes convert in one go; a run that doesn't convert is taken
    // a character at a time, so one bad byte shows as itself.
    std::string text;
    size_t at = 0;
    while (at < euc.size()) {
        size_t code = at;
        while (code < euc.size() && !(static_cast<unsigned char>(euc[code]) == 0xFF &&
                                      code + 1 < euc.size() && CodeName(euc[code + 1])))
            code += static_cast<unsigned char>(euc[code]) >= 0x80 ? 2 : 1;
        code = std::min(code, euc.size());
        if (!AppendFromEuc(std::string_view(euc).substr(at, code - at), text))
            text += ReadableByCharacter(euc.substr(at, code - at));
        if (code < euc.size()) {
            text += CodeName(euc[code + 1]);
            code += 2;
        }
        at = code;
    }
    return text;
}
