#include "euc2uni.h"

#include <algorithm>
#include <memory>

namespace {

constexpr std::int32_t CodeCount = 0x10000;
using TIndex = std::array<TE2Uni::TCell, CodeCount>;

// Every 16-bit code spread out, so that a lookup is one load: the table is searched in one pass
// when the first converter needs it, and what it returns is what a search would.
const TIndex &Index() {
    static const std::unique_ptr<TIndex> index = [] {
        auto built = std::make_unique<TIndex>();
        for (std::uint16_t code = 0; code < 128; ++code)
            (*built)[code] = {code, code};
        for (std::size_t at = 0; at < EucUnicodeTable.size(); ++at) {
            const auto &pair = EucUnicodeTable[at];
            (*built)[pair.Code] = {static_cast<std::uint16_t>(pair.Unicode),
                                   static_cast<std::uint16_t>(128 + at)};
        }
        return built;
    }();
    return *index;
}

// Cuts the text into units and appends the value of each, as the views read script text: a byte
// below 0x80 is a unit; any other byte takes the next byte with it, or 0x00 when it is the last.
template <typename Lookup> QString ConvertUnits(std::string_view text, Lookup lookup) {
    QString result(static_cast<qsizetype>(text.size()), Qt::Uninitialized);
    auto *out = reinterpret_cast<char16_t *>(result.data());
    const auto *bytes = reinterpret_cast<const unsigned char *>(text.data());
    const std::size_t size = text.size();
    std::size_t at = 0;
    qsizetype length = 0;
    while (at + 1 < size) {
        const std::int32_t lead = bytes[at];
        const bool twoBytes = lead >= 0x80;
        const std::int32_t code = twoBytes ? lead << 8 | bytes[at + 1] : lead;
        at += twoBytes ? 2 : 1;
        out[length++] = static_cast<char16_t>(lookup(code));
    }
    if (at < size) {
        const std::int32_t lead = bytes[at];
        out[length++] = static_cast<char16_t>(lookup(lead >= 0x80 ? lead << 8 : lead));
    }
    result.truncate(length);
    return result;
}

} // namespace

std::int32_t TE2Uni::TableLookup(std::int32_t code) {
    if (code < 128) return code;
    return code < CodeCount ? Index()[code].Value : 0;
}

std::int32_t TE2Uni::CacheLookup(std::int32_t code) {
    if (code >= 0 && code < CodeCount) return Lookup(Index()[code], code, Misses);
    // Beyond 16 bits there is no value, so never a hit; below 0 a code is its own value, and
    // only the slots can tell whether it is there.
    const std::int32_t value = TableLookup(code);
    const auto cached = CacheSlots();
    const bool hit = value != 0 && std::any_of(cached.begin(), cached.end(),
                                               [code](auto slot) { return slot.Code == code; });
    if (!hit) Slots[Misses++ % CacheSize] = {code, value};
    return value;
}

// A code without a value (number 0) always misses, even where a slot holds it, as code 0 does in
// a new converter. The count of misses is passed in so that a whole text keeps it in a register.
inline std::int32_t TE2Uni::Lookup(TCell cell, std::int32_t code, std::uint64_t &misses) {
    const std::uint64_t miss = cell.Ordinal == 0 || StoredAt[cell.Ordinal] + CacheSize < misses;
    const std::uint64_t missMask = 0 - miss; // all ones on a miss, zero on a hit
    const std::uint64_t slot = (misses % CacheSize & missMask) | (CacheSize & ~missMask);
    const std::uint64_t ordinal = (cell.Ordinal & missMask) | ((StoredAt.size() - 1) & ~missMask);
    Slots[slot] = {code, cell.Value};
    StoredAt[ordinal] = misses;
    misses += miss;
    return cell.Value;
}

QString TE2Uni::Convert(std::string_view text) {
    const TIndex &index = Index();
    std::uint64_t misses = Misses;
    QString result = ConvertUnits(text, [this, &index, &misses](std::int32_t code) {
        return Lookup(index[code], code, misses);
    });
    Misses = misses;
    return result;
}

QString TE2Uni::ConvertDirect(std::string_view text) {
    const TIndex &index = Index();
    return ConvertUnits(text, [&index](std::int32_t code) { return index[code].Value; });
}
