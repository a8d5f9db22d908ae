#pragma once

#include <array>
#include <cstdint>

namespace bt6::dsp {

/// How a lane's strokes go on sounding after their onset, hop by hop, learned from the strokes that it accepts, so
/// that a candidate can be asked whether it rises higher than the last stroke itself would at that time. Most strokes
/// only fade; some takes swell again while they still sound (a brushed snare's sweep, the wires' rebound), always at
/// the same time after their onset, and that swell is no stroke of its own.
///
/// Each hop's peak is read as a share of the stroke's level, and every time after the onset keeps the mean of those
/// shares. A hop counts for a stroke only up to the next stroke's onset. One thread at a time; nothing allocates.
class StrokeEnvelope {
public:
    /// `hopSamples`: the samples of one hop, at the rate of the positions below.
    void prepare(int hopSamples) noexcept;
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
    static constexpr int binCount = 32;

    void fold(std::int64_t beforeSample) noexcept;

    struct Stroke {
        std::int64_t onset = 0;
        float level = 0.0f;
        std::array<float, binCount> share{};
        std::array<bool, binCount> seen{};
        std::array<std::int64_t, binCount> lastSample{}; ///< where the hop that each bin last heard ended
    };

    std::array<float, binCount> meanShare{};
    std::array<int, binCount> count{};
    Stroke current;
    bool hasStroke = false;
    int hop = 0;
};

} // namespace bt6::dsp
