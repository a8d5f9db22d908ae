#pragma once

#include "engine/transport/HostRateCheck.h"
#include "engine/transport/TransportTracker.h"

#include <atomic>

namespace bt6::engine {

/// What a block means for the engine.
struct TransportVerdict {
    TransportStep step; ///< its kind allows for seams, rewinds and varispeed
    bool started = false;
    /// When the block makes an announced step: where playback would have gone on without it.
    std::optional<std::int64_t> seamFrom;
    /// When the block jumps while playback goes on: where it would have gone on without the jump.
    std::optional<std::int64_t> jumpFrom;
    HostRateResult rate;
};

/// Follows the host's transport from block to block. Audio thread, unless stated.
class TransportFollower {
public:
    /// `latency` is how long planned hits stay off after varispeed ends.
    TransportVerdict follow(const TransportSnapshot& transport, int frames, std::int64_t latency) noexcept;

    /// As if the transport had stopped. True when it had been playing.
    bool reset() noexcept;

    /// Announces that within `blocks` blocks playback will step from `expected` to `position`, which is then no jump.
    /// For a move of playback that the program makes itself; the host's own moves are jumps.
    void armSeam(std::int64_t expected, std::int64_t position, int blocks) noexcept;

    /// Of the last block.
    TransportKind kind() const noexcept { return lastKind; }

    /// @name Any thread.
    /// @{
    std::atomic<bool> hostPlaying{false};
    /// As the host's latest block says from its start, before the engine has heard it: that block may first wait for
    /// the message thread.
    std::atomic<bool> blockPlaying{false};
    /// Grows when a block plays after one that did not, once `hostPlaying` says so.
    std::atomic<std::uint64_t> playbackStarts{0};
    std::atomic<double> currentRatio{1.0}; ///< of the host's timeline to its audio, while that is locked
    std::atomic<std::uint64_t> seamHits{0};
    std::atomic<std::uint64_t> rewinds{0};
    std::atomic<std::uint64_t> rateLockEvents{0};
    std::atomic<std::uint64_t> rateLockedBlocks{0};
    std::atomic<std::uint64_t> stallResets{0};
    /// @}

private:
    struct Seam {
        std::int64_t expected = -1;
        std::int64_t position = -1;
        int blocksLeft = 0;
    };

    bool takeSeam(const TransportSnapshot& transport) noexcept;
    bool isRewind(const TransportSnapshot& transport, std::int64_t expected) const noexcept;
    bool returnsToLanding(const TransportSnapshot& transport) const noexcept;
    void noteRate(const HostRateResult& rate) noexcept;

    TransportTracker tracker;
    HostRateCheck hostRate;
    Seam seam;
    bool rateLocked = false;
    bool lastPlaying = false;
    int lastFrames = 0;
    TransportKind lastKind = TransportKind::Continuous;
    /// Where the present playback started, or where its last jump brought it.
    std::optional<std::int64_t> landing;
};

} // namespace bt6::engine
