#pragma once

#include <cstdint>
#include <optional>

namespace bt6::engine {

inline constexpr int fingerprintFrames = 1024;

/// This many blocks in a row that differ tell other audio.
inline constexpr int convincingBlockRun = 3;

/// The longest that other audio must match the analysed track before it counts as the same again. Another take of the
/// same part has runs of blocks that sign alike by chance, most well under a second long; a short patch of other audio
/// is over once as many blocks match as differed.
inline constexpr double settlingSeconds = 1.5;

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

    /// Whether the two sign as one audio heard again, this one `gainCodes` louder than `other`: their level and peak
    /// agree with that gain, and their brightness, as near as a host's dither leaves them. Another take of the same part
    /// often passes `differsFrom` by chance, but seldom this.
    bool signsAlike(const Fingerprint& other, int gainCodes = 0) const noexcept;

    /// How many level codes this block is louder than `other`, where a gain alone explains the two: both are well over
    /// the quiet floor, cannot be told apart, and their level and peak move by the same codes. None otherwise.
    std::optional<int> gainOver(const Fingerprint& other) const noexcept;
};

/// What a fingerprint is worked out from, over `fingerprintFrames` frames of the mono mix ((left + right) * 0.5 in
/// float, or `left` alone when `right` is null): its sum of squares, the sum of the squares of its steps from one
/// sample to the next, and its peak magnitude, which passes NaN over. Each sum adds in double, sample by sample.
struct FingerprintSums {
    double energy = 0.0;
    double slopeEnergy = 0.0;
    double peak = 0.0;
};

FingerprintSums fingerprintSums(const float* left, const float* right) noexcept;

/// The packed fingerprint of `frames` frames at `sampleRate` with these sums; its brightness is in hertz, so frames at
/// another rate that cover the same time give about the same fingerprint.
std::uint32_t fingerprintOf(const FingerprintSums& sums, int frames, double sampleRate) noexcept;

/// The packed fingerprint of `fingerprintFrames` frames. `right` may be null.
std::uint32_t blockFingerprint(const float* left, const float* right, double sampleRate) noexcept;

} // namespace bt6::engine
