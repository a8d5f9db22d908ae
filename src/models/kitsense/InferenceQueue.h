#pragma once

#include "core/threads/SpscRing.h"
#include "core/threads/Worker.h"
#include "models/kitsense/KitBlock.h"
#include "models/kitsense/KitSenseStatus.h"
#include "models/kitsense/StemEvent.h"

#include <vector>

namespace bt6::kitsense {

class ModelSlot;

/// Takes the blocks off the audio thread: they go through a ring to the inference thread, and its events come back
/// through another. Each carries the generation of its stream, so that a reset needs no lock.
class InferenceQueue {
public:
    /// Blocks of up to `blockSamples` are cut into chunks of at most `chunkSamples`.
    InferenceQueue(ModelSlot& modelSlot, KitSenseCounters& totals, double sampleRate, int chunkSamples,
                   int blockSamples);

    // Message thread.

    /// Throws `std::system_error` when there is no thread to be had.
    void start();
    /// What was queued before is run first.
    void stop();

    // Audio thread.

    bool running() const noexcept { return accepting; }
    int chunkLength() const noexcept { return chunk; }
    /// Everything queued has been run, and its events are in.
    bool drained() const noexcept { return commands.empty(); }

    /// False when there is no room; nothing is then queued.
    bool enqueueBlock(const KitBlock& block, int generation) noexcept;
    bool enqueueReset() noexcept;
    /// Events of other generations are dropped.
    void drainResults(int generation, EventSink& sink) noexcept;
    /// Runs here what came in after the thread's last look at the ring, if that thread is gone.
    void runLeftovers() noexcept;

private:
    struct KitCommand {
        bool reset = false;
        KitBlock block;
        std::int64_t ringEnd = 0; ///< The write position just after its samples.
        int generation = 0;
    };

    struct KitResult {
        StemEvent event;
        int stem = 0;
        int generation = 0;
    };

    void inferenceMain() noexcept;
    /// Runs what is queued now; false when that was nothing.
    bool runCommands() noexcept;
    void run(const KitCommand& command) noexcept;

    ModelSlot& slot;
    KitSenseCounters& counters;
    int chunk;
    std::int64_t capacity;

    /// Each has a chunk of room past its end, so no chunk has to wrap.
    std::array<std::vector<float>, KitBlock::channelCount> sampleRings;
    std::int64_t writePosition = 0;
    std::atomic<std::int64_t> consumedPosition{0};
    core::SpscRing<KitCommand, 1024> commands;
    core::SpscRing<KitResult, 512> results;

    std::atomic<bool> accepting{false};
    std::atomic<bool> consumerTaken{false}; ///< By the thread for its life, or by `runLeftovers` for a moment.
    core::Worker thread;
};

} // namespace bt6::kitsense
