#pragma once

#include <bit>
#include <cstdint>

namespace bt6::dsp {

/// The seeded generator behind every random choice, so that a render can be repeated. A plain value: its owner seeds
/// it and may copy it to look ahead.
struct Rng {
    enum class Mode : std::uint8_t {
        Pcg,
        ParkMillerSkipping, ///< `uniform` takes every second value
        ParkMiller
    };

    Mode mode = Mode::Pcg;
    std::uint64_t state = 0;
    std::uint64_t increment = 1;

    /// A PCG on the stream that the odd `increment` selects.
    static constexpr Rng pcg(std::uint64_t seed, std::uint64_t increment) noexcept
    {
        Rng rng{Mode::Pcg, seed + increment, increment};
        rng.next();
        return rng;
    }

    /// One step: 32 bits from the PCG, 31 from Park-Miller.
    constexpr std::uint32_t next() noexcept
    {
        if (isParkMiller()) {
            state = state * 16807 % 2147483647;
            return static_cast<std::uint32_t>(state);
        }
        const std::uint64_t old = state;
        state = old * 6364136223846793005ULL + increment;
        return std::rotr(static_cast<std::uint32_t>(((old >> 18) ^ old) >> 27), static_cast<int>(old >> 59));
    }

    /// One draw from 0 to n inclusive. It rounds, so both ends are half as likely as the values between.
    constexpr int uniform(int n) noexcept
    {
        const float scaled = static_cast<float>(draw()) * 0x1p-31f * static_cast<float>(n);
        if (mode != Mode::ParkMiller)
            return static_cast<int>(scaled + 0.5f);
        const int whole = static_cast<int>(scaled);
        return static_cast<double>(scaled) - whole >= 0.5 ? whole + 1 : whole;
    }

    bool operator==(const Rng&) const = default;

private:
    constexpr bool isParkMiller() const noexcept
    {
        return mode == Mode::ParkMillerSkipping || mode == Mode::ParkMiller;
    }

    constexpr std::uint32_t draw() noexcept
    {
        if (mode == Mode::ParkMillerSkipping)
            next();
        return isParkMiller() ? next() : next() >> 1;
    }
};

} // namespace bt6::dsp
