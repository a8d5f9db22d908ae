#pragma once

#include <cstdint>

namespace bt6::engine {

inline constexpr int fingerprintFrames = 1024;

/// The level, peak and brightness of a block, coarse enough to survive a host's dither.
struct Fingerprint {
    int rmsCode = 0;    ///< half decibels above -120 dB
    int brightness = 0; ///< semitones above 20 Hz
    int peakCode = 0;
    bool quiet = false; ///< below -90 dB

    static Fingerprint unpack(std::uint32_t code) noexcept;
    std::uint32_t pack() const noexcept;

    /// Whether the two cannot be the same audio.
    bool differsFrom(const Fingerprint& other) const noexcept;
};

/// The packed fingerprint of `fingerprintFrames` frames. `right` may be null.
std::uint32_t blockFingerprint(const float* left, const float* right, double sampleRate) noexcept;

} // namespace bt6::engine
