#pragma once

#include "dsp/resample/Decimator.h"

#include <array>
#include <cstdint>

namespace bt6::dsp {

/// How a lane's strokes go on sounding after their onset, hop by hop, learned from the strokes that it accepts, so
/// that a candidate can be asked whether it rises higher than the last stroke itself would at that time. Most strokes
/// only fade; some takes swell again while they still sound (a brushed snare's sweep, the wires' rebound), always at
/// the same time after their onset, and that swell is no stroke of its own.
///
/// Each hop's peak is read as a share of the stroke's level, and every time after the onset keeps the mean of those
/// shares, for as many hops as fill `reachSeconds`. A hop counts for a stroke only up to the next stroke's onset. One
/// thread at a time; nothing allocates.
class StrokeEnvelope {
public:
    /// How long after its onset a stroke is followed: 32 hops of 256 samples at 44.1 kHz.
    static constexpr double reachSeconds = 32.0 * 256.0 / 44100.0;

    /// `hopSamples`: the samples of one hop, at `rate`, the rate of the positions below.
    void prepare(int hopSamples, float rate) noexcept;
    void reset() noexcept;

    /// A hop that ends before `lastSample` + 1, with its peak.
    void observeHop(std::int64_t lastSample, float peak) noexcept;

    /// Begins the envelope of a stroke that the lane accepted. The hops from its onset on that were seen before it was
    /// accepted follow through `observeHop`, in order, after this call.
    void beginStroke(std::int64_t onsetSample, float level) noexcept;

    /// The loudest that the last stroke is expected to sound from `fromSample` to `toSample`, as its strokes have
    /// gone on before; negative while too few strokes were heard that long.
    float expectedLevel(std::int64_t fromSample, std::int64_t toSample) const noexcept;
    /// The same for another stroke of the lane, one with its onset at `onsetSample` and `level`.
    float expectedLevel(std::int64_t onsetSample, float level, std::int64_t fromSample,
                        std::int64_t toSample) const noexcept;

private:
    static constexpr float highestAnalysisRate = 768000.0f / static_cast<float>(analysisDecimation(768000.0f));
    /// The hops of 256 samples, the tracker's, that the reach spans at the highest analysis rate.
    static constexpr int binCapacity = static_cast<int>(reachSeconds * highestAnalysisRate / 256.0) + 1;

    void fold(std::int64_t beforeSample) noexcept;

    struct Stroke {
        std::int64_t onset = 0;
        float level = 0.0f;
        std::array<float, binCapacity> share{};
        std::array<bool, binCapacity> seen{};
        std::array<std::int64_t, binCapacity> lastSample{}; ///< where the hop that each bin last heard ended
    };

    std::array<float, binCapacity> meanShare{};
    std::array<int, binCapacity> count{};
    Stroke current;
    bool hasStroke = false;
    int hop = 0;
    int binCount = 0;
};

} // namespace bt6::dsp
