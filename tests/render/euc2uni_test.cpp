#include "euc2uni.h"

#include "euc.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

// glibc's reading of the two-byte code, or nothing when it rejects the bytes.
std::optional<int> Decode(int code) {
    const char bytes[2] = {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
    const std::optional<char16_t> decoded = IconvEucCharacter(std::string_view(bytes, 2));
    return decoded ? std::optional<int>(*decoded) : std::nullopt;
}

std::u16string Units(const QString &text) {
    return text.toStdU16String();
}

// The lookup exactly as the game defines it: a search from the first pair to the last.
std::int32_t SearchTable(std::int32_t code) {
    if (code < 128) return code;
    for (const auto &pair : EucUnicodeTable)
        if (pair.Code == code) return pair.Unicode;
    return 0;
}

// The cache exactly as the game defines it, to compare the converter's slots with.
struct TCacheModel {
    std::array<TE2Uni::TCacheSlot, TE2Uni::CacheSize> Slots{};
    int Next = 0;

    std::int32_t Lookup(std::int32_t code) {
        std::int32_t value = 0;
        for (const auto &slot : Slots)
            if (slot.Code == code) {
                value = slot.Value;
                break;
            }
        if (value != 0) return value;
        value = SearchTable(code);
        Slots[Next] = {code, value};
        Next = (Next + 1) % TE2Uni::CacheSize;
        return value;
    }
};

void ExpectSameCache(const TE2Uni &converter, const TCacheModel &model) {
    ASSERT_EQ(converter.NextSlot(), model.Next);
    for (int slot = 0; slot < TE2Uni::CacheSize; ++slot) {
        ASSERT_EQ(converter.CacheSlots()[slot].Code, model.Slots[slot].Code) << "slot " << slot;
        ASSERT_EQ(converter.CacheSlots()[slot].Value, model.Slots[slot].Value) << "slot " << slot;
    }
}

std::string Bytes(std::initializer_list<int> values) {
    std::string bytes;
    for (int value : values)
        bytes += static_cast<char>(value);
    return bytes;
}

} // namespace

TEST(EucUnicodeTable, IsSortedWithUniqueCodesAndValuesThatFitOneUnit) {
    std::set<std::int32_t> values;
    for (std::size_t at = 0; at < EucUnicodeTable.size(); ++at) {
        if (at > 0) {
            ASSERT_LT(EucUnicodeTable[at - 1].Code, EucUnicodeTable[at].Code) << at;
        }
        ASSERT_TRUE(values.insert(EucUnicodeTable[at].Unicode).second) << at;
        ASSERT_GT(EucUnicodeTable[at].Unicode, 0);
        ASSERT_LT(EucUnicodeTable[at].Unicode, 0x10000);
    }
    EXPECT_EQ(*values.rbegin(), 0xFF9F);
}

TEST(EucUnicodeTable, HasTheRowsOfJisX0208AndTheHalfWidthKatakana) {
    std::map<int, int> rows;
    for (const auto &pair : EucUnicodeTable)
        ++rows[pair.Code >> 8];
    std::map<int, int> expected = {{0x8E, 63}, {0xA1, 94}, {0xA2, 53}, {0xA3, 62}, {0xA4, 83},
                                   {0xA5, 86}, {0xA6, 48}, {0xA7, 66}, {0xA8, 32}};
    for (int lead = 0xB0; lead <= 0xF4; ++lead)
        expected[lead] = 94;
    expected[0xCF] = 51;
    expected[0xF4] = 6;
    EXPECT_EQ(rows, expected);
    EXPECT_EQ(EucUnicodeTable.front().Code, 0x8EA1);
    EXPECT_EQ(EucUnicodeTable.back().Code, 0xF4A6);
}

// Every code that glibc reads as one character is in the table with glibc's value, but for the
// three exceptions; every code glibc rejects is absent.
TEST(EucUnicodeTable, AgreesWithGlibcIconvButForThreeCells) {
    std::map<int, int> table;
    for (const auto &pair : EucUnicodeTable)
        table[pair.Code] = pair.Unicode;
    int compared = 0;
    for (int lead = 0x80; lead <= 0xFF; ++lead)
        for (int trail = 0xA1; trail <= 0xFE; ++trail) {
            if (lead == 0x8F)
                continue; // glibc starts a three-byte character here; the table has none
            const int code = lead * 256 + trail;
            const std::optional<int> decoded = Decode(code);
            const auto entry = table.find(code);
            ASSERT_EQ(decoded.has_value(), entry != table.end()) << std::hex << code;
            if (!decoded) continue;
            const auto exception = KeptTableDifferences.find(code);
            ASSERT_EQ(entry->second,
                      exception == KeptTableDifferences.end() ? *decoded : exception->second)
                << std::hex << code;
            ++compared;
        }
    EXPECT_EQ(compared, 6942);
    EXPECT_EQ(Decode(0xA1B1), 0xFFE3);
    EXPECT_EQ(Decode(0xA1BD), 0x2015);
    EXPECT_EQ(Decode(0xA1EF), 0xFFE5);
}

TEST(TE2Uni, ConvertsOneCharacterPerUnit) {
    struct Case {
        std::string bytes;
        std::u16string expected;
    };
    const Case cases[] = {
        {"", u""},
        {"abc", u"abc"},
        {Bytes({0x00}), std::u16string(1, u'\0')},
        {Bytes({0xA4, 0xA2}), u"\u3042"},
        {Bytes({0xA1, 0xA1}), u"\u3000"},
        {Bytes({0xB0, 0xA1}), u"\u4E9C"},
        {Bytes({0xF4, 0xA6}), u"\u7199"},
        {Bytes({0x8E, 0xB1}), u"\uFF71"},
        {Bytes({0x8E, 0xDF}), u"\uFF9F"},
        {Bytes({0x8E, 0xE0}), std::u16string(1, u'\0')},
        {Bytes({0xA1, 0xB1, 0xA1, 0xBD, 0xA1, 0xEF}), u"\u203E\u2014\u00A5"},
        {Bytes({0xA1, 0xC0, 0xA1, 0xC1, 0xA1, 0xC2, 0xA1, 0xDD}), u"\uFF3C\u301C\u2016\u2212"},
        {Bytes({0xA1, 0xF1, 0xA1, 0xF2, 0xA2, 0xCC}), u"\u00A2\u00A3\u00AC"},
        // A three-byte JIS X 0212 character is two units: 0x8F with 0xB0, then 0xA1 alone.
        {Bytes({0x8F, 0xB0, 0xA1}), std::u16string(2, u'\0')},
        {Bytes({0x41, 0xA4}), std::u16string(u"A") + u'\0'},
        {Bytes({0xA4, 0x41}), std::u16string(1, u'\0')},
        {Bytes({0xA2, 0xAF}), std::u16string(1, u'\0')},
        {Bytes({0x80, 0xA1, 0x8D, 0xA1, 0x90, 0xA1, 0xA0, 0xA1, 0xFF, 0xA1}),
         std::u16string(5, u'\0')},
        {Bytes({0xFF, 0xF0}) + "a", std::u16string(1, u'\0') + u"a"},
    };
    for (const Case &test : cases) {
        TE2Uni converter;
        EXPECT_EQ(Units(converter.Convert(test.bytes)), test.expected) << Readable(test.bytes);
        EXPECT_EQ(Units(TE2Uni::ConvertDirect(test.bytes)), test.expected) << Readable(test.bytes);
    }
}

TEST(TE2Uni, TableLookupReturnsWhatTheSearchFromFirstToLastReturns) {
    std::vector<std::int32_t> codes = {INT32_MIN, -65536, -1, 0x10000, 0x8EA1 + 0x10000, INT32_MAX};
    for (std::int32_t code = -300; code <= 0x10100; ++code)
        codes.push_back(code);
    for (std::int32_t code : codes)
        ASSERT_EQ(TE2Uni::TableLookup(code), SearchTable(code)) << code;
}

// Random codes, mapped and unmapped, repeated and new, against the cache as the game defines it:
// the same values and the same slots after every lookup.
TEST(TE2Uni, CacheKeepsTheSlotsOfStrictRotation) {
    std::mt19937 random(20240611);
    std::vector<std::int32_t> pool = {0, 'a', 'Z', -7, 0xA2AF, 0x8EE0, 0x12345};
    for (int pick = 0; pick < 300; ++pick)
        pool.push_back(EucUnicodeTable[random() % EucUnicodeTable.size()].Code);
    TE2Uni converter;
    TCacheModel model;
    for (int step = 0; step < 20000; ++step) {
        // Mostly a small working set, so that hits, misses and rotation all happen.
        const std::size_t span = step % 3 == 0 ? pool.size() : 140;
        const std::int32_t code = pool[random() % span];
        ASSERT_EQ(converter.CacheLookup(code), model.Lookup(code)) << "step " << step;
        ExpectSameCache(converter, model);
        if (HasFatalFailure()) return;
    }
}

TEST(TE2Uni, The129thDistinctMissReplacesTheFirstSlot) {
    TE2Uni converter;
    for (int at = 0; at < 128; ++at)
        converter.CacheLookup(EucUnicodeTable[at].Code);
    EXPECT_EQ(converter.NextSlot(), 0);
    EXPECT_EQ(converter.CacheSlots()[0].Code, EucUnicodeTable[0].Code);

    EXPECT_EQ(converter.CacheLookup(EucUnicodeTable[200].Code), EucUnicodeTable[200].Unicode);
    EXPECT_EQ(converter.CacheSlots()[0].Code, EucUnicodeTable[200].Code);
    // The first code was pushed out, so it misses and takes the next slot in turn.
    EXPECT_EQ(converter.CacheLookup(EucUnicodeTable[0].Code), EucUnicodeTable[0].Unicode);
    EXPECT_EQ(converter.CacheSlots()[1].Code, EucUnicodeTable[0].Code);
    EXPECT_EQ(converter.NextSlot(), 2);
    // A hit changes nothing.
    converter.CacheLookup(EucUnicodeTable[5].Code);
    EXPECT_EQ(converter.NextSlot(), 2);
}

TEST(TE2Uni, CodesWithoutAValueAreNeverServedFromTheCache) {
    TE2Uni converter;
    // Code 0 matches the empty slot 0 first, and still counts as a miss.
    EXPECT_EQ(converter.CacheLookup(0), 0);
    EXPECT_EQ(converter.NextSlot(), 1);
    EXPECT_EQ(converter.CacheLookup(0xA2AF), 0);
    EXPECT_EQ(converter.CacheLookup(0xA2AF), 0);
    EXPECT_EQ(converter.NextSlot(), 3);
    EXPECT_EQ(converter.CacheSlots()[1].Code, 0xA2AF);
    EXPECT_EQ(converter.CacheSlots()[2].Code, 0xA2AF);
}

TEST(TE2Uni, ConvertAndConvertDirectAgreeAfterTheCacheHasTurnedOver) {
    std::mt19937 random(7);
    std::string text;
    for (int unit = 0; unit < 5000; ++unit) {
        const auto &pair = EucUnicodeTable[random() % 600]; // several hundred distinct characters
        text += static_cast<char>(pair.Code >> 8);
        text += static_cast<char>(pair.Code & 0xFF);
        if (unit % 7 == 0)
            text += static_cast<char>(random() % 256); // stray bytes, ASCII and broken units
    }
    TE2Uni converter;
    const QString direct = TE2Uni::ConvertDirect(text);
    EXPECT_EQ(converter.Convert(text), direct);
    EXPECT_EQ(converter.Convert(text), direct); // again, through a full cache
    EXPECT_EQ(Units(converter.Convert(Euc("あいうえお、漢字。"))), u"あいうえお、漢字。");
}
