#pragma once

#include "models/Stems.h"
#include "models/WipedVector.h"
#include "models/kitsense/KitSenseStatus.h"
#include "models/kitsense/Lendable.h"
#include "models/kitsense/StemEvent.h"

#include <memory>
#include <optional>
#include <span>
#include <string>

namespace bt6::dsp {
struct ArticulationModel;
}

namespace bt6::kitsense {

namespace kitmodels {
class KitModelSet;
}
class BlockFeed;
class ModelSlot;
class StemQueues;

/// How the owner wants blocks to be run. The drum engine sets all three.
struct KitSenseOptions {
    bool asyncWanted = false;      ///< In real time, blocks go to an inference thread in chunks of up to 6 ms.
    bool drainOnStop = false;      ///< That thread follows `setStreaming`, and finishes its queue before it ends.
    bool laneModelEnabled = false; ///< The model set's frame network may listen to the side channel.
};

/// Finds the hits of a mixed drum kit, stem by stem, from the mix and its separated stems.
///
/// One "audio side" at a time feeds it and takes its events: the audio thread, or a job's thread for a clone.
/// That side never locks or allocates. Until a model is loaded, feeding does nothing.
class KitSenseEngine {
public:
    KitSenseEngine();
    ~KitSenseEngine();

    // Loading: message thread. The plain reads serve any thread.

    /// Loads `payload` on a thread of its own, or the file `name` when the payload is empty.
    /// Ignored during a load, and when `name` is that of the model in use.
    void startLoader(WipedBytes&& payload, const std::string& name);
    LoadState status() const noexcept;
    ModelKind modelKind() const noexcept;
    int errorCode() const noexcept;
    std::string errorText() const;
    /// Starts at 1 and rises with every load; a clone carries its original's.
    std::uint64_t loadGeneration() const noexcept;
    /// Null when the model came without one.
    std::shared_ptr<const kitmodels::KitModelSet> modelSet() const;
    /// A ready engine on the same model that runs every block at once, or null unless this one is ready.
    std::unique_ptr<KitSenseEngine> cloneForConfig(double sampleRate, int blockSize);

    // Set-up: never while the audio side runs, but for `setStreaming`.

    /// Before `configure`.
    void setOptions(const KitSenseOptions& options) noexcept;
    void configure(double sampleRate, int blockSize);
    /// Message thread. Starts or stops the inference thread as the kit path becomes active or inactive.
    void setStreaming(bool on);
    bool isStreaming() const noexcept;
    /// How far the side channel runs ahead of the main one. With that much of it fed before the first block,
    /// the decision stage judges the hits.
    void setPreRoll(std::int64_t samples) noexcept;

    // Feeding: audio side.

    /// Offline, no block is left to the inference thread.
    void setOffline(bool offline) noexcept;
    /// The stems are the six lanes' and the separator's seventh output. Any right channel may be null, and so may
    /// the side pair. A `position` that does not continue the last block resets the streams. `trackPosition` is the
    /// block's place in the song, -1 when unknown: a run that begins with it keeps its hops on the song's grid.
    void processBlock(const float* mainL, const float* mainR, const float* const stemL[separatedCount],
                      const float* const stemR[separatedCount], int n, std::int64_t position, const float* sideL,
                      const float* sideR, std::int64_t trackPosition = -1) noexcept;
    /// Feeds the side pair alone, for blocks without stems.
    void feedSide(const float* sideL, const float* sideR, int n) noexcept;
    /// Forgets all audio and all unread events.
    void resetStreams() noexcept;
    /// Before `resetStreams` where the audio breaks off in an offline render, as where playback jumps: the detector
    /// hears silence after the run for as long as it takes to report a hit, so that the run's last strokes, heard but
    /// not yet reported, are. Returns where the run ended, for a model that is fit for real time; none when there was
    /// no run, and in real time, where that silence would take the audio thread longer than a small block lasts.
    /// Events at or after that end are the silence's own.
    std::optional<std::int64_t> finishRun() noexcept;

    // Results: audio side.

    /// Whether the block at `blockStart` was the last one accepted, by a model that is fit for real time.
    bool hasResultsFor(std::int64_t blockStart) const noexcept;
    /// Takes a stem's events, oldest first, for a consumer whose block ends at `blockEnd`. Late and stale ones are
    /// dropped; those just behind the horizon move up to it. Valid until the next call.
    std::span<const StemEvent> takeEvents(int stem, std::int64_t blockEnd) noexcept;
    /// If exactly this block was the last one accepted, declares it played: no later event lands before its end.
    void consumeBlock(std::int64_t blockStart, std::int64_t blockEnd) noexcept;
    /// Counts events that the consumer played later than their due time.
    void countLateStarts(int events) noexcept { totals.lateClamps += static_cast<std::uint64_t>(events); }
    /// The probability that an event without a gate of its own has to reach.
    float laneThreshold(int stem) const noexcept;

    /// The hi-hat articulation models (two in a row) for the length of a block; empty when the model has none.
    using ArticulationLoan = Lendable<const dsp::ArticulationModel>::Loan;
    ArticulationLoan borrowArticulationModels() const noexcept;

    const KitSenseCounters& counters() const noexcept { return totals; }

private:
    KitSenseCounters totals;
    std::unique_ptr<ModelSlot> slot;
    std::unique_ptr<StemQueues> queues;
    std::unique_ptr<BlockFeed> feed;
};

} // namespace bt6::kitsense
