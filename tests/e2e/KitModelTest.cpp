#include "drums/Track.h"
#include "support/HitScore.h"
#include "support/gui/KitSession.h"

#include <gtest/gtest.h>

namespace bt6::test {

TEST(KitModel, TheStarterTrackPlaysKickSnareAndHiHatOnTheirOwnLanesAndOutputs)
{
    constexpr int rate = 48000, twentyMs = rate / 50;
    const auto track = drums::renderTrack(drums::rockBeat(8, 108.0), rate, 7.0);
    PluginHost host;
    host.restoreState(starterKitState());
    const auto bounce = bounceKit(host, track.mix, rate);

    for (const auto drum : {drums::Drum::Kick, drums::Drum::Snare, drums::Drum::HiHat}) {
        const auto lane = static_cast<int>(drum);
        SCOPED_TRACE(lane);
        auto onsets = track.onsets(drum);
        std::erase_if(onsets, [&](auto onset) { return onset + twentyMs > std::ssize(track.mix); });
        HitScore score;
        score.add(bounce.hits[lane], onsets, twentyMs);
        EXPECT_GT(score.fMeasure(), 0.9) << testing::PrintToString(bounce.hits[lane]);

        // The output rises at this drum's first hit, and not at those of the others before it.
        const std::span output(bounce.outputs[lane]);
        const auto first = static_cast<std::size_t>(onsets.front());
        EXPECT_GT(peak(output.subspan(first, twentyMs)), 0.01f);
        EXPECT_LT(peak(output.first(first - twentyMs)), 0.001f);
    }
    EXPECT_TRUE(bounce.hits[Lane::Ride].empty());
}

} // namespace bt6::test
