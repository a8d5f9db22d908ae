#pragma once

#include "core/threads/SpscRing.h"
#include "core/threads/Worker.h"
#include "engine/audition/AuditionArchive.h"
#include "engine/audition/TakeTracker.h"

#include <condition_variable>
#include <mutex>

namespace bt6 {

/// Keeps the audio that passed through the processor, filed by its place on the host's timeline, for the editors and
/// the track analysis to read back long afterwards.
///
/// The audio thread queues its blocks, and a worker files them in a temporary archive. A reader first waits for the
/// worker to file everything that was queued before the call.
class OriginalAuditionCache {
public:
    using Archive = engine::AuditionArchive;
    /// One pointer for each source, or null.
    using ChannelPointers = std::array<const float*, engine::auditionSources>;

    /// The stems lag behind the input, so each follows the transport by itself.
    enum class Feed : std::uint8_t { Stems, MainInput };
    enum class ReadResult : std::uint8_t { Read, Unavailable, GaveUp };

    /// Running totals, for the diagnostics.
    struct Counters {
        std::uint64_t overflows = 0;
        std::uint64_t offlineWaits = 0;
        std::uint64_t lostWrites = 0;

        bool operator==(const Counters&) const = default;
    };

    /// Not the audio thread. Starts the worker on first use; false when it cannot be started.
    bool isReady();

    /// @name Audio thread.
    /// @{

    /// Queues the sources whose bits are set in `sourceMask`. Without `record`, or without its pointers, a source
    /// forgets what it had for the block. The sources set in `silentMask` are known to be +0 over the block. Does
    /// nothing before `isReady`.
    void processBlock(Feed feed, const ChannelPointers& left, const ChannelPointers& right, unsigned sourceMask,
                      const engine::TransportSnapshot& transport, int frames, bool record,
                      unsigned silentMask = 0) noexcept;
    /// When the queue is full, an offline render waits for the worker. In real time the whole cache is given up.
    void setOfflineWait(bool offline) noexcept
    {
        // Told on every block: a store that serialises the processor is kept for a change.
        if (offlineWait.load(std::memory_order_relaxed) != offline)
            offlineWait = offline;
    }
    /// @}

    /// @name Not the audio thread.
    /// Without a cancel flag, the wait for the worker ends after 250 ms; with one, when it is raised.
    /// @{

    /// Interleaved stereo, up to the end of the take that holds `start`. `out` is empty unless the result is `Read`.
    ReadResult readRange(int source, std::int64_t start, std::int64_t frames, std::vector<float>& out,
                         const std::atomic<bool>* cancel = nullptr);
    /// The takes that overlap [from, to), unclipped and in order. False when there is none.
    bool listRanges(int source, std::int64_t from, std::int64_t to, std::vector<engine::TaggedRange>& out,
                    const std::atomic<bool>* cancel = nullptr);
    /// Makes a finished archive the cache's content; what is played later is filed over it.
    void adoptArchive(std::shared_ptr<Archive> finished);
    /// @}

    /// @name Any thread.
    /// @{

    /// Discards everything recorded.
    void invalidate() noexcept { ++currentGeneration; }
    std::uint64_t generation() const noexcept { return currentGeneration; }
    /// From now on, blocks are passed over while the host's timeline runs at another speed than its audio.
    void enableRateCheck() noexcept { rateCheckEnabled = true; }
    Counters counters() const noexcept { return {overflows, offlineWaits, lostWrites}; }
    /// @}

private:
    static constexpr int messageFrames = 256;

    struct BlockMessage {
        std::uint64_t generation = 0;
        std::int64_t tag = 0;
        std::int64_t position = 0;
        int source = 0;
        int frames = 0;
        bool hasAudio = false;
        bool silent = false; ///< the audio is +0, which the worker writes in its place
        std::array<float, 2 * messageFrames> audio{};

        std::span<float> samples() noexcept { return std::span(audio).first(static_cast<std::size_t>(2 * frames)); }
    };

    struct FeedState {
        engine::TakeTracker takes;
        std::uint64_t generation = 0;
    };

    bool queuePiece(const engine::TakeTracker::Piece& piece, std::uint64_t generation, const ChannelPointers& left,
                    const ChannelPointers& right, unsigned sourceMask, unsigned silentMask) noexcept;
    BlockMessage* claimMessage() noexcept;

    void run();
    void dropStaleArchive();
    void file(BlockMessage& message);

    template <class Use>
    ReadResult withFiledArchive(const std::atomic<bool>* cancel, Use use);

    std::unique_ptr<core::SpscRing<BlockMessage, 2048>> ring;
    std::atomic<bool> started = false;
    std::mutex startMutex;

    std::atomic<std::uint64_t> currentGeneration = 1;
    std::atomic<std::uint64_t> queuedCount = 0;
    std::atomic<std::uint64_t> filedCount = 0;
    std::atomic<std::uint64_t> overflows = 0, offlineWaits = 0, lostWrites = 0;

    std::array<FeedState, 2> feeds;
    std::atomic<bool> offlineWait = false;
    std::atomic<bool> rateCheckEnabled = false;

    std::mutex archiveMutex;
    std::condition_variable messageFiled;
    std::shared_ptr<Archive> archive;
    std::uint64_t archiveGeneration = 0;

    core::Worker worker;
};

} // namespace bt6
