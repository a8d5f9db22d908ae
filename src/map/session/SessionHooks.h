#pragma once

#include "map/JobRunners.h"
#include "map/kit/HatOpennessProbe.h"

namespace bt6::map {

/// What a session needs of its owner. Any of them may be empty; the work that depends on it is then left undone, or
/// done at once where that is possible.
struct SessionHooks : JobRunners {
    /// The probe for the next job that measures the kit map's hi-hats; an empty one without a hi-hat model.
    fn::Fn<HatProbe()> pedalJobHook;

    /// Whether hit stamps are made, used and saved. Empty lets them through.
    fn::Fn<bool()> stampFilter;

    bool canRunJobs() const noexcept { return analysisRunner && jobHook; }
};

} // namespace bt6::map
