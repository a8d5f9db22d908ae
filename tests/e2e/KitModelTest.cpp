#include "core/bytes/Crc32c.h"
#include "drums/Track.h"
#include "support/HitScore.h"
#include "support/gui/KitSession.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>

namespace bt6::test {

namespace {

constexpr int rate = 48000, twentyMs = rate / 50;
/// Every note of the starter track to the sample: whatever the models' arithmetic is made to skip or share, no note
/// may move.
constexpr std::uint32_t starterTrackNotes = 0x15836b66u;

/// The track through a fresh render from its start, once the kit's models have loaded.
///
/// They load in the background, and an offline render waits for them for ten seconds at most: a slow machine can take
/// longer. Each render prepares afresh, so the track's first 2.5 s are rendered until its first kick sounds. The kit
/// map keeps what each render heard where, so every one of them starts at the start of the song.
KitBounce bounceOnceLoaded(PluginHost& host, const drums::Track& track, std::chrono::milliseconds messageThreadLate = {})
{
    const Signal firstPart(track.mix.begin(), track.mix.begin() + rate * 5 / 2);
    const auto firstKick = track.onsets(drums::Drum::Kick).front();
    const auto bounceFromStart = [&](const Signal& input) {
        host.positionSamples = 0;
        return bounceKit(host, input, rate, messageThreadLate);
    };
    const auto kickHeard = [&](const KitBounce& warmUp) {
        return std::ranges::any_of(warmUp.hits[core::Lane::Kick],
                                   [&](auto hit) { return std::abs(hit - firstKick) < twentyMs; });
    };
    for (int attempt = 0; !kickHeard(bounceFromStart(firstPart)); ++attempt)
        if (attempt == 30)
            throw std::runtime_error("the models never loaded");
    return bounceFromStart(track.mix);
}

std::uint32_t notesPin(const KitBounce& bounce)
{
    std::uint32_t played = fmt::crc32c::initial;
    for (const auto& lane : bounce.hits) {
        const std::uint64_t count = lane.size();
        fmt::crc32c::feed(played, {reinterpret_cast<const std::uint8_t*>(&count), sizeof count});
        fmt::crc32c::feed(played, {reinterpret_cast<const std::uint8_t*>(lane.data()), count * sizeof lane[0]});
    }
    return played;
}

drums::Track starterTrack()
{
    auto notes = drums::rockBeat(8, 108.0);
    std::erase_if(notes, [](const drums::Note& note) { return note.seconds > 6.8; });
    return drums::renderTrack(notes, rate, 7.2);
}

double fMeasure(const KitBounce& bounce, const drums::Track& track, drums::Drum drum)
{
    HitScore score;
    score.add(bounce.hits[static_cast<int>(drum)], track.onsets(drum), twentyMs);
    return score.fMeasure();
}

} // namespace

TEST(KitModel, TheStarterTrackPlaysKickSnareAndHiHatOnTheirOwnLanesAndOutputs)
{
    const auto track = starterTrack();
    PluginHost host;
    host.restoreState(starterKitState());
    const auto bounce = bounceOnceLoaded(host, track);

    for (const auto drum : {drums::Drum::Kick, drums::Drum::Snare, drums::Drum::HiHat}) {
        const auto lane = static_cast<int>(drum);
        SCOPED_TRACE(lane);
        const auto onsets = track.onsets(drum);
        EXPECT_GT(fMeasure(bounce, track, drum), 0.9) << testing::PrintToString(bounce.hits[lane]);

        // The output sounds at each of the lane's hits, and not at the other drums' before them.
        const std::span output(bounce.outputs[lane]);
        for (const auto hit : bounce.hits[lane])
            EXPECT_GT(peak(output.subspan(static_cast<std::size_t>(hit), twentyMs / 2)), 0.001f) << hit;
        EXPECT_LT(peak(output.first(static_cast<std::size_t>(onsets.front() - twentyMs))), 0.001f);
    }
    EXPECT_TRUE(bounce.hits[core::Lane::Ride].empty());
    EXPECT_EQ(notesPin(bounce), starterTrackNotes) << std::hex << notesPin(bounce);
}

// What a render captures goes into the kit map on the message thread, and the next render plays from that map. On a
// busy machine the message thread comes round late, after the next render has begun: that render must still play
// from the whole map, and give the notes that it gives on an idle one.
TEST(KitModel, TheStarterTrackKeepsItsNotesWhenTheMessageThreadIsLate)
{
    using namespace std::chrono_literals;
    PluginHost host;
    host.restoreState(starterKitState());
    const auto bounce = bounceOnceLoaded(host, starterTrack(), 2s);
    EXPECT_EQ(notesPin(bounce), starterTrackNotes) << std::hex << notesPin(bounce);
}

// A converter or a preamp that adds a DC offset from the take's first sample on, half a second before its first
// stroke: the separator and the models hear the take as they would without it.
TEST(KitModel, ATakeWithADcOffsetGivesTheNotesOfTheSameTakeWithout)
{
    auto notes = drums::rockBeat(8, 108.0);
    std::erase_if(notes, [](const drums::Note& note) { return note.seconds > 6.8; });
    for (auto& note : notes)
        note.seconds += 0.5;
    const auto clean = drums::renderTrack(notes, rate, 7.7);
    PluginHost host;
    host.restoreState(starterKitState());
    const auto cleanBounce = bounceOnceLoaded(host, clean);
    for (const float offset : {0.01f, 0.05f}) {
        auto take = clean;
        for (float& sample : take.mix)
            sample += offset;
        PluginHost offsetHost;
        offsetHost.restoreState(starterKitState());
        const auto bounce = bounceOnceLoaded(offsetHost, take);
        for (int lane = 0; lane < core::laneCount; ++lane) {
            const auto& expected = cleanBounce.hits[lane];
            const auto& hits = bounce.hits[lane];
            ASSERT_EQ(hits.size(), expected.size()) << offset << ", lane " << lane << ": "
                                                     << testing::PrintToString(hits) << " against "
                                                     << testing::PrintToString(expected);
            for (std::size_t i = 0; i < hits.size(); ++i)
                EXPECT_NEAR(hits[i], expected[i], rate / 10000) << offset << ", lane " << lane << ", hit " << i;
        }
    }
}

// A kick under a floor tom and a snare, and a kick under a hat: each of them plays its own lane, once. The tom lane is
// not judged here, for the shipped onset network hears next to nothing of this synthesizer's floor tom under the
// other two (a probability of 0.02 to 0.05); nor are the hat's notes on those strokes, which the network also reports.
TEST(KitModel, DrumsStruckTogetherKeepTheirNotes)
{
    constexpr float shellGain = 0.5f, metalGain = 0.28f;
    constexpr int bars = 8;
    std::vector<drums::Note> notes;
    for (int bar = 0; bar < bars; ++bar) {
        const double hatAt = 0.25 + 1.0 * bar, tomAt = hatAt + 0.5;
        const auto seed = static_cast<std::uint32_t>(bar + 1);
        notes.push_back({hatAt, {.drum = drums::Drum::Kick, .force = 0.9f, .seed = seed}, shellGain});
        notes.push_back({hatAt, {.drum = drums::Drum::HiHat, .force = 0.7f, .seed = seed}, metalGain});
        notes.push_back({tomAt, {.drum = drums::Drum::Kick, .force = 0.9f, .seed = seed + bars}, shellGain});
        notes.push_back({tomAt, {.drum = drums::Drum::Snare, .force = 0.9f, .seed = seed}, shellGain});
        notes.push_back(
            {tomAt, {.drum = drums::Drum::Tom, .force = 0.9f, .seed = seed, .pitchHz = drums::floorTomHz}, shellGain});
    }
    const auto track = drums::renderTrack(notes, rate, 0.25 + bars + 0.5);
    PluginHost host;
    host.restoreState(starterKitState());
    const auto bounce = bounceOnceLoaded(host, track);

    for (const auto drum : {drums::Drum::Kick, drums::Drum::Snare}) {
        SCOPED_TRACE(static_cast<int>(drum));
        EXPECT_GT(fMeasure(bounce, track, drum), 0.9) << testing::PrintToString(bounce.hits[static_cast<int>(drum)]);
    }
    HitScore hats;
    hats.add(bounce.hits[core::Lane::Hat], track.onsets(drums::Drum::HiHat), twentyMs);
    EXPECT_EQ(hats.recall(), 1.0) << testing::PrintToString(bounce.hits[core::Lane::Hat]);
}

} // namespace bt6::test
