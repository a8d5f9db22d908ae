#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace bt6::kitsense {

/// A windowed-sinc rate converter for stereo pairs that costs nothing while they are silent.
/// One thread at a time; only construction allocates.
class StemResampler {
public:
    /// In input frames.
    static constexpr int delayFrames = 100;

    explicit StemResampler(int pairCount);

    void reset() noexcept;

    /// Whether all pairs have consumed alike, so that `processAll` may serve them.
    bool pairsInStep() const noexcept;

    /// Makes `count` frames of every pair and returns how many input frames that took, about `count * step`.
    /// Channels are listed left, right, pair after pair.
    int processAll(double step, const float* const* inputs, float* const* outputs, int count) noexcept;
    /// The same for one pair; the lists still hold every pair's channels.
    int processPair(int pair, double step, const float* const* inputs, float* const* outputs, int count) noexcept;

    /// The input frames that the filter looks back on.
    static constexpr int historyFrames = 2 * delayFrames;
    /// Moves every pair on as `processAll` would over `count` frames, without making them, and returns how many input
    /// frames that took. Only `remember` then hands it the newest `historyFrames` of those, or all when they are fewer,
    /// and it goes on exactly as after `processAll`.
    int skipAll(double step, int count) noexcept;
    void remember(const float* const* inputs, int frames) noexcept;

    /// Output frames for which the filter was skipped.
    std::uint64_t silentFrames() const noexcept { return silentFrameCount; }

private:
    static constexpr int taps = historyFrames;

    struct Pair {
        /// Every sample is stored twice, a ring apart, so the taps always lie in one piece.
        std::array<std::array<float, 2 * taps>, 2> rings{};
        int writePosition = 0;
        int silenceRun = taps;
        double phase = 1.0;

        void push(float left, float right) noexcept;
    };

    int process(std::span<Pair> group, double step, const float* const* inputs, float* const* outputs,
                int count) noexcept;
    void computeWeights(double phase) noexcept;

    const float* kernel;
    std::vector<Pair> pairs;
    std::array<float, taps> weights{};
    std::uint64_t silentFrameCount = 0;
};

} // namespace bt6::kitsense
