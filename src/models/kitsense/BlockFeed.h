#pragma once

#include "models/kitsense/InferenceQueue.h"
#include "models/kitsense/KitSenseEngine.h"

#include <optional>

namespace bt6::kitsense {

class KitDetector;

/// Mixes an engine's blocks to mono and chooses their road: in real time, blocks of up to 6 ms to the inference thread;
/// longer ones, and offline every block, straight through the detector. The thread hands a block's events over with
/// a later block, so a long block's events could come after their notes were due. Once blocks are queued the others
/// queue behind them, so the detector has one user at a time and events stay in order. Threads are as for
/// `KitSenseEngine`.
class BlockFeed {
public:
    struct Pair {
        const float* left = nullptr;
        const float* right = nullptr;
    };
    /// In the order of a `KitBlock`'s channels.
    using Pairs = std::array<Pair, KitBlock::channelCount>;

    BlockFeed(ModelSlot& modelSlot, StemQueues& stemQueues, KitSenseCounters& totals) noexcept
        : slot(modelSlot), queues(stemQueues), counters(totals)
    {}

    void configure(double sampleRate, int blockSize);
    void setStreaming(bool on);
    bool isStreaming() const noexcept { return inference && inference->running(); }

    void processBlock(const Pairs& pairs, int n, std::int64_t position, std::int64_t trackPosition) noexcept;
    void feedSide(Pair side, int n) noexcept;
    void resetStreams() noexcept;
    /// See `KitSenseEngine::finishRun`.
    std::optional<std::int64_t> finishRun() noexcept;

    bool lastAccepted(std::int64_t blockStart) const noexcept { return lastBlockStart == blockStart; }
    void consumeBlock(std::int64_t blockStart, std::int64_t blockEnd) noexcept;

    KitSenseOptions options;
    std::atomic<bool> offline{false};
    std::atomic<std::int64_t> preRoll{0};

private:
    KitBlock mixDown(const Pairs& pairs, int n, bool withSide) noexcept;
    bool deliver(const KitBlock& block, KitDetector& detector) noexcept;
    void leaveQueueModeIfDrained(KitDetector& detector) noexcept;
    /// Waits for the inference thread to run what is queued, as `leaveQueueModeIfDrained` does offline. False when a
    /// reset waited for it.
    bool takeDetectorBack(KitDetector& detector) noexcept;
    bool enqueue(const KitBlock& block) noexcept;
    bool leadIntoGrid(std::int64_t position, std::int64_t trackPosition, bool forWorker,
                      KitDetector& detector) noexcept;

    ModelSlot& slot;
    StemQueues& queues;
    KitSenseCounters& counters;

    int maxBlock = 0;  ///< 0 until configured.
    int hopFrames = 0; ///< the networks' hop, in the owner's samples
    int reportFrames = 0; ///< the longest that the detector takes to report a hit, in the owner's samples
    std::array<std::vector<float>, KitBlock::channelCount> mono;
    std::vector<float> silence;
    std::unique_ptr<InferenceQueue> inference;
    bool queueMode = false; ///< The detector belongs to the inference thread.
    bool pendingReset = false;
    int generation = 0;
    std::optional<std::int64_t> lastBlockStart;
    std::optional<std::int64_t> expectedPosition;
};

} // namespace bt6::kitsense
