#pragma once

#include "core/RangeSet.h"
#include "midi/time/HostTimeMap.h"
#include "midi/time/LiveMeter.h"
#include "midi/time/LiveTempoLine.h"

namespace bt6::midi {

/// The best-known tempo and meter of the host's song, learned from what the transport has played.
///
/// It forgets what the host contradicts: everything when the rate or the timeline changed, the rest of the song when
/// only a tempo did. Message thread; the snapshots may go anywhere.
class HostTempoMapBuilder {
public:
    /// Takes a span from `HostTempoTracker`.
    void ingest(const HostBlockSpan& span);

    /// Null while nothing is known, and the same pointer until something changes.
    HostTimeMap::Ptr snapshot();

private:
    void checkTimeline(const HostBlockSpan& span);
    void checkMeter(const HostBlockSpan& span);
    bool storeTempo(const HostBlockSpan& span);
    bool storeMeter(const HostBlockSpan& span);
    void addCovered(core::Range range);
    void reset(double sampleRate);
    void meterChanged() noexcept;

    LiveTempoLine tempo;
    LiveMeter meter;
    core::RangeSet covered; ///< the samples that the host has confirmed

    std::uint64_t changeCount = 0, snapshotChangeCount = 0;
    HostTimeMap::Ptr lastSnapshot;
    std::shared_ptr<const HostMeterTable> meterTable; ///< null when out of date
};

} // namespace bt6::midi
