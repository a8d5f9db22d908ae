#pragma once

#include "core/Lane.h"
#include "engine/StereoSpan.h"

#include <optional>

namespace bt6::engine {

/// Everything the engine hears in one block. A pair may be absent; a lane without one hears silence.
struct LaneInputSet {
    ConstStereoSpan mainIn; ///< the original signal
    core::PerLane<ConstStereoSpan> laneIn;
    ConstStereoSpan kitBus; ///< what the separator assigned to no lane
    int frames = 0;
    core::PerLane<bool> laneFed{true, true, true, true, true, true}; ///< only these lanes are heard and captured
    bool rangeMode = false;    ///< the lanes hear stems, so the capture feed reports for the kit map
    bool captureOff = false;   ///< nothing of this block is to be captured
    bool modelFeed = true;     ///< the kit model listens to `mainIn`, `laneIn` and `kitBus`
    /// The lanes are unfed only because the host sends silence after a jump, which is not the track yet: no stem is
    /// missing.
    bool awaitsAudio = false;
    ConstStereoSpan sparePair; ///< the input ahead of the separator's delay, for the kit model's side channel
    std::optional<core::PerLane<ConstStereoSpan>> extraPairs; ///< stems for the kit model to warm up on, unheard
    /// Proven +0 throughout by the input guard's scan, which the stages that would ask again rely on; false where
    /// nobody looked. An absent pair counts as +0, which is what a lane without one hears. A caller that has
    /// already scanned the main pair may set `mainSilent`, and the guard does not scan it again.
    bool mainSilent = false;
    core::PerLane<bool> laneSilent{};

    /// One lane hears `source`; the others hear nothing.
    static LaneInputSet forSingleLane(ConstStereoSpan source, int lane) noexcept
    {
        LaneInputSet set;
        set.mainIn = source;
        set.frames = source.frames();
        set.laneFed = {};
        if (core::isLane(lane)) {
            set.laneIn[static_cast<std::size_t>(lane)] = source;
            set.laneFed[static_cast<std::size_t>(lane)] = true;
        }
        return set;
    }

    template <typename Visit>
    void forEachPair(Visit&& visit) noexcept
    {
        visit(mainIn);
        visit(kitBus);
        visit(sparePair);
        for (auto& pair : laneIn)
            visit(pair);
        if (extraPairs)
            for (auto& pair : *extraPairs)
                visit(pair);
    }

    LaneInputSet slice(int offset, int count) const noexcept
    {
        LaneInputSet part = *this;
        part.frames = count;
        part.forEachPair([=](ConstStereoSpan& pair) { pair = pair.slice(offset, count); });
        return part;
    }
};

} // namespace bt6::engine
