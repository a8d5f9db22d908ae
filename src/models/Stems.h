#pragma once

#include <array>
#include <cmath>
#include <string_view>

namespace bt6::kitsense {

/// The drum stems, in lane order: kick, snare, hi-hat, toms, ride, crash.
inline constexpr int stemCount = 6;
inline constexpr int kickStem = 0;
inline constexpr int hatStem = 2;
inline constexpr int tomsStem = 3;
inline constexpr int rideStem = 4;
inline constexpr int crashStem = 5;
inline constexpr std::array<std::string_view, stemCount> stemNames{"kick", "snare", "hh", "toms", "ride", "crash"};

/// The separator's outputs: the six stems, then whatever belongs to none of them.
inline constexpr int separatedCount = stemCount + 1;

/// The separator puts the toms before the hi-hat. The swap is its own inverse.
constexpr int stemOfSeparatorOutput(int output) noexcept
{
    return output == hatStem ? tomsStem : output == tomsStem ? hatStem : output;
}

/// Every network works at this rate, in Hz.
inline constexpr double modelRate = 44100.0;

/// Rates within 1 Hz of the models' own are taken as they are.
inline bool needsResampling(double sampleRate) noexcept
{
    return std::abs(sampleRate - modelRate) > 1.0;
}

/// Rounded up.
inline int framesAtModelRate(int hostSamples, double hostRate) noexcept
{
    return static_cast<int>(std::ceil(hostSamples * modelRate / hostRate));
}

/// The two hit-detecting networks step in frames of 10 ms, and hear 0.2 s of silence before any audio.
inline constexpr int frameHop = 441;
inline constexpr int primingSamples = 8820;
inline constexpr int primingFrames = primingSamples / frameHop;

} // namespace bt6::kitsense
