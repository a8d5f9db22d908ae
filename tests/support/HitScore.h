#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace bt6::test {

/// Which reported and which played hits found a partner within the tolerance. Both lists ascend; each entry is
/// matched at most once, in time order.
struct HitMatch {
    HitMatch(std::span<const std::int64_t> reported, std::span<const std::int64_t> played, std::int64_t tolerance);

    std::vector<bool> reportedMatched, playedMatched;
};

/// How well reported hits agree with those that were played, over one track or several.
struct HitScore {
    /// Both lists ascend. Each entry is matched at most once.
    void add(std::span<const std::int64_t> reported, std::span<const std::int64_t> played, std::int64_t tolerance);

    double recall() const { return matchCount / playedCount; }
    double fMeasure() const { return 2.0 * matchCount / (playedCount + reportedCount); }

    double matchCount = 0.0;
    double playedCount = 0.0;
    double reportedCount = 0.0;
};

} // namespace bt6::test
