#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <span>

namespace bt6::dsp {

/// How far a frame's spectrum rises over what the ring before it would have decayed to, in dB: an onset measure
/// that tells a new stroke on a louder one's ring from the ring itself, however high the ring's own peaks stand.
///
/// Each octave band of a frame is compared with the frame before it that does not overlap it, carried on by the
/// decay of that band over the frame before that. A ring that only fades rises by about 0 dB; a stroke of the drum
/// rises in the bands where the drum sounds. Only the lane's own bands count, the ones that hold the lane's accepted
/// strokes within 20 dB of their loudest band, and the rise is their median: another drum's bleed that brightens
/// a dull ring in a band or two is no rise of this drum.
///
/// One thread at a time; nothing allocates.
class RelativeRise {
public:
    /// A frame spans four hops: the frames compared lie this many hops apart.
    static constexpr int framesApart = 4;

    /// Stands for a rise that is not known.
    static constexpr float unknown = -std::numeric_limits<float>::infinity();

    /// Forgets the frames and the lane's bands.
    void reset() noexcept;
    /// Forgets the frames only.
    void restart() noexcept;

    /// Takes the magnitudes of the next frame's bins, from 0 Hz up, and returns its rise.
    float push(std::span<const float> magnitudes) noexcept;
    /// The same for a frame whose bins are all +0, without reading them.
    float pushSilence() noexcept { return push({}); }

    /// Learns the lane's bands from the loudest of the recent frames, which holds a stroke that the lane accepted.
    void learnStroke() noexcept;

private:
    static constexpr int bandCount = 9;
    using Bands = std::array<float, bandCount>;

    const Bands& framesAgo(int frames) const noexcept;
    bool isOwnBand(int band) const noexcept;

    std::array<Bands, 2 * framesApart + 1> history{};
    std::int64_t frameCount = 0;
    Bands strokeShare{}; ///< of the energy of the lane's strokes, band by band
    int strokes = 0;
};

} // namespace bt6::dsp
