#include "euc2uni.h"

#include <algorithm>
#include <memory>

namespace {

constexpr std::int32_t TwoByteFirst = 0x8000;
constexpr std::int32_t TwoByteCount = 0x8000;

// The table spread out by code, for codes 0x8000 to 0xFFFF: the value, and the code's number
// among the codes with a value (1 to 127 are the ASCII codes, then the table's cells in order).
struct TEucIndex {
    std::array<std::uint16_t, TwoByteCount> Value{};
    std::array<std::uint16_t, TwoByteCount> Ordinal{};
};

const TEucIndex &Index() {
    static const std::unique_ptr<TEucIndex> index = [] {
        auto built = std::make_unique<TEucIndex>();
        for (std::size_t at = 0; at < EucUnicodeTable.size(); ++at) {
            const auto &pair = EucUnicodeTable[at];
            built->Value[pair.Code - TwoByteFirst] = static_cast<std::uint16_t>(pair.Unicode);
            built->Ordinal[pair.Code - TwoByteFirst] = static_cast<std::uint16_t>(128 + at);
        }
        return built;
    }();
    return *index;
}

// The number that SlotOf keeps a code under; 0 for codes that have no value or lie outside the
// two-byte range (negative codes, which only a direct caller can ask for).
int Ordinal(std::int32_t code) {
    if (code >= 0 && code < 128)
        return code;
    if (code >= TwoByteFirst && code < TwoByteFirst + TwoByteCount)
        return Index().Ordinal[code - TwoByteFirst];
    return 0;
}

// Cuts the text into units and appends the value of each, as the views read script text: a byte
// below 0x80 is a unit; any other byte takes the next byte with it, or 0x00 when it is the last.
template <typename Lookup> QString ConvertUnits(std::string_view text, Lookup lookup) {
    QString result(static_cast<qsizetype>(text.size()), Qt::Uninitialized);
    QChar *out = result.data();
    qsizetype length = 0;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::int32_t lead = static_cast<unsigned char>(text[at]);
        std::int32_t code = lead;
        if (lead >= 0x80) {
            const bool last = at + 1 == text.size();
            code = lead * 256 + (last ? 0 : static_cast<unsigned char>(text[at + 1]));
            at += last ? 1 : 2;
        } else {
            at += 1;
        }
        out[length++] = QChar(static_cast<char16_t>(lookup(code)));
    }
    result.truncate(length);
    return result;
}

} // namespace

std::int32_t TE2Uni::TableLookup(std::int32_t code) {
    if (code < 128)
        return code;
    if (code >= TwoByteFirst && code < TwoByteFirst + TwoByteCount)
        return Index().Value[code - TwoByteFirst];
    return 0;
}

std::int32_t TE2Uni::CacheLookup(std::int32_t code) {
    const std::int32_t value = TableLookup(code);
    // A code without a value is never a hit, even where a slot holds it (code 0 in a new cache).
    if (value != 0 && Cached(code))
        return value;
    Store(code, value);
    return value;
}

bool TE2Uni::Cached(std::int32_t code) const {
    const int ordinal = Ordinal(code);
    if (ordinal != 0)
        return SlotOf[ordinal] != 0;
    return std::any_of(Slots.begin(), Slots.end(),
                       [code](const TCacheSlot &slot) { return slot.Code == code; });
}

void TE2Uni::Store(std::int32_t code, std::int32_t value) {
    TCacheSlot &slot = Slots[Next];
    const int leaving = Ordinal(slot.Code);
    if (leaving != 0 && SlotOf[leaving] == Next + 1)
        SlotOf[leaving] = 0;
    slot = {code, value};
    const int arriving = Ordinal(code);
    if (arriving != 0 && value != 0)
        SlotOf[arriving] = static_cast<std::uint8_t>(Next + 1);
    Next = (Next + 1) % CacheSize;
}

QString TE2Uni::Convert(std::string_view text) {
    return ConvertUnits(text, [this](std::int32_t code) { return CacheLookup(code); });
}

QString TE2Uni::ConvertDirect(std::string_view text) {
    return ConvertUnits(text, TableLookup);
}
