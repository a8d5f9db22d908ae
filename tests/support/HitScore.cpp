/*
 * Pairs reported with played hits in one walk over both ascending lists, and sums the pairs and
 * list lengths over several tracks.
 */
#include "support/HitScore.h"

#include <algorithm>
#include <cstdlib>

namespace bt6::test {

HitMatch::HitMatch(std::span<const std::int64_t> reported, std::span<const std::int64_t> played, std::int64_t tolerance)
    : reportedMatched(reported.size()), playedMatched(played.size())
{
    for (std::size_t r = 0, p = 0; r < reported.size() && p < played.size();) {
        const std::int64_t lateness = reported[r] - played[p];
        const bool matches = std::abs(lateness) <= tolerance;
        if (matches)
            reportedMatched[r] = playedMatched[p] = true;
        // Without a match the earlier entry is dropped. With tolerance 10, reported {100, 205} and
        // played {150, 200}, 100 goes, then 150, and 205 pairs with 200.
        p += matches || lateness > 0 ? 1 : 0;
        r += matches || lateness < 0 ? 1 : 0;
    }
}

void HitScore::add(std::span<const std::int64_t> reported, std::span<const std::int64_t> played, std::int64_t tolerance)
{
    reportedCount += static_cast<double>(reported.size());
    playedCount += static_cast<double>(played.size());
    matchCount += static_cast<double>(std::ranges::count(HitMatch(reported, played, tolerance).playedMatched, true));
}

} // namespace bt6::test
