/*
 * Turns parameter names into catalogue rows and assembles the finished index of all lanes and the
 * globals, noting on the way whether a name was missing.
 */
#include "params/ParamIndex.h"

#include <algorithm>

namespace bt6::params {

int RowFinder::row(std::string_view suffix)
{
    const int found = scope ? indexOfLaneParam(*scope, suffix) : kNoRow;
    // A miss clears the flag for good, since a later hit cannot set it again.
    allFound = allFound && found != kNoRow;
    return found;
}

EqIndex LaneParamIndex::eqRows(const char* bandPrefix)
{
    // Four post-EQ controls take over rows found earlier: "eq.post.b2.freq" yields the row of
    // "eq.freq". The remaining names go through the ordinary lookup.
    const auto control = [&](const std::string& suffix) {
        if (suffix == "eq.post.b1.gain")
            return eqLow;
        if (suffix == "eq.post.b2.freq")
            return eqFreq;
        if (suffix == "eq.post.b2.gain")
            return eqMid;
        if (suffix == "eq.post.b3.gain")
            return eqHigh;
        return row(suffix);
    };

    EqIndex bands;
    for (int i = 0; i < kEqBandCount; ++i) {
        const auto band = bandPrefix + std::to_string(i + 1);
        bands[i] = {control(band + ".on"), control(band + ".type"), control(band + ".freq"), control(band + ".gain"),
                    control(band + ".q")};
    }
    return bands;
}

ParamIndex ParamIndex::build()
{
    ParamIndex index;
    for (int lane = 0; lane < core::laneCount; ++lane)
        index.lanes[lane] = LaneParamIndex(lane);
    index.globals = GlobalParamIndex(kGlobal);
    index.complete = index.globals.isComplete() && std::ranges::all_of(index.lanes, &LaneParamIndex::isComplete);
    return index;
}

} // namespace bt6::params
