// The tag scanner: takes script text apart from its front. Every operation consumes a string_view,
// so removing a part costs nothing and the caller's storage is never copied or shifted.

#include "QMBKernel.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

bool IsBlank(unsigned char byte) {
    return byte <= 0x20;
}
bool IsLead(unsigned char byte) {
    return byte >= 0xA1 && byte <= 0xFE;
}
char Lower(char byte) {
    return (byte >= 'A' && byte <= 'Z') ? char(byte + ('a' - 'A')) : byte;
}

void StripBlanks(std::string_view &text) {
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
}

constexpr std::uint64_t Ones = 0x0101010101010101ull;
constexpr std::uint64_t HighBits = 0x8080808080808080ull;

// True when all eight bytes lie in 0xA1..0xFE: from a character's start, four whole characters.
bool FourCharacters(std::uint64_t bytes) {
    const std::uint64_t low = bytes & ~HighBits;
    return (bytes & HighBits) == HighBits &&
           ((low + (0x80 - 0x21) * Ones) & HighBits) == HighBits && ((low + Ones) & HighBits) == 0;
}

// True when the eight bytes are ASCII and none is the byte that ends the part.
bool PlainAscii(std::uint64_t bytes, unsigned char stop) {
    const std::uint64_t marked = bytes ^ (stop * Ones); // a zero byte where the stop stands
    return (bytes & HighBits) == 0 && ((marked - Ones) & ~marked & HighBits) == 0;
}

// Length of the part at the front of the text: a tag through its first '>' (or to the end), or a
// text run up to the next '<'. A two-byte character's second byte never ends a part. Also tells
// whether a second byte is an ASCII capital, which the copy must then leave as it is, and whether
// any byte is ASCII at all. Whole runs of two-byte characters or of plain ASCII are passed eight
// bytes at a time.
size_t PartLength(std::string_view text, bool &capitalSecondByte, bool &ascii) {
    const auto *bytes = reinterpret_cast<const unsigned char *>(text.data());
    const size_t size = text.size();
    const unsigned char stop = bytes[0] == '<' ? '>' : '<';
    const size_t stopAfter = bytes[0] == '<' ? 1 : 0; // a tag keeps its '>', a run leaves the '<'
    size_t at = stopAfter;
    capitalSecondByte = false;
    ascii = bytes[0] < 0x80;
    while (at < size) {
        if (at + 8 <= size) {
            std::uint64_t eight;
            std::memcpy(&eight, bytes + at, 8);
            if (FourCharacters(eight)) {
                at += 8;
                continue;
            }
            if (PlainAscii(eight, stop)) {
                ascii = true;
                at += 8;
                continue;
            }
        }
        const unsigned char byte = bytes[at];
        if (IsLead(byte)) {
            if (at + 1 < size && bytes[at + 1] < 0x80) {
                ascii = true;
                if (bytes[at + 1] >= 'A' && bytes[at + 1] <= 'Z') capitalSecondByte = true;
            }
            at += 2;
        } else if (byte == stop) {
            at += stopAfter;
            break;
        } else {
            ascii = ascii || byte < 0x80;
            ++at;
        }
    }
    return std::min(at, size);
}

// Lowers the ASCII capitals among eight bytes at once: a byte gets 0x20 added when it lies in
// 'A'..'Z'; bytes of 0x80 and above never match.
std::uint64_t LowerEight(std::uint64_t bytes) {
    const std::uint64_t low = bytes & ~HighBits;
    const std::uint64_t atLeastA = low + (0x80 - 'A') * Ones;
    const std::uint64_t aboveZ = low + (0x80 - 'Z' - 1) * Ones;
    const std::uint64_t capitals = atLeastA & ~aboveZ & ~bytes & HighBits;
    return bytes | (capitals >> 2);
}

} // namespace

TQMBEngine::TRawPart TQMBEngine::TakePart(std::string_view &text) {
    StripBlanks(text);
    TRawPart part;
    if (text.empty()) return part;
    bool ascii = true;
    const size_t length = PartLength(text, part.CapitalSecondByte, ascii);
    part.NoAscii = !ascii;
    part.Bytes = text.substr(0, length);
    text.remove_prefix(length);
    // Lowering leaves blanks as they are, so the part can be stripped before it is copied; what
    // is stripped from its front is single bytes, so its characters stay where they were.
    StripBlanks(part.Bytes);
    return part;
}

std::string TQMBEngine::Lowered(const TRawPart &part) {
    std::string out;
    AppendLowered(part, out);
    return out;
}

// Appends the part, lowering ASCII capitals. Valid second bytes are never capitals, so eight bytes
// at a time serve unless the scan saw one; then characters are walked one by one.
void TQMBEngine::AppendLowered(const TRawPart &part, std::string &out) {
    const size_t start = out.size();
    out.append(part.Bytes);
    char *bytes = out.data() + start;
    const size_t size = part.Bytes.size();
    if (!part.CapitalSecondByte) {
        size_t at = 0;
        for (; at + 8 <= size; at += 8) {
            std::uint64_t eight;
            std::memcpy(&eight, bytes + at, 8);
            eight = LowerEight(eight);
            std::memcpy(bytes + at, &eight, 8);
        }
        for (; at < size; ++at)
            bytes[at] = Lower(bytes[at]);
        return;
    }
    for (size_t at = 0; at < size;) {
        if (IsLead(bytes[at])) {
            at += 2;
        } else {
            bytes[at] = Lower(bytes[at]);
            ++at;
        }
    }
}

void TQMBEngine::NextParts(std::string_view &text, std::string &part) {
    part.clear();
    AppendLowered(TakePart(text), part);
}

int TQMBEngine::TagArgc(std::string_view text, char separator) {
    if (text.empty()) return 0;
    int count = 1;
    char before = separator; // the byte before the first counts as a separator
    for (char byte : text) {
        if (byte == separator && before != separator) ++count;
        before = byte;
    }
    return count;
}

std::string_view TQMBEngine::TagField(std::string_view &text, char separator) {
    if (!text.empty() && text.back() == '>') text.remove_suffix(1);
    if (!text.empty() && text.front() == '<') text.remove_prefix(1);
    while (!text.empty() && text.front() == separator)
        text.remove_prefix(1);

    size_t length = 0;
    while (length < text.size() && text[length] != separator)
        length += IsLead(text[length]) ? 2 : 1;
    length = std::min(length, text.size());

    const std::string_view field = text.substr(0, length);
    text.remove_prefix(length);
    if (!text.empty() && text.front() == separator) text.remove_prefix(1);
    return field;
}

std::string TQMBEngine::TagParts(std::string_view &text, char separator) {
    return std::string(TagField(text, separator));
}

void TQMBEngine::TagSkip(std::string_view &text, std::string_view name) {
    std::string part;
    while (!text.empty()) {
        NextParts(text, part);
        std::string_view fields = part;
        if (TagField(fields, ' ') == name) return;
    }
}

namespace {

bool IsSmall(unsigned char byte) {
    return byte >= 'a' && byte <= 'z';
}

bool HoldsZero(std::uint64_t bytes) {
    return ((bytes - Ones) & ~bytes & HighBits) != 0;
}

// Whether the needle stands at the bytes once they are lowered: a small letter of the needle
// matches its capital too, every other byte only itself.
bool SameLowered(const char *bytes, std::string_view needle) {
    for (size_t at = 0; at < needle.size(); ++at) {
        const auto want = static_cast<unsigned char>(needle[at]);
        const auto byte = static_cast<unsigned char>(bytes[at]);
        if ((IsSmall(want) ? byte | 0x20 : byte) != want) return false;
    }
    return true;
}

// Whether the part, lowered as it would be copied, holds the needle. Without a capital second
// byte lowering turns every capital into its small letter, so the bytes where they stand are
// compared ignoring case, and nothing is copied; otherwise (or when the needle has a capital,
// which only a second byte could match) the part is lowered into the scratch.
struct TNeedle {
    std::string_view Bytes;
    bool Capital = false; // one of its bytes is an ASCII capital
    bool Ascii = false;   // one of its bytes is ASCII
    explicit TNeedle(std::string_view bytes) : Bytes(bytes) {
        for (const char byte : bytes) {
            Capital = Capital || (byte >= 'A' && byte <= 'Z');
            Ascii = Ascii || static_cast<unsigned char>(byte) < 0x80;
        }
    }
};

bool HoldsLowered(const TQMBEngine::TRawPart &part, const TNeedle &wanted, std::string &scratch) {
    const std::string_view needle = wanted.Bytes;
    if (part.CapitalSecondByte || wanted.Capital) {
        scratch.clear();
        TQMBEngine::AppendLowered(part, scratch);
        return scratch.find(needle) != std::string::npos;
    }
    if (needle.empty()) return true;
    if (part.NoAscii && wanted.Ascii) return false;
    const std::string_view bytes = part.Bytes;
    if (bytes.size() < needle.size()) return false;
    const auto first = static_cast<unsigned char>(needle.front());
    const unsigned char fold = IsSmall(first) ? 0x20 : 0;
    const size_t last = bytes.size() - needle.size();
    for (size_t at = 0; at <= last;) {
        // Eight bytes without the needle's first byte (in either case) are passed at once.
        if (at + 8 <= bytes.size()) {
            std::uint64_t eight;
            std::memcpy(&eight, bytes.data() + at, 8);
            if (!HoldsZero((eight | fold * Ones) ^ first * Ones)) {
                at += 8;
                continue;
            }
        }
        const size_t blockEnd = std::min(at + 8, last + 1);
        for (; at < blockEnd; ++at)
            if ((static_cast<unsigned char>(bytes[at]) | fold) == first &&
                SameLowered(bytes.data() + at, needle))
                return true;
    }
    return false;
}

// Whether stripping the part's end cut a two-byte character in two: its last byte is a lead
// byte whose second byte was a blank. Joined to the next part, that lead byte would take the
// next part's first byte, so the joined parts would scan differently from the text.
bool StripCutCharacter(const TQMBEngine::TRawPart &part, std::string_view after) {
    const std::string_view bytes = part.Bytes;
    if (bytes.empty() || bytes.data() + bytes.size() == after.data() || !IsLead(bytes.back()))
        return false;
    size_t at = 0;
    while (at < bytes.size())
        at += IsLead(bytes[at]) ? 2 : 1;
    return at > bytes.size();
}

struct TCut {
    std::string_view Bytes; // where the area's parts stand in the text
    bool InPlace = true;    // scanning them there gives the parts of the joined area
};

// Takes parts off the text up to the area's matching closing tag. With `joined` each part is
// lowered straight onto its end and looked at there, as the area is handed on; without, the
// parts are looked at where they stand and nothing is copied.
TCut CutArea(std::string_view &text, std::string_view name, std::string *joined) {
    std::string_view nameFields = name;
    std::string closingMark = "/";
    closingMark += TQMBEngine::TagField(nameFields, ' ');
    const TNeedle closingNeedle(closingMark), nameNeedle(name);
    int depth = 0;
    TCut cut;
    cut.Bytes = text;
    std::string scratch;
    while (!text.empty()) {
        const TQMBEngine::TRawPart raw = TQMBEngine::TakePart(text);
        bool closing = false, naming = false;
        size_t start = 0;
        if (joined) {
            start = joined->size();
            TQMBEngine::AppendLowered(raw, *joined);
            const std::string_view part(joined->data() + start, joined->size() - start);
            closing = raw.IsTag() && part.find(closingMark) != std::string_view::npos;
            naming = !closing && part.find(name) != std::string_view::npos;
        } else {
            closing = raw.IsTag() && HoldsLowered(raw, closingNeedle, scratch);
            naming = !closing && HoldsLowered(raw, nameNeedle, scratch);
        }
        if (closing) {
            if (depth == 0) {
                if (joined) joined->resize(start);
                cut.Bytes = cut.Bytes.substr(0, size_t(raw.Bytes.data() - cut.Bytes.data()));
                break;
            }
            --depth;
        } else if (naming) {
            ++depth;
        }
        if (cut.InPlace && StripCutCharacter(raw, text)) cut.InPlace = false;
    }
    return cut;
}

} // namespace

std::string TQMBEngine::Joined(std::string_view text) {
    std::string joined;
    while (!text.empty())
        AppendLowered(TakePart(text), joined);
    return joined;
}

std::string TQMBEngine::TagAreaGet(std::string_view &text, std::string_view name) {
    std::string area;
    CutArea(text, name, &area);
    return area;
}

void TQMBEngine::TagAreaSkip(std::string_view &text, std::string_view name) {
    CutArea(text, name, nullptr);
}

TQMBEngine::TArea TQMBEngine::TagAreaToRun(std::string_view &text, std::string_view name,
                                           std::string &spare) {
    const TCut cut = CutArea(text, name, nullptr);
    if (cut.InPlace) return {cut.Bytes, true};
    spare = Joined(cut.Bytes);
    return {spare, false};
}
