#include "core/bytes/Crc32c.h"
#include "drums/Track.h"
#include "support/HitScore.h"
#include "support/gui/KitSession.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace bt6::test {

TEST(KitModel, TheStarterTrackPlaysKickSnareAndHiHatOnTheirOwnLanesAndOutputs)
{
    constexpr int rate = 48000, twentyMs = rate / 50;
    auto notes = drums::rockBeat(8, 108.0);
    std::erase_if(notes, [](const drums::Note& note) { return note.seconds > 6.8; });
    const auto track = drums::renderTrack(notes, rate, 7.2);
    PluginHost host;
    host.restoreState(starterKitState());

    // The kit's models load in the background, and an offline render waits for them for ten seconds at most: a slow
    // machine can take longer. Each render prepares afresh, so the first bar is rendered until its first kick sounds.
    // The kit map keeps what each render heard where, so every one of them starts at the start of the song.
    const Signal firstBar(track.mix.begin(), track.mix.begin() + rate * 5 / 2);
    const auto firstKick = track.onsets(drums::Drum::Kick).front();
    const auto bounceFromStart = [&](const Signal& input) {
        host.positionSamples = 0;
        return bounceKit(host, input, rate);
    };
    const auto kickHeard = [&](const KitBounce& warmUp) {
        return std::ranges::any_of(warmUp.hits[core::Lane::Kick],
                                   [&](auto hit) { return std::abs(hit - firstKick) < twentyMs; });
    };
    for (int attempt = 0; !kickHeard(bounceFromStart(firstBar)); ++attempt)
        ASSERT_LT(attempt, 30) << "the models never loaded";
    const auto bounce = bounceFromStart(track.mix);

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
    EXPECT_TRUE(bounce.hits[core::Lane::Ride].empty());

    // Every note to the sample: whatever the models' arithmetic is made to skip or share, no note may move.
    std::uint32_t played = fmt::crc32c::initial;
    for (const auto& lane : bounce.hits) {
        const std::uint64_t count = lane.size();
        fmt::crc32c::feed(played, {reinterpret_cast<const std::uint8_t*>(&count), sizeof count});
        fmt::crc32c::feed(played, {reinterpret_cast<const std::uint8_t*>(lane.data()), count * sizeof lane[0]});
    }
    EXPECT_EQ(played, 0x19eecf1bu) << std::hex << played;
}

} // namespace bt6::test
