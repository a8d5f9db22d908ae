#pragma once

#include "dsp/detect/TriggerDetector.h"
#include "map/hits/HitMap.h"
#include "map/pass/PassContext.h"
#include "map/pass/PassStats.h"

namespace bt6::map {

/// A hit whose alignment the pass left to a background job.
struct MeasureRequest {
    std::uint8_t lane = 0;
    std::int64_t position = 0;
    int sample = 0;
    std::uint32_t instrumentHash = 0;
    std::uint32_t captureSerial = 0;
    std::int64_t sourcePosition = 0;
    int trackedOnset = noOnset; ///< where the tracker placed the stroke in the window (`PassContext::onsetsTracked`)
    bool kitStem = false;       ///< `PassContext::kitStems`
};

struct PassResult {
    TriggerPlan plan;
    PassStats stats;
    std::vector<MeasureRequest> measureRequests;
    std::unique_ptr<detect::Al6> detector; ///< the last that measured, to go on with; may be null
};

/// Compiles a map into a plan: applies the edits, drops weak hits and duplicates, chooses each hit's sample as the
/// lane would, and lines it up with the recording. What it measures it caches in the map's hits, so that the next
/// pass need not. Not the audio thread.
PassResult runDetectionPass(HitMap& map, const PassContext& context);

/// By the time at which they start.
void sortLaneTriggers(TriggerPlan& plan);

} // namespace bt6::map
