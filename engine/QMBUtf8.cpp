/*
 * Converts UTF-8 scripts to EUC-JP through the game's EUC-to-Unicode table turned round. Codes
 * builds a sorted copy of the table's shown rows once, TakeCharacter decodes one character at a
 * time, and Convert looks each non-ASCII character up by binary search, recording a refusal with
 * line and column for anything missing. IsUtf8Script decides which reading a file gets by
 * combining the folder's UTF-8 test, an EUC-JP shape check and a trial conversion.
 */
#include "QMBUtf8.h"

#include "QMBFolder.h"
#include "euc2uni_table.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>

namespace {

// The rows of JIS X 0208 in EUC-JP: symbols, kana, Greek, Cyrillic and box lines, then kanji.
bool ShownRow(unsigned lead) {
    return (lead >= 0xA1 && lead <= 0xA8) || (lead >= 0xB0 && lead <= 0xF4);
}

struct TCharacterCode {
    char32_t Character;
    std::uint16_t Code;
};

// The table turned round, sorted by character: built once, looked up by halving.
const std::vector<TCharacterCode> &Codes() {
    // A function-local static, so the table is built on the first call and reused by every later
    // one.
    static const std::vector<TCharacterCode> codes = [] {
        std::vector<TCharacterCode> built;
        built.reserve(EucUnicodeTable.size());
        for (const TEucUnicodePair &cell : EucUnicodeTable)
            if (ShownRow(unsigned(cell.Code) >> 8))
                built.push_back({char32_t(cell.Unicode), std::uint16_t(cell.Code)});
        std::sort(built.begin(), built.end(),
                  [](const auto &left, const auto &right) { return left.Character < right.Character; });
        return built;
    }();
    return codes;
}

// One UTF-8 character from the front of the text; false when the bytes are not UTF-8.
bool TakeCharacter(std::string_view &text, char32_t &character) {
    const auto first = static_cast<unsigned char>(text[0]);
    // The caller must pass non-empty text, as text[0] is read unchecked. The lead byte fixes the
    // length: 0xE3 >> 4 is 14, so three bytes; a stray continuation byte (0x80 to 0xBF), or 0xF8
    // and above, gives 0 and is refused.
    const size_t length = first < 0x80         ? 1
                          : (first >> 5) == 6  ? 2
                          : (first >> 4) == 14 ? 3
                          : (first >> 3) == 30 ? 4
                                               : 0;
    if (length == 0 || text.size() < length) return false;
    // The mask keeps the lead's payload bits: five for two bytes (0x7F >> 2 is 0x1F), four for
    // three, three for four.
    character = length == 1 ? first : first & (0x7F >> length);
    for (size_t at = 1; at < length; ++at) {
        const auto next = static_cast<unsigned char>(text[at]);
        if ((next & 0xC0) != 0x80) return false;
        character = (character << 6) | (next & 0x3F);
    }
    static constexpr char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    // Overlong forms are refused, e.g. C0 80 decodes to 0, below 0x80, as are surrogates and
    // values past 0x10FFFF; the view moves only on success.
    if (character < least[length] || character > 0x10FFFF ||
        (character >= 0xD800 && character <= 0xDFFF))
        return false;
    text.remove_prefix(length);
    return true;
}

std::string Utf8(char32_t character) {
    std::string out;
    if (character < 0x80) {
        out += char(character);
    } else if (character < 0x800) {
        out += char(0xC0 | (character >> 6));
        out += char(0x80 | (character & 0x3F));
    } else if (character < 0x10000) {
        out += char(0xE0 | (character >> 12));
        out += char(0x80 | ((character >> 6) & 0x3F));
        out += char(0x80 | (character & 0x3F));
    } else {
        out += char(0xF0 | (character >> 18));
        out += char(0x80 | ((character >> 12) & 0x3F));
        out += char(0x80 | ((character >> 6) & 0x3F));
        out += char(0x80 | (character & 0x3F));
    }
    return out;
}

// ASCII, and two-byte characters as the views read them.
bool ValidEucJp(std::string_view raw) {
    for (size_t at = 0; at < raw.size(); ++at) {
        const auto byte = static_cast<unsigned char>(raw[at]);
        if (byte < 0x80) continue;
        // 0x8F, the three-byte lead, fails here, as does a lead byte left without a second byte at
        // the end.
        if ((byte < 0xA1 && byte != 0x8E) || at + 1 >= raw.size()) return false;
        const auto trail = static_cast<unsigned char>(raw[++at]);
        if (trail < 0xA1 || trail > 0xFE) return false;
    }
    return true;
}

} // namespace

bool TUtf8Script::IsUtf8Script(std::string_view raw) {
    if (!TScenarioFolder::LooksUtf8(raw)) return false;
    // Bytes that can't be EUC-JP settle the question as UTF-8 without converting.
    if (!ValidEucJp(raw)) return true;
    std::vector<TRefusal> refusals;
    Convert(raw, refusals);
    return refusals.empty();
}

std::string TUtf8Script::Convert(std::string_view text, std::vector<TRefusal> &refusals) {
    std::string out;
    out.reserve(text.size());
    // Dropped before counting, so column 1 is the first character after the mark.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3); // a byte-order mark says nothing
    const std::vector<TCharacterCode> &codes = Codes();
    int line = 1, column = 1;
    while (!text.empty()) {
        char32_t character = 0;
        if (!TakeCharacter(text, character)) {
            const std::string message = "the bytes are not UTF-8; write the sources in UTF-8";
            refusals.push_back({line, column, message, message});
            // Conversion stops at the first bad bytes and hands back what came before them.
            return out;
        }
        if (character < 0x80) {
            out += char(character);
        } else {
            const auto code = std::lower_bound(
                codes.begin(), codes.end(), character,
                [](const TCharacterCode &cell, char32_t wanted) { return cell.Character < wanted; });
            if (code != codes.end() && code->Character == character) {
                out += char(code->Code >> 8);
                out += char(code->Code & 0xFF);
            } else {
                const std::string why =
                    " is not a JIS X 0208 character; the game shows only ASCII and those (no "
                    "half-width katakana, no supplementary kanji, no emoji)";
                char code[16];
                std::snprintf(code, sizeof code, "U+%04X", unsigned(character));
                refusals.push_back({line, column, "'" + Utf8(character) + "'" + why, code + why});
                out += "\xA2\xAE"; // 〓, the mark JIS keeps for a character it lacks
            }
        }
        if (character == '\n') {
            ++line;
            column = 1;
        } else {
            // Columns count characters, not bytes: a three-byte kanji advances the column by one.
            ++column;
        }
    }
    return out;
}
