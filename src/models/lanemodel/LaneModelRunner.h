#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <span>

namespace bt6::kitsense {

struct FrameNetwork;
class LaneModelRunner;

struct LaneHit {
    std::int64_t position = 0; ///< On the timeline of the pushed blocks.
    float probability = 0.0f;
    float threshold = 0.0f;
};

/// Supplies the network of a runner that is being prepared, or null. The network outlives the runner.
using ModelProvider = const FrameNetwork* (*)(LaneModelRunner& runner, double sampleRate, int blockSize);
inline std::atomic<ModelProvider> ModelProviderHook{nullptr};

/// Listens to one lane's input with a frame network and picks the hits of one drum class.
/// Without a model provider it stays disabled and costs nothing. One thread at a time.
class LaneModelRunner {
public:
    static constexpr int maxHits = 16;

    LaneModelRunner();
    LaneModelRunner(LaneModelRunner&&) noexcept;
    LaneModelRunner& operator=(LaneModelRunner&&) noexcept;
    ~LaneModelRunner();

    /// Not the audio thread.
    void prepare(double sampleRate, int blockSize);
    bool enabled() const noexcept { return stream != nullptr; }

    /// The class to listen for: cymbals 0, hi-hat 1, kick 2, snare 3, toms 4; negative for none.
    /// A change restarts the peak picking.
    void setLaneClass(int index) noexcept;
    int laneClass() const noexcept { return classIndex; }

    /// Back to the state just after `prepare`.
    void reset() noexcept;

    /// `right` may be null. Blocks longer than prepared are ignored.
    void pushBlock(const float* left, const float* right, int n, std::int64_t blockPosition) noexcept;

    /// The hits not yet taken, oldest first.
    std::span<const LaneHit> hits() const noexcept { return {hitList.data(), static_cast<std::size_t>(hitCount)}; }
    /// Removes the `count` oldest.
    void takeHits(int count) noexcept;
    /// Hits that found the list full.
    std::int64_t hitOverflow() const noexcept { return overflowCount; }

private:
    struct Stream;

    void pickPeak(std::int64_t frame, float probability) noexcept;

    std::unique_ptr<Stream> stream;
    int classIndex = -1;
    std::int64_t lastPosition = -1;
    std::array<LaneHit, maxHits> hitList;
    int hitCount = 0;
    std::int64_t overflowCount = 0;
};

} // namespace bt6::kitsense
