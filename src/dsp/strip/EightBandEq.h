#pragma once

#include "dsp/filter/Biquad.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace bt6::dsp {

enum class EqBandType : std::uint8_t { Bell, LowShelf, HighShelf, LowCut, HighCut, Notch };

struct EqBand {
    bool on = false;
    EqBandType type = EqBandType::Bell;
    float freqHz = 1000.0f;
    /// Read by the bell and the shelves only.
    float gainDb = 0.0f;
    float q = 0.9f;

    bool operator==(const EqBand&) const = default;
};

inline constexpr std::size_t eqBandCount = 8;

/// A flat low shelf, bell and high shelf; the other bands are off.
inline constexpr std::array<EqBand, eqBandCount> defaultEqBands{{
    {true, EqBandType::LowShelf, 100.0f, 0.0f, 0.70710677f},
    {true, EqBandType::Bell, 800.0f, 0.0f, 0.9f},
    {true, EqBandType::HighShelf, 8000.0f, 0.0f, 0.70710677f},
}};

struct EqSettings {
    bool on = false;
    std::array<EqBand, eqBandCount> bands = defaultEqBands;

    bool operator==(const EqSettings&) const = default;
};

/// The design that a band's type stands for.
BiquadCoeffs bandCoeffs(const EqBand& band, double sampleRate) noexcept;

/// A stereo parametric EQ of eight bands in series. It belongs to one thread and never allocates.
class EightBandEq {
public:
    /// The left and the right section of every band.
    using Sections = std::array<std::array<Tdf2Biquad, 2>, eqBandCount>;

    /// Redesigns the bands for the rate and clears their states.
    void setSampleRate(double rate) noexcept;

    /// Clamps `settings` in place and applies them. Costs one comparison when nothing changed.
    void configure(EqSettings& settings) noexcept;

    void reset() noexcept;

    /// Filters in place; with no active band the signal stays untouched, bit for bit.
    void process(std::span<float> left, std::span<float> right) noexcept;

    const EqSettings& settings() const noexcept { return current; }
    bool isBandActive(std::size_t band) const noexcept { return bandActive[band]; }
    /// The identity for a band that is not active.
    const BiquadCoeffs& coeffsOf(std::size_t band) const noexcept { return sections[band][0].coeffs; }
    const Sections& runningState() const noexcept { return sections; }

private:
    EqSettings current;
    EqSettings lastRaw;
    double sampleRate = 44100.0;
    /// The rate that the bands were designed for; 0 before the first `configure`.
    double lastRate = 0.0;
    std::array<bool, eqBandCount> bandActive{};
    Sections sections{};
};

} // namespace bt6::dsp
