#include "map/kit/HeardOverMap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <random>

namespace bt6::test {
namespace {

using map::HeardOverMap;

/// Every hit heard, oldest first, walked whole for each question: what the index must agree with.
struct EveryHitHeard {
    std::size_t capacity;
    std::deque<HeardOverMap::Heard> heard;

    void add(const engine::CaptureJob& hit, std::uint32_t serial)
    {
        heard.push_back({hit, serial});
        if (heard.size() > capacity)
            heard.pop_front();
    }

    std::vector<HeardOverMap::Heard> takeIn(const core::PerLane<core::RangeSet>& ranges)
    {
        std::vector<HeardOverMap::Heard> taken;
        std::erase_if(heard, [&](const HeardOverMap::Heard& each) {
            if (!ranges[each.hit.lane].contains(each.hit.position))
                return false;
            taken.push_back(each);
            return true;
        });
        return taken;
    }

    void dropOtherRuns(int lane, core::Range stretch, std::int64_t runId)
    {
        std::erase_if(heard, [&](const HeardOverMap::Heard& each) {
            return each.hit.lane == lane && each.hit.rangeId != runId && stretch.contains(each.hit.position);
        });
    }
};

/// Lane, position, run and serial: all that tells two heard hits apart.
auto identities(const std::vector<HeardOverMap::Heard>& heard)
{
    std::vector<std::tuple<int, std::int64_t, std::int64_t, std::uint32_t>> rows;
    for (const auto& [hit, serial] : heard)
        rows.emplace_back(hit.lane, hit.position, hit.rangeId, serial);
    return rows;
}

// A loop's passes over a few seconds of every lane, with stretches reported as they are heard, stretches of other audio
// taken in, and more hits than fit: hits heard twice at one position, at the edges of a stretch, of several runs.
TEST(HeardOverMap, KeepsAndTakesTheHitsThatAWalkOverEveryOneKeepsAndTakes)
{
    constexpr std::size_t capacity = 300;
    constexpr std::int64_t loopFrames = 96000, stretchFrames = 480, edgeFrames = stretchFrames / 3;
    HeardOverMap index(capacity);
    EveryHitHeard reference{capacity, {}};
    std::mt19937 random(7);
    const auto draw = [&](std::int64_t below) {
        return std::uniform_int_distribution<std::int64_t>(0, below - 1)(random);
    };

    std::uint32_t serial = 0;
    bool filled = false;
    for (std::int64_t run = 1; run <= 12; ++run) {
        for (std::int64_t start = 0; start < loopFrames; start += stretchFrames) {
            for (int hits = static_cast<int>(draw(3)); hits > 0; --hits) {
                // Half land on a grid that earlier passes and the ends of stretches and ranges share.
                const std::int64_t position = draw(2) == 0 ? start + draw(4) * edgeFrames : start + draw(stretchFrames);
                const engine::CaptureJob hit{.position = position,
                                             .lane = static_cast<std::uint8_t>(draw(core::laneCount)),
                                             .rangeMode = true,
                                             .rangeId = run};
                const std::uint32_t heardSerial = draw(4) == 0 ? 0 : ++serial;
                index.add(hit, heardSerial);
                reference.add(hit, heardSerial);
                filled |= reference.heard.size() == capacity;
            }
            const int lane = static_cast<int>(draw(core::laneCount));
            index.dropOtherRuns(lane, {start, start + stretchFrames}, run);
            reference.dropOtherRuns(lane, {start, start + stretchFrames}, run);
            if (draw(40) == 0) {
                core::PerLane<core::RangeSet> ranges;
                for (auto& each : ranges)
                    for (int count = static_cast<int>(draw(3)); count > 0; --count) {
                        const auto from = draw(loopFrames / edgeFrames) * edgeFrames;
                        each.add({from, from + draw(50) * edgeFrames});
                    }
                ASSERT_EQ(identities(index.takeIn(ranges)), identities(reference.takeIn(ranges)))
                    << run << " " << start;
            }
            ASSERT_EQ(identities(index.all()), identities(std::vector(reference.heard.begin(), reference.heard.end())))
                << run << " " << start;
        }
    }
    EXPECT_TRUE(filled) << "the oldest hits never had to go";
}

} // namespace
} // namespace bt6::test
