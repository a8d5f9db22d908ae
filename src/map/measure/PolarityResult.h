#pragma once

#include "map/measure/MeasuredHitKey.h"
#include "map/pass/PolarityVote.h"

#include <vector>

namespace bt6::map {

/// Apr6, a polarity result: the outcome of one lane's polarity vote.
struct Apr6 {
    int lane = 0;
    PolarityTally tally;
    std::vector<Arf6> voted;
};

} // namespace bt6::map
