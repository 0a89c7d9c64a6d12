#pragma once

#include "euc2uni_table.h"

#include <QString>

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>


// Turns script text (EUC-JP bytes) into the UTF-16 text that the views draw, one character per
// unit of one or two bytes; a unit the table does not know becomes U+0000. No locale takes part.
//
// A converter remembers its last 128 distinct misses in slots that are overwritten in strict
// rotation. The slots are visible because the game's behaviour is defined by them; the lookups
// behind them use a direct index, so a hit or a miss costs the same few loads.
class TE2Uni {
public:
    struct TCacheSlot {
        std::int32_t Code = 0;
        std::int32_t Value = 0;
    };
    static constexpr int CacheSize = 128;

    // Converts through the cache.
    QString Convert(std::string_view text);
    // Converts with the same result, leaving the cache alone.
    static QString ConvertDirect(std::string_view text);

    // The value of the code, 0 when it has none; codes below 128 are their own value.
    static std::int32_t TableLookup(std::int32_t code);
    // TableLookup's result, through the cache.
    std::int32_t CacheLookup(std::int32_t code);

    std::span<const TCacheSlot, CacheSize> CacheSlots() const {
        return std::span<const TCacheSlot, CacheSize>(Slots.data(), CacheSize);
    }
    std::int32_t NextSlot() const { return static_cast<std::int32_t>(Misses % CacheSize); }

    // A code of 0 to 0xFFFF with its value, and its number among the codes that have a value
    // (1 to 127 for ASCII, then the table's cells in order; 0 when it has none).
    struct TCell {
        std::uint16_t Value;
        std::uint16_t Ordinal;
    };

private:
    // Each of Slots and StoredAt has one entry more than it needs: a hit writes there what a miss
    // writes in earnest, so that a lookup never branches on whether it hit: in running text a
    // lookup misses often and unpredictably, and a mispredicted branch costs more than the write.
    std::array<TCacheSlot, CacheSize + 1> Slots{};
    // Misses so far, counted from 2 × CacheSize so that a code never stored (StoredAt 0) counts
    // as long gone; slot Misses mod CacheSize is the next to be taken.
    std::uint64_t Misses = 2 * CacheSize;
    // For every code with a value, by its number, the miss that stored it last. As the slots are
    // taken in strict rotation, the code is in its slot until the miss CacheSize after that one
    // takes the slot, so this tells a hit without scanning the slots.
    std::array<std::uint64_t, 128 + EucUnicodeCount + 1> StoredAt{};

    std::int32_t Lookup(TCell cell, std::int32_t code, std::uint64_t &misses);
};
