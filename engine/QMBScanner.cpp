// The tag scanner: takes script text apart from its front. Every operation consumes a string_view,
// so removing a part costs nothing and the caller's storage is never copied or shifted.

#include "QMBKernel.h"

#include <cstring>

namespace {

bool IsBlank(unsigned char byte) { return byte <= 0x20; }
bool IsLead(unsigned char byte) { return byte >= 0xA1 && byte <= 0xFE; }
char Lower(char byte) { return (byte >= 'A' && byte <= 'Z') ? char(byte + ('a' - 'A')) : byte; }

void StripBlanks(std::string_view &text) {
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
}

void StripBlanks(std::string &text) {
    size_t end = text.size();
    while (end > 0 && IsBlank(text[end - 1]))
        --end;
    size_t begin = 0;
    while (begin < end && IsBlank(text[begin]))
        ++begin;
    if (begin > 0 || end < text.size())
        text = text.substr(begin, end - begin);
}

// Length of the part at the front of the text: a tag through its first '>' (or to the end), or a
// text run up to the next '<'. A two-byte character's second byte never ends a part.
size_t PartLength(std::string_view text) {
    const auto *bytes = reinterpret_cast<const unsigned char *>(text.data());
    const size_t size = text.size();
    size_t at = 0;
    if (bytes[0] == '<') {
        at = 1;
        while (at < size) {
            if (IsLead(bytes[at])) {
                at += 2;
            } else if (bytes[at++] == '>') {
                break;
            }
        }
    } else {
        while (at < size) {
            if (IsLead(bytes[at]))
                at += 2;
            else if (bytes[at] == '<')
                break;
            else
                ++at;
        }
    }
    return at < size ? at : size;
}

// Copies the part, lowering ASCII capitals but never the second byte of a two-byte character.
void CopyLowered(std::string_view source, std::string &part) {
    part.resize(source.size());
    const auto *bytes = reinterpret_cast<const unsigned char *>(source.data());
    char *out = part.data();
    const size_t size = source.size();
    for (size_t at = 0; at < size;) {
        if (IsLead(bytes[at])) {
            out[at] = char(bytes[at]);
            if (at + 1 < size)
                out[at + 1] = char(bytes[at + 1]);
            at += 2;
        } else {
            out[at] = Lower(char(bytes[at]));
            ++at;
        }
    }
}

} // namespace

void TQMBEngine::NextParts(std::string_view &text, std::string &part) {
    StripBlanks(text);
    if (text.empty()) {
        part.clear();
        return;
    }
    const size_t length = PartLength(text);
    CopyLowered(text.substr(0, length), part);
    text.remove_prefix(length);
    StripBlanks(part);
}

int TQMBEngine::TagArgc(std::string_view text, char separator) {
    if (text.empty())
        return 0;
    int count = 1;
    char before = separator; // the byte before the first counts as a separator
    for (char byte : text) {
        if (byte == separator && before != separator)
            ++count;
        before = byte;
    }
    return count;
}

std::string TQMBEngine::TagParts(std::string_view &text, char separator) {
    if (!text.empty() && text.back() == '>')
        text.remove_suffix(1);
    if (!text.empty() && text.front() == '<')
        text.remove_prefix(1);
    while (!text.empty() && text.front() == separator)
        text.remove_prefix(1);

    size_t length = 0;
    while (length < text.size() && text[length] != separator)
        length += IsLead(text[length]) ? 2 : 1;
    length = std::min(length, text.size());

    std::string field(text.substr(0, length));
    text.remove_prefix(length);
    if (!text.empty() && text.front() == separator)
        text.remove_prefix(1);
    return field;
}

void TQMBEngine::TagSkip(std::string_view &text, const std::string &name) {
    std::string part;
    while (!text.empty()) {
        NextParts(text, part);
        std::string_view fields = part;
        if (TagParts(fields, ' ') == name)
            return;
    }
}

std::string TQMBEngine::TagAreaGet(std::string_view &text, const std::string &name) {
    std::string_view nameFields = name;
    const std::string closingMark = "/" + TagParts(nameFields, ' ');
    int depth = 0;
    std::string area;
    std::string part;
    while (!text.empty()) {
        NextParts(text, part);
        if (!part.empty() && part.front() == '<' && part.find(closingMark) != std::string::npos) {
            if (depth == 0)
                break;
            --depth;
        } else if (part.find(name) != std::string::npos) {
            ++depth;
        }
        area += part;
    }
    return area;
}

void TQMBEngine::TagAreaSkip(std::string_view &text, const std::string &name) {
    TagAreaGet(text, name);
}
