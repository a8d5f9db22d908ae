#pragma once

#include "midi/time/HostBlockSpan.h"
#include "midi/time/Meter.h"

namespace bt6::midi {

/// The time signatures that the host has played so far, for `HostTempoMapBuilder`. Spans must carry a meter.
class LiveMeter {
public:
    enum class Update { Unchanged, Changed, Full };

    /// What is stored at the span's start is another meter, or has another downbeat.
    bool contradicts(const HostBlockSpan& span) const noexcept;

    /// Makes the span's meter hold over the span, and what was known beyond it go on from the next bar line.
    Update update(const HostBlockSpan& span);

    void clear() noexcept { sorted.clear(); }
    bool isFull() const noexcept;
    const std::vector<MeterEntry>& entries() const noexcept { return sorted; }

private:
    const MeterEntry& inForceAt(double ppq) const noexcept { return sorted[meterIndexAt(sorted, ppq)]; }
    bool holdsUntil(const MeterEntry& entry, double endPpq) const noexcept;
    MeterEntry resumptionAt(double ppq) const noexcept;
    void replace(const MeterEntry& entry, double endPpq);
    void insert(const MeterEntry& entry);

    std::vector<MeterEntry> sorted;
};

} // namespace bt6::midi
