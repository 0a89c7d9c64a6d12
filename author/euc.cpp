#include "euc.h"

#include <iconv.h>

#include <algorithm>
#include <cstdio>
#include <stdexcept>

namespace {

// Converts with glibc's iconv; false when the bytes are not valid in the source encoding.
bool Iconv(const char *from, const char *to, const std::string &in, std::string &out) {
    iconv_t cd = iconv_open(to, from);
    if (cd == iconv_t(-1))
        throw std::runtime_error(std::string("iconv can't convert from ") + from + " to " + to);
    std::string buffer(in.size() * 4 + 16, '\0');
    char *inPtr = const_cast<char *>(in.data());
    size_t inLeft = in.size();
    char *outPtr = buffer.data();
    size_t outLeft = buffer.size();
    const size_t result = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    iconv_close(cd);
    if (result == size_t(-1)) return false;
    out.assign(buffer.data(), buffer.size() - outLeft);
    return true;
}

const char *CodeName(unsigned char command) {
    static const char *names[] = {"{br}", "{p}",  "{w}",   "{pause}",
                                  "{b}",  "{/b}", "{col}", "{/col}"};
    return command >= 0xF0 && command <= 0xF7 ? names[command - 0xF0] : nullptr;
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
        std::string converted;
        if (at + length <= euc.size() &&
            Iconv("EUC-JP", "UTF-8", euc.substr(at, length), converted)) {
            text += converted;
        } else {
            text += Hex(byte);
            length = 1;
        }
        at += length;
    }
    return text;
}

} // namespace

std::string Euc(const std::string &utf8) {
    std::string out;
    if (!Iconv("UTF-8", "EUC-JP", utf8, out))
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
        std::string converted;
        if (Iconv("EUC-JP", "UTF-8", euc.substr(at, code - at), converted))
            text += converted;
        else
            text += ReadableByCharacter(euc.substr(at, code - at));
        if (code < euc.size()) {
            text += CodeName(euc[code + 1]);
            code += 2;
        }
        at = code;
    }
    return text;
}
