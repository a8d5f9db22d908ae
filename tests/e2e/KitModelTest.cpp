#include "drums/Track.h"
#include "support/HitScore.h"
#include "support/gui/KitSession.h"

#include <gtest/gtest.h>

namespace bt6::test {

TEST(KitModel, TheStarterTrackPlaysKickSnareAndHiHatOnTheirOwnLanesAndOutputs)
{
    constexpr int rate = 48000, twentyMs = rate / 50;
    auto notes = drums::rockBeat(8, 108.0);
    std::erase_if(notes, [](const drums::Note& note) { return note.seconds > 6.8; });
    const auto track = drums::renderTrack(notes, rate, 7.2);
    PluginHost host;
    host.restoreState(starterKitState());
    const auto bounce = bounceKit(host, track.mix, rate);

    for (const auto drum : {drums::Drum::Kick, drums::Drum::Snare, drums::Drum::HiHat}) {
        const auto lane = static_cast<int>(drum);
        SCOPED_TRACE(lane);
        const auto onsets = track.onsets(drum);
        HitScore score;
        score.add(bounce.hits[lane], onsets, twentyMs);
        EXPECT_GT(score.fMeasure(), 0.9) << testing::PrintToString(bounce.hits[lane]);

        // The output sounds at each of the lane's hits, and not at the other drums' before them.
        const std::span output(bounce.outputs[lane]);
        for (const auto hit : bounce.hits[lane])
            EXPECT_GT(peak(output.subspan(static_cast<std::size_t>(hit), twentyMs / 2)), 0.001f) << hit;
        EXPECT_LT(peak(output.first(static_cast<std::size_t>(onsets.front() - twentyMs))), 0.001f);
    }
    EXPECT_TRUE(bounce.hits[Lane::Ride].empty());
}

} // namespace bt6::test
