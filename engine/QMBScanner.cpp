// The tag scanner: takes script text apart from its front. Every operation consumes a string_view,
// so removing a part costs nothing and the caller's storage is never copied or shifted.

#include "QMBKernel.h"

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
// whether a second byte is an ASCII capital, which the copy must then leave as it is. Whole runs
// of two-byte characters or of plain ASCII are passed eight bytes at a time.
size_t PartLength(std::string_view text, bool &capitalSecondByte) {
    const auto *bytes = reinterpret_cast<const unsigned char *>(text.data());
    const size_t size = text.size();
    const unsigned char stop = bytes[0] == '<' ? '>' : '<';
    const size_t stopAfter = bytes[0] == '<' ? 1 : 0; // a tag keeps its '>', a run leaves the '<'
    size_t at = stopAfter;
    capitalSecondByte = false;
    while (at < size) {
        if (at + 8 <= size) {
            std::uint64_t eight;
            std::memcpy(&eight, bytes + at, 8);
            if (FourCharacters(eight) || PlainAscii(eight, stop)) {
                at += 8;
                continue;
            }
        }
        const unsigned char byte = bytes[at];
        if (IsLead(byte)) {
            if (at + 1 < size && bytes[at + 1] >= 'A' && bytes[at + 1] <= 'Z')
                capitalSecondByte = true;
            at += 2;
        } else if (byte == stop) {
            at += stopAfter;
            break;
        } else {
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
    const size_t length = PartLength(text, part.CapitalSecondByte);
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

std::string TQMBEngine::TagParts(std::string_view &text, char separator) {
    if (!text.empty() && text.back() == '>') text.remove_suffix(1);
    if (!text.empty() && text.front() == '<') text.remove_prefix(1);
    while (!text.empty() && text.front() == separator)
        text.remove_prefix(1);

    size_t length = 0;
    while (length < text.size() && text[length] != separator)
        length += IsLead(text[length]) ? 2 : 1;
    length = std::min(length, text.size());

    std::string field(text.substr(0, length));
    text.remove_prefix(length);
    if (!text.empty() && text.front() == separator) text.remove_prefix(1);
    return field;
}

void TQMBEngine::TagSkip(std::string_view &text, const std::string &name) {
    std::string part;
    while (!text.empty()) {
        NextParts(text, part);
        std::string_view fields = part;
        if (TagParts(fields, ' ') == name) return;
    }
}

namespace {

// Takes parts off the text up to the area's matching closing tag. A kept area gathers the parts;
// a skipped one only looks at each part and lets it go, so skipping copies nothing lasting.
std::string CutArea(std::string_view &text, const std::string &name, bool keep) {
    std::string_view nameFields = name;
    const std::string closingMark = "/" + TQMBEngine::TagParts(nameFields, ' ');
    int depth = 0;
    std::string area;
    while (!text.empty()) {
        // Each part is lowered straight onto the end of the area and looked at there.
        const TQMBEngine::TRawPart raw = TQMBEngine::TakePart(text);
        const size_t start = area.size();
        TQMBEngine::AppendLowered(raw, area);
        const std::string_view part(area.data() + start, area.size() - start);
        if (raw.IsTag() && part.find(closingMark) != std::string_view::npos) {
            if (depth == 0) {
                area.resize(start);
                break;
            }
            --depth;
        } else if (part.find(name) != std::string_view::npos) {
            ++depth;
        }
        if (!keep) area.clear();
    }
    return area;
}

} // namespace

std::string TQMBEngine::TagAreaGet(std::string_view &text, const std::string &name) {
    return CutArea(text, name, true);
}

void TQMBEngine::TagAreaSkip(std::string_view &text, const std::string &name) {
    CutArea(text, name, false);
}
