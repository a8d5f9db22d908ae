#pragma once

#include "core/Fn.h"
#include "map/analysis/AnalysisInput.h"
#include "map/finish/StageTimer.h"
#include "map/finish/WindowResult.h"

#include <atomic>
#include <memory>

namespace bt6::map {

/// One finish window for the owner of the audio to analyse.
struct AnalysisTask {
    std::uint8_t lane = 0;
    finish::FinishWindow window;
    AnalysisInput input;
    std::shared_ptr<std::atomic<bool>> cancel;
    std::shared_ptr<finish::Fwk6> timer;

    /// To be called once, on the message thread: with `finish::resultFromLane`, or with null when there is no result.
    fn::Fn<void(std::shared_ptr<const finish::Fst6>)> completion;
};

} // namespace bt6::map
