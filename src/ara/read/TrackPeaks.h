#pragma once

#include "ara/plan/RegionTimeline.h"

#include <vector>

namespace bt6::ara {

/// The audio of a track's regions over [start, start + length) of the session's timeline, one value for each
/// sample: the largest magnitude over the channels, or with `mean` their mean. Where regions overlap the one collected
/// last is heard, as in the timeline; a source read at another rate is interpolated linearly. Positions that no region
/// covers, or whose read failed, are NaN. False, with `out` empty, when nothing was read.
///
/// Not the audio thread. It reads from the host.
bool readTrackPeaks(const CollectedRegions& collected, std::int64_t start, std::int64_t length, std::vector<float>& out,
                    bool mean);

} // namespace bt6::ara
