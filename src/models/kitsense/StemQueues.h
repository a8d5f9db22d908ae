#pragma once

#include "core/FixedList.h"
#include "models/Stems.h"
#include "models/kitsense/KitSenseStatus.h"
#include "models/kitsense/StemEvent.h"

#include <optional>

namespace bt6::kitsense {

/// The events that wait for their consumer, and the rules for those that come too late. Audio thread.
class StemQueues final : public EventSink {
public:
    explicit StemQueues(KitSenseCounters& totals) noexcept : counters(totals) { configure(modelRate); }

    void configure(double sampleRate) noexcept;
    void clear() noexcept;

    void pushEvent(int stem, const StemEvent& event) noexcept override;
    std::span<const StemEvent> take(int stem, std::int64_t blockEnd) noexcept;

    /// Everything before `position` has been played.
    void setHorizon(std::int64_t position) noexcept;

private:
    using Queue = core::FixedList<StemEvent, stemQueueCapacity>;

    KitSenseCounters& counters;
    std::int64_t staleWindow = 0;
    std::int64_t maxLateness = 0;
    std::optional<std::int64_t> horizon;
    std::array<Queue, stemCount> queues;
    Queue taken;
};

} // namespace bt6::kitsense
