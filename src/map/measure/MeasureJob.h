#pragma once

#include "core/Fn.h"
#include "map/measure/LaneMeasurer.h"
#include "map/measure/MeasureBatch.h"
#include "map/measure/MeasureItem.h"
#include "map/measure/MeasureProgress.h"
#include "map/pass/DetectionPass.h"

#include <memory>
#include <optional>
#include <vector>

namespace bt6::map {

/// The alignments that a pass has left for later. It refers to nothing of the session, so any thread can run it.
struct MeasureJob {
    std::vector<Aw6> items; ///< in the order in which each lane's are to be measured
    LaneInstruments instruments;
    core::PerLane<engine::DetectSettings> laneSettings;
    core::PerLane<std::optional<bool>> polarity;
    detect::DetectorSettings detectorSettings;
    bool fileBacked = false;

    std::optional<FocusWindows> focus;         ///< measured first, and delivered as soon as they are done
    std::optional<std::int64_t> earlyPosition; ///< the first hit in focus from here on is delivered at once
    core::PerLane<LaneMeasurer> measurers;     ///< to go on with; the job leaves its own here
    std::shared_ptr<Ajp6> progress;

    bool isInFocus(const Aw6& item) const noexcept { return focus && focus->contains(item.request.position); }
};

/// Hands `deliver` batches on the way, and returns what is left when it has finished or was told to stop.
MeasureBatch runMeasureJob(MeasureJob& job, const fn::Fn<void(MeasureBatch)>& deliver);

} // namespace bt6::map
