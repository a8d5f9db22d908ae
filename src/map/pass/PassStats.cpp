/*
 * Files one lane's polarity tally under the pass's per-lane counters, keeping the verdict apart
 * from whether there was one at all.
 */
#include "map/pass/PassStats.h"

#include "map/pass/PolarityVote.h"

namespace bt6::map {

void PassStats::noteVote(int lane, const PolarityTally& tally) noexcept
{
    const auto decision = tally.decide();
    voteRan[lane] = true;
    undecided[lane] = !decision;
    polarityInverted[lane] = decision.value_or(false);
    voteMeasured[lane] = tally.measured;
    flipVotes[lane] = tally.flipVotes;
    keepVotes[lane] = tally.keepVotes;
}

} // namespace bt6::map
