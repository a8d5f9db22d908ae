#pragma once

#include "support/Signals.h"

#include <cmath>
#include <numbers>
#include <span>
#include <vector>

// Toms of one tone each, at 44.1 kHz, and fills of them.

namespace bt6::test {

/// A tom of one tone: its pitch falls from a quarter over `hz` to it within some 60 ms and it decays over 350 ms,
/// after a 3 ms tap of noise. Struck again while it rings, the new tone beats with the old one as its pitch falls.
inline Signal toneTom(float hz, std::uint32_t seed)
{
    constexpr double rate = 44100.0;
    const auto tap = noise(static_cast<std::size_t>(0.9 * rate), seed, 0.15f);
    Signal sound(tap.size());
    double phase = 0.0;
    for (std::size_t i = 0; i < sound.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        phase += 2.0 * std::numbers::pi * hz * (1.0 + 0.25 * std::exp(-t / 0.06)) / rate;
        sound[i] = static_cast<float>(std::exp(-t / 0.35) * std::sin(phase) + tap[i] * std::exp(-t / 0.003));
    }
    return sound;
}

struct TomStroke {
    double seconds;
    float gain;
    float hz;
};

/// High, mid and floor toms a quarter of a second apart. The sixth stroke, a floor tom's 1.6 dB under the one before,
/// comes while that one still rings at its pitch.
inline const std::vector<TomStroke> floorTomStruckAgainFill{
    {0.301554, 0.885f, 200.0f}, {0.547243, 0.732f, 200.0f}, {0.802653, 0.703f, 140.0f}, {1.051856, 0.784f, 140.0f},
    {1.298393, 0.848f, 90.0f},  {1.548795, 0.703f, 90.0f},  {1.802798, 0.990f, 90.0f}};

/// Another such fill, louder. Its last floor stroke comes back as loud as the one before and rises little over that
/// one's ring where the two tones beat; its second high tom, struck on the first one's ring, sets the two high tones
/// beating, so that they swell out of a trough as sharply as an attack 22 ms after the stroke.
inline const std::vector<TomStroke> beatingRingsFill{
    {0.302868, 0.976f, 200.0f}, {0.549817, 0.768f, 200.0f}, {0.802619, 0.951f, 140.0f}, {1.048065, 0.936f, 140.0f},
    {1.297208, 0.801f, 90.0f},  {1.551721, 0.751f, 90.0f},  {1.798602, 0.714f, 90.0f}};

/// The strokes of `fill` over `seconds` of audio; each stroke's tap has a seed of its own, counted on from `seed`.
inline Signal tomFill(std::span<const TomStroke> fill, double seconds, std::uint32_t seed)
{
    constexpr double rate = 44100.0;
    Signal track(static_cast<std::size_t>(seconds * rate));
    for (std::uint32_t i = 0; i < fill.size(); ++i) {
        const auto sound = toneTom(fill[i].hz, seed + i);
        const auto at = static_cast<std::size_t>(std::llround(fill[i].seconds * rate));
        for (std::size_t j = 0; j < sound.size() && at + j < track.size(); ++j)
            track[at + j] += fill[i].gain * sound[j];
    }
    return track;
}

} // namespace bt6::test
