#include "euc.h"

#include <iconv.h>

#include <algorithm>
#include <cstdio>
#include <stdexcept>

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

    // False when the bytes are not valid in the source encoding.
    bool Convert(const std::string &in, std::string &out) {
        if (Cd == iconv_t(-1))
            throw std::runtime_error(std::string("iconv can't convert from ") + From + " to " + To);
        iconv(Cd, nullptr, nullptr, nullptr, nullptr); // back to the initial state
        std::string buffer(in.size() * 4 + 16, '\0');
        char *inPtr = const_cast<char *>(in.data());
        size_t inLeft = in.size();
        char *outPtr = buffer.data();
        size_t outLeft = buffer.size();
        if (iconv(Cd, &inPtr, &inLeft, &outPtr, &outLeft) == size_t(-1)) return false;
        out.assign(buffer.data(), buffer.size() - outLeft);
        return true;
    }

private:
    const char *From;
    const char *To;
    iconv_t Cd;
};

bool FromEuc(const std::string &in, std::string &out) {
    thread_local TIconv converter("EUC-JP", "UTF-8");
    return converter.Convert(in, out);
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
            FromEuc(euc.substr(at, length), converted)) {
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
    thread_local TIconv converter("UTF-8", "EUC-JP");
    if (!converter.Convert(utf8, out))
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
        if (FromEuc(euc.substr(at, code - at), converted))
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
