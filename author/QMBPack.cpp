#include "QMBPack.h"

#include "QMBFolder.h"
#include "euc2uni.h"
#include "savefile.h"

#include <algorithm>

namespace {

// The rows of JIS X 0208 in EUC-JP: symbols, kana, Greek, Cyrillic and box lines, then kanji.
bool ShownRow(unsigned lead) {
    return (lead >= 0xA1 && lead <= 0xA8) || (lead >= 0xB0 && lead <= 0xF4);
}

bool IsScript(const std::string &name) {
    return name.size() > 4 && name.compare(name.size() - 4, 4, ".mle") == 0;
}

// Pictures and music go into the scenario as they are.
bool IsCopied(const std::string &name) {
    std::string lower = name;
    for (char &byte : lower)
        if (byte >= 'A' && byte <= 'Z') byte = char(byte + 32);
    for (const char *extension : {".bmp", ".png", ".jpg", ".jpeg", ".mid", ".midi"}) {
        const std::string ending = extension;
        if (lower.size() > ending.size() &&
            lower.compare(lower.size() - ending.size(), ending.size(), ending) == 0)
            return true;
    }
    return false;
}

// One UTF-8 character from the front of the text; false when the bytes are not UTF-8.
bool TakeCharacter(std::string_view &text, char32_t &character) {
    const auto first = static_cast<unsigned char>(text[0]);
    size_t length = first < 0x80         ? 1
                    : (first >> 5) == 6  ? 2
                    : (first >> 4) == 14 ? 3
                    : (first >> 3) == 30 ? 4
                                         : 0;
    if (length == 0 || text.size() < length) return false;
    character = length == 1 ? first : first & (0x7F >> length);
    for (size_t at = 1; at < length; ++at) {
        const auto next = static_cast<unsigned char>(text[at]);
        if ((next & 0xC0) != 0x80) return false;
        character = (character << 6) | (next & 0x3F);
    }
    static constexpr char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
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

} // namespace

TQMBPack::TQMBPack(std::filesystem::path source, std::filesystem::path target)
    : Source(std::move(source)), Target(std::move(target)) {
    // The characters as the game's own table shows them, so that a script says what the player
    // will read.
    for (const TEucUnicodePair &cell : EucUnicodeTable) {
        const unsigned lead = unsigned(cell.Code) >> 8;
        if (!ShownRow(lead)) continue;
        std::string bytes;
        bytes += char(lead);
        bytes += char(cell.Code & 0xFF);
        Codes.emplace(char32_t(cell.Unicode), bytes);
    }
}

void TQMBPack::Refuse(const std::string &name, int line, int column, const std::string &message) {
    Errors.push_back(name + ":" + std::to_string(line) + ":" + std::to_string(column) +
                     ": error: " + message);
}

std::string TQMBPack::Convert(const std::string &name, const std::string &utf8) {
    std::string out;
    std::string_view text = utf8;
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3); // a byte-order mark says nothing
    int line = 1, column = 1;
    while (!text.empty()) {
        char32_t character = 0;
        if (!TakeCharacter(text, character)) {
            Refuse(name, line, column, "the bytes are not UTF-8; write the sources in UTF-8");
            return {};
        }
        if (character < 0x80) {
            out += char(character);
        } else {
            const auto code = Codes.find(character);
            if (code != Codes.end())
                out += code->second;
            else
                Refuse(name, line, column,
                       "'" + Utf8(character) +
                           "' is not a JIS X 0208 character; the game shows only ASCII and those "
                           "(no half-width katakana, no supplementary kanji, no emoji)");
        }
        if (character == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return out;
}

bool TQMBPack::Pack() {
    std::map<std::string, std::string> files; // name in the scenario folder -> bytes
    std::error_code failure;
    std::filesystem::recursive_directory_iterator walk(Source, failure);
    if (failure) {
        Errors.push_back(Source.string() + ": " + failure.message());
        return false;
    }
    const TScenarioFolder folder(Source);
    // Name in the scenario folder -> the source it came from.
    std::map<std::string, std::string> sources;
    size_t count = 0;
    for (; walk != std::filesystem::recursive_directory_iterator(); walk.increment(failure)) {
        if (failure) break;
        const std::filesystem::directory_entry &entry = *walk;
        if (!entry.is_regular_file()) continue;
        if (++count > MaxFiles) {
            Errors.push_back(Source.string() + ": more than " + std::to_string(MaxFiles) +
                             " files; a scenario has a few dozen");
            return false;
        }
        const std::string sourceName = entry.path().lexically_relative(Source).generic_string();
        std::string name = sourceName;
        const bool utf8Named = name.size() > 5 && name.compare(name.size() - 5, 5, ".utf8") == 0;
        if (utf8Named) name.resize(name.size() - 5);
        if (!IsScript(name) && !IsCopied(name)) continue;
        // Which of two sources would win depends on the order the folder lists them in.
        const auto [earlier, first] = sources.emplace(name, sourceName);
        if (!first) {
            const auto [one, other] = std::minmax(earlier->second, sourceName);
            Errors.push_back(name + ":1:1: error: both '" + one + "' and '" + other + "' become '" +
                             name + "'; keep one of them");
            continue;
        }
        std::string bytes, why;
        if (!folder.ReadScript(sourceName, bytes, why)) {
            Errors.push_back(sourceName + ":1:1: error: can't read it: " + why);
            continue;
        }
        if (IsScript(name)) {
            if (std::any_of(name.begin(), name.end(),
                            [](char byte) { return byte >= 'A' && byte <= 'Z'; }))
                Errors.push_back(name + ":1:1: error: scripts name files in small letters only; "
                                        "name the file so");
            const size_t before = Errors.size();
            std::string converted = Convert(name, bytes);
            if (Errors.size() == before) files[name] = std::move(converted);
        } else {
            files[name] = std::move(bytes);
        }
    }
    if (failure) Errors.push_back(Source.string() + ": " + failure.message());
    if (!Errors.empty()) return false;
    for (const auto &[name, bytes] : files) {
        // Whole or not at all, and readable as any file the author makes: a packed story is
        // installed and shared.
        TSaveFile::Write((Target / name).string(), bytes, TSaveFile::TMode::Shared);
        Written.push_back(name);
    }
    return true;
}
