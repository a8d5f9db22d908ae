#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace bt6::lib {

/// Interleaved audio. A clip that a voice plays is at the player's rate and never changes.
struct PreviewClip {
    std::vector<float> samples;
    int channels = 2;
    int rate = 44100;

    std::uint32_t frames() const noexcept
    {
        return channels < 1 ? 0 : static_cast<std::uint32_t>(samples.size() / static_cast<unsigned>(channels));
    }
};

/// Decoded audio, still at its own rate.
using PreviewAudio = PreviewClip;

/// Converts interleaved audio; a copy when the rates are equal or an argument is below 1.
std::vector<float> resampleClip(std::span<const float> samples, int channels, int fromRate, int toRate);

inline constexpr std::size_t mostClipValues = 6291456;

/// Cuts a clip to `mostClipValues`, with a 20 ms fade.
void capClipLength(PreviewClip& clip);

} // namespace bt6::lib
