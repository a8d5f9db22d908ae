#pragma once

#include "drums/Track.h"
#include "support/SessionRig.h"

#include <gtest/gtest.h>

namespace bt6::test {

using Positions = std::vector<std::int64_t>;

/// Five strokes of one sample, so that a replacement by that sample is the track itself.
inline const Signal snare = shortStroke(drums::Drum::Snare);
inline const Positions snareOnsets{10000, 30011, 52345, 70007, 91003};
inline const Signal snareTrack = trackOf(snare, snareOnsets, 256 * 450);

/// Hits with a window but no audio in it, each with its onset 1000 samples before its position.
inline std::vector<map::Hit> plainHits(const Positions& positions, float level = 0.5f)
{
    std::vector<map::Hit> hits;
    for (const auto position : positions)
        hits.push_back({.position = position, .velocity = level, .strength = level, .onsetIndex = 1303});
    return hits;
}

/// A member, or the result of a function, of each element.
auto each(const auto& range, auto project)
{
    std::vector<std::decay_t<std::invoke_result_t<decltype(project), decltype(*range.begin())>>> values;
    std::ranges::transform(range, std::back_inserter(values), project);
    return values;
}

/// Where on the track the plan starts its samples.
inline Positions sampleStarts(const SessionRig& rig)
{
    return each(rig.triggers(), [&](const map::PlanTrigger& trigger) {
        return trigger.triggerTime() - rig.engine->latency();
    });
}

} // namespace bt6::test
