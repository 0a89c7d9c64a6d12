#pragma once

#include <cstdint>

// The story's dice: a 32-bit linear congruential generator, seeded once by the host. Scenarios
// see its numbers through parmset, parmadd and parmsub, so the sequence must be exact.
class TQMBRandom {
public:
    void Seed(std::uint32_t seed) { Value = seed; }
    std::uint32_t SeedValue() const { return Value; }

    // A number from 0 to range - 1 (0 when range is 0). A negative range is taken as the unsigned
    // number of the same bits, as the generator's unsigned product does.
    std::int32_t Next(std::int32_t range) {
        Value = Value * 134775813u + 1u;
        const std::uint64_t product =
            std::uint64_t(Value) * std::uint64_t(static_cast<std::uint32_t>(range));
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(product >> 32));
    }

private:
    std::uint32_t Value = 0;
};
