/*
 * Checks hit detection from stored feature columns instead of audio, and the redetection of a lane
 * built on it. The columns are first held against what the tracker found in the same audio, after
 * both lists are reduced to what columns can tell. Hand-made columns then try the level,
 * confidence and distance rules one by one. The last test runs a whole session and checks that
 * redetection adds a quiet hit without disturbing the ones already there.
 */
#include "map/redetect/FrameDetection.h"
#include "map/session/SnareTrack.h"

namespace bt6::test {
namespace {

using map::Hit;

map::DetectionRunSettings runWith(engine::EnvelopeSettings profile, int rate = 44100)
{
    return map::makeDetectionRunSettings(profile, rate, map::decimationFor(static_cast<float>(rate)),
                                         map::laneDetectionOptions);
}

/// The columns cannot tell a flam's level from that of the hit before it.
std::vector<Hit> withoutFlams(std::span<const Hit> hits, int rate)
{
    std::vector<Hit> apart;
    // The distance is taken from the last hit kept, not the last one seen. 42 ms is 1852 frames at
    // 44100 and 4032 at 96000; a hit exactly that far away is still dropped.
    for (const Hit& hit : hits)
        if (apart.empty() || hit.position - apart.back().position > rate * 42 / 1000)
            apart.push_back(hit);
    return apart;
}

/// The columns hold no ring, so a stroke that the tracker kept under the lane's 18 dB floor as clear of the ring before
/// it is not found in them: the tracker's hits as that floor alone keeps them.
std::vector<Hit> asTheColumnsJudge(std::span<const Hit> hits, std::uint8_t lane)
{
    std::vector<Hit> plain(hits.begin(), hits.end());
    // With the mark cleared, the floor alone decides whether a hit stays.
    for (Hit& hit : plain)
        hit.set(Hit::ClearOfRing, false);
    map::HitMap judged;
    // The hits go in together before the floor is applied, because it is judged against the lane
    // as a whole.
    judged.replaceHitsInRange(lane, plain, 1, map::wholeTimeline);
    judged.dropHitsUnderFloor(lane);
    // Copied out, since the map ends with this function.
    return {judged.hitsIn(lane).begin(), judged.hitsIn(lane).end()};
}

TEST(FrameDetection, FindsInTheColumnsWhatTheTrackerFoundInTheAudio)
{
    for (const auto& [lane, rate] :
         {std::pair(core::Lane::Snare, 44100), {core::Lane::Kick, 44100}, {core::Lane::Snare, 96000}}) {
        SessionRig rig(SessionRig::Source::File, rate);
        rig.lane = lane;
        rig.analyse(drums::renderTrack(drums::rockBeat(4, 130.0), rate).mix);
        const auto columns = rig.store.trackFeatures.columnView(lane);
        // Kept as the map keeps the tracker's, against the floor of the lane as a whole.
        map::HitMap stored;
        stored.replaceHitsInRange(lane, map::detectFromFrames(columns, map::wholeTimeline, runWith({}, rate)).hits, 1,
                                  map::wholeTimeline);
        stored.dropHitsUnderFloor(lane);
        const auto found = withoutFlams(stored.hitsIn(lane), rate);
        const auto tracked = withoutFlams(asTheColumnsJudge(rig.hits(), lane), rate);
        // Two empty lists would compare equal, so enough hits are required first.
        ASSERT_GT(found.size(), 15u);
        EXPECT_EQ(each(found, &Hit::position), each(tracked, &Hit::position)) << lane << " " << rate;
        EXPECT_EQ(each(found, &Hit::strength), each(tracked, &Hit::strength));
    }
}

TEST(FrameDetection, NamesTheHitsThatTheRetriggerWindowTakes)
{
    SessionRig rig;
    // The second stroke comes 6000 frames after the first, 136 ms; the third 34000 later, 771 ms.
    // A window of 200 ms takes just the second, one of 100 ms none.
    rig.analyse(trackOf(snare, {10000, 16000, 50000}, 80000));
    const auto taken = [&](float minGapMs) {
        const auto peaks = map::retriggerSuppressedHits(rig.store.trackFeatures.columnView(rig.lane), map::wholeTimeline,
                                                        {.minGapMs = minGapMs}, 44100, 1, map::laneDetectionOptions);
        return each(peaks, &map::SuppressedPeak::position);
    };
    ASSERT_EQ(rig.hits().size(), 3u);
    EXPECT_EQ(taken(200.0f), Positions{rig.hits()[1].position});
    EXPECT_EQ(taken(100.0f), Positions{});
    // Gaps of 10 and 20 ms count as the same result, while 21 differs from 20.
    EXPECT_TRUE(map::sameDetectionResult(runWith({.minGapMs = 10.0f}), runWith({.minGapMs = 20.0f})));
    EXPECT_FALSE(map::sameDetectionResult(runWith({.minGapMs = 21.0f}), runWith({.minGapMs = 20.0f})));
}

TEST(FrameDetection, AModelsCandidatesPassByLevelConfidenceAndDistance)
{
    // Columns left as they are here carry no Candidate mark, so hits can come only from the five
    // put in below.
    std::vector<map::FeatureColumn> columns(100, {.marks = map::FeatureColumn::Masked});
    const auto put = [&](std::size_t column, float level, std::uint16_t confidence) {
        // The 7 is the offset within the column, so column 10 gives position 10 * 256 + 7.
        columns[column] = {0, 0, 0, level, confidence, 7, map::FeatureColumn::Masked | map::FeatureColumn::Candidate};
    };
    put(10, 0.5f, 40000);
    // Louder than column 10 but 1280 frames after it, about 29 ms, so the earlier candidate wins
    // and this one is reported as suppressed.
    put(15, 0.6f, 40000);
    // Fails by level alone; its confidence equals that of column 10.
    put(30, 0.05f, 40000);
    // Fails by confidence alone: 30000 of 65535 is 0.46, under the 0.5 asked for, where 40000 is
    // 0.61. Neither this nor the quiet one is listed as suppressed.
    put(50, 0.5f, 30000);
    put(70, 1.5f, 65535);

    const auto result = map::detectFromFrames(columns, map::wholeTimeline, runWith({.auxLevel = 0.5f}));
    EXPECT_EQ(each(result.hits, &Hit::position), (Positions{10 * 256 + 7, 70 * 256 + 7}));
    EXPECT_EQ(result.suppressed, (std::vector<map::SuppressedPeak>{{15 * 256 + 7, 0.6f}}));
}

TEST(LaneRedetection, ALowerThresholdFindsQuietHitsWhoseOnsetsPlaybackHadStamped)
{
    auto track = trackOf(snare, {10000, 150000}, 256 * 700);
    mixInto(track, snare, 80000, 0.1f);
    SessionRig rig;
    rig.load(snare);
    rig.play(track);
    ASSERT_EQ(rig.hits().size(), 2u);
    // A copy, because redetection changes the lane's hits.
    const Hit loud = rig.hits()[0];

    rig.store.trackMap.threshold = 0.05f;
    rig.session.redetectLane(rig.lane, {0, 200000}, runWith(rig.store.trackMap));
    ASSERT_EQ(rig.hits().size(), 3u);
    // The loud hit keeps its capture serial, and both loud strokes are served from the cache, so
    // lowering the threshold does not discard what playback captured.
    EXPECT_EQ(rig.hits()[0].captureSerial, loud.captureSerial);
    EXPECT_EQ(rig.session.plans.planStats().cacheHits, 2);
    // Within 44 frames, about 1 ms.
    EXPECT_NEAR(sampleStarts(rig).at(1), 80000, 44);
    EXPECT_TRUE(rig.traced("D 0x0324 1 1 0"));

    // The quiet stroke at 80000 is the one stroke inside this span; the same redetection now ends
    // with two hits.
    rig.session.layout.setDocumentSpans({{70000, 90000}});
    rig.session.redetectLane(rig.lane, {0, 200000}, runWith(rig.store.trackMap));
    EXPECT_EQ(rig.hits().size(), 2u);
}

} // namespace
} // namespace bt6::test
