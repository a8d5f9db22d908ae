#pragma once

#include "core/FixedList.h"
#include "engine/transport/HostRateCheck.h"
#include "engine/transport/TransportTracker.h"

namespace bt6::engine {

/// Follows the host's transport to say where on the timeline each block lies, and numbers the takes: the runs of
/// audio that were played without a break. Audio thread.
class TakeTracker {
public:
    struct Piece : TransportSegment {
        std::int64_t tag = 0;
    };
    using Pieces = core::FixedList<Piece, 2>;

    /// Two pieces for a block that crosses the end of the loop; none while the host is stopped, gives no position
    /// or, with `checkRate`, runs at another speed.
    Pieces follow(const TransportSnapshot& transport, int frames, bool checkRate) noexcept;

    /// The next block begins a new take, wherever it lies.
    void endTake() noexcept { expectedPosition.reset(); }
    /// Also forgets what the transport did so far.
    void restart() noexcept;

private:
    bool runsAtOwnSpeed(const TransportSnapshot& transport, int frames, TransportKind kind) noexcept;

    TransportTracker tracker;
    HostRateCheck rateCheck;
    std::optional<std::int64_t> expectedPosition;
    /// Tag 1 is that of a source written whole.
    std::int64_t tag = 2;
};

} // namespace bt6::engine
