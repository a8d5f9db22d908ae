#pragma once

#include "engine/bank/ArticulationClassifier.h"
#include "engine/bank/ClassVizTap.h"
#include "engine/hits/HitReport.h"

namespace bt6::engine {

using HitReports = core::FixedList<HitReport, 128>;

/// Reports the played hits for the MIDI output and the trigger range overlay. A hi-hat or tom hit that has no
/// articulation yet is held back until that can be measured, unless its note does not depend on it: then the note
/// goes out in time and only the measured value follows, to the overlay. Audio thread.
class HitReporter {
public:
    HitReporter(core::PerLane<Lane>& bankLanes, ArticulationClassifier& bankClassifier) noexcept
        : allLanes(bankLanes), classifier(bankClassifier)
    {}

    void forget(int lane) noexcept { pending[lane].clear(); }

    /// Before the segment's reports.
    void streamArticulationAudio() noexcept;

    /// Appends those of one lane. `segmentOffset` is where the segment starts in its block.
    void collectHitReports(int lane, int segmentOffset, HitReports& out) noexcept;

    /// Any thread. Null for the lanes without articulations.
    ClassVizTap* tapOf(int lane) noexcept
    {
        return lane == core::lanes::Hat ? &hatTap : lane == core::lanes::Toms ? &tomTap : nullptr;
    }

private:
    struct PendingReport {
        HitReport report;
        std::int64_t position = 0;
        bool remember = true;
        bool noteSent = false;     ///< only its value is still owed, to the overlay
        float playedValue = -1.0f; ///< the hi-hat openness in force when the hit was made, which chose its sample
    };

    HitReport reportOf(int lane, const HitRecord& hit) const noexcept;
    bool measure(PendingReport& waiting) noexcept;
    bool noteAwaitsValue(int lane) const noexcept;
    void emit(HitReport report, int segmentOffset, HitReports& out) noexcept;
    void showOnOverlay(const HitReport& report) noexcept;

    core::PerLane<Lane>& allLanes;
    ArticulationClassifier& classifier;
    core::PerLane<core::FixedList<PendingReport, 16>> pending;
    ClassVizTap hatTap;
    ClassVizTap tomTap;
};

} // namespace bt6::engine
