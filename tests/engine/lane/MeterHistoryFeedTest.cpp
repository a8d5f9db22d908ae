#include "drums/Track.h"
#include "support/EngineRig.h"

#include <gtest/gtest.h>

namespace bt6::test {
namespace {

using drums::Drum;

struct Counts {
    std::uint64_t pre = 0, post = 0, scopeA = 0, scopeB = 0;
    bool operator==(const Counts&) const = default;
};

Counts countsOf(const dsp::MeterHistory& history)
{
    return {history.first.writeCount(), history.second.writeCount(), history.scopeA.writeCount(),
            history.scopeB.writeCount()};
}

// The displays' rings cost the audio thread nothing while no display reads them, and fill once one does, on a lane
// that plays as on one that idles; what is heard is the same either way.
TEST(MeterHistoryFeed, FillsOnlyWhileAReaderIsAttached)
{
    EngineRig watched, unwatched;
    for (auto* rig : {&watched, &unwatched})
        rig->load(shortStroke(Drum::Snare, rig->rate, 0.1, 7));
    const auto input = trackOf(shortStroke(Drum::Snare), {3000, 20000}, 44100);

    for (int lane = 0; lane < core::laneCount; ++lane)
        watched.engine->lane(lane).effects.history.attachReader();
    const auto heard = watched.render(input);
    const auto heardUnwatched = unwatched.render(input);
    EXPECT_EQ(heard, heardUnwatched);

    const int playing = static_cast<int>(watched.lane), idle = (playing + 1) % core::laneCount;
    for (const int lane : {playing, idle}) {
        const auto fed = countsOf(watched.engine->lane(lane).effects.history);
        EXPECT_GT(fed.pre, 0u) << lane;
        EXPECT_GT(fed.post, 0u) << lane;
        EXPECT_GT(fed.scopeA, 0u) << lane;
        EXPECT_GT(fed.scopeB, 0u) << lane;
        EXPECT_EQ(countsOf(unwatched.engine->lane(lane).effects.history), Counts{}) << lane;
    }

    // Once the last reader has gone, the rings stand still.
    for (int lane = 0; lane < core::laneCount; ++lane)
        watched.engine->lane(lane).effects.history.detachReader();
    const auto before = countsOf(watched.engine->lane(playing).effects.history);
    watched.render(input);
    EXPECT_EQ(countsOf(watched.engine->lane(playing).effects.history), before);
}

} // namespace
} // namespace bt6::test
