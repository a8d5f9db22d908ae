#include "support/HitScore.h"

#include <cstdlib>

namespace bt6::test {

void HitScore::add(std::span<const std::int64_t> reported, std::span<const std::int64_t> played, std::int64_t tolerance)
{
    reportedCount += static_cast<double>(reported.size());
    playedCount += static_cast<double>(played.size());
    while (!reported.empty() && !played.empty()) {
        const std::int64_t lateness = reported.front() - played.front();
        const bool matches = std::abs(lateness) <= tolerance;
        matchCount += matches;
        played = played.subspan(matches || lateness > 0 ? 1 : 0);
        reported = reported.subspan(matches || lateness < 0 ? 1 : 0);
    }
}

} // namespace bt6::test
