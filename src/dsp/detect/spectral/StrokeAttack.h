#pragma once

#include "dsp/filter/Biquad.h"
#include "dsp/math/Rounding.h"
#include "dsp/resample/Decimator.h"

#include <array>
#include <span>

namespace bt6::dsp {

/// What tells a stick's stroke on the ring of a louder one, where its peak may stay under the ring's: its attack steps
/// the energy up within a millisecond or two, where the ring only fades or swells over many, and the lane's rings are
/// noise (a snare's wires), so a rise that its own band shows is no beat of tones.
///
/// One thread at a time; nothing allocates. The energy is kept for every analysis rate up to 96 kHz, that of the
/// highest input rate, 768 kHz, decimated by 8.
class StrokeAttack {
public:
    /// Not known: too little lies before the onset, or it is silent.
    static constexpr float unknown = -1.0f;

    void prepare(float sampleRate) noexcept;
    void reset() noexcept;

    /// In dB, the loudest millisecond from half a millisecond before the onset to 3 ms after it over the mean energy
    /// of the 7 ms that end a millisecond before the onset; the filter settles on up to 45 ms before those. `unknown`
    /// where less than 8 ms lie before the onset.
    float stepDb(std::span<const float> samples, int onset) noexcept;

    /// Adds the zero crossings a second of the ring before an accepted stroke, where known, with the loudest that ring
    /// reached and the stroke's peak.
    void learnRing(float crossingsPerSecond, float ringPeak, float strokePeak) noexcept;
    /// The typical zero crossings a second of the rings before the lane's strokes (a geometric mean); `unknown` while
    /// none was learned. Once a ring within 20 dB of the stroke after it was learned, only such rings count: one
    /// further under it is the quiet before a stroke out of a pause, or another drum's bleed before the lane's drum
    /// played, not what the lane's strokes leave sounding.
    float typicalRingCrossings() const noexcept;

private:
    static constexpr float highestAnalysisRate = 768000.0f / static_cast<float>(analysisDecimation(768000.0f));
    /// From 8 ms before the onset to 3 ms after it.
    static constexpr int spanCapacity = roundHalfUp(0.011 * highestAnalysisRate);

    BiquadCoeffs dcBlock{};
    /// The energy of each sample from the ring's span before the onset to the attack's end.
    std::array<float, spanCapacity> energy{};
    int millisecond = 0;
    int settle = 0;
    struct Crossings {
        float logMean = 0.0f;
        int count = 0;
    };
    Crossings anyRing;
    Crossings ownRing; ///< the rings within 20 dB of the stroke after them
};

} // namespace bt6::dsp
