/*
 * Checks how a lane decides whether its recording is upside down against its samples, and how a
 * captured window is aligned. Each hit is measured both ways up, the pair of results goes into a
 * tally, and the tally gives no decision until enough hits were measured. The tests feed the tally
 * made-up results first, then real captures that a tracker took from rendered strokes. The last
 * test leaves voting aside and measures one window that holds two drums.
 */
#include "map/pass/PolarityVote.h"
#include "drums/Sets.h"
#include "drums/Track.h"
#include "engine/scan/ModelCandidate.h"
#include "support/TrackerRuns.h"

#include <gtest/gtest.h>

namespace bt6::map {
namespace {

TEST(PolarityVote, NeedsFourHitsAndHalfOfThem)
{
    const MeasureResult good{.correlation = 0.9f}, close{.correlation = 0.85f}, poor{.correlation = 0.5f},
        none{.fallback = true};
    // The first result is for the upright sample, the second for the inverted one. A probe with a
    // single usable result votes for that side however poor it is, while 0.85 against 0.9 is too
    // close to favour either.
    const PolarityProbe flip{poor, good}, forced{none, poor}, keep{good, none}, even{close, good}, neither{none, none};
    // Three measured hits are too few, and one that matched neither way does not make a fourth.
    // Close calls do count as hits: two flips and two close calls decide for flipping, with half
    // of four. Two against two does not flip, and neither do two flips out of five hits.
    const std::pair<std::vector<PolarityProbe>, std::optional<bool>> cases[] = {
        {{flip, flip, flip, neither}, std::nullopt},
        {{flip, forced, flip, keep}, true},
        {{flip, flip, keep, keep}, false},
        {{flip, flip, even, even}, true},
        {{flip, flip, keep, even, even}, false}};
    // The row number is printed on failure, since the cases have no names.
    for (int row = 0; const auto& [probes, decision] : cases) {
        PolarityTally tally;
        for (const auto& probe : probes)
            tally.voteOnHit(probe);
        EXPECT_EQ(tally.decide(), decision) << row++;
    }
}

TEST(PolarityVote, FlipsALaneAfterFourInvertedHitsButNotThree)
{
    constexpr int rate = 44100;
    const drums::Stroke kick{.drum = drums::Drum::Kick};
    // The set holds the very stroke that is played, so the measured offset can be held to within
    // one sample.
    const auto instrument = drums::makeInstrument(drums::makeSetOf({drums::render(kick, rate)}));

    for (const float gain : {-1.0f, 1.0f}) {
        std::vector<drums::Note> notes;
        for (int i = 0; i < 4; ++i)
            notes.push_back({0.25 + i, kick, gain});
        const auto hits = test::runTracker(test::fullTracker(rate, 0.1f), drums::renderTrack(notes, rate).mix).accepted;
        ASSERT_EQ(hits.size(), 4u);

        PolarityVote vote(test::fullDetector(rate), *instrument, false);
        const bool flip = gain < 0.0f;
        for (int i = 0; const auto& hit : hits) {
            // Checked before each measurement, so it also covers the state after three hits; the
            // fourth has to bring the decision.
            EXPECT_EQ(vote.tally().decide(), std::nullopt);
            const auto probe = vote.measure(hit.samples, 1, hit.position);
            // The offset counts from the start of the capture, so adding hit.start gives the place
            // in the track, to be compared with the time of the note.
            EXPECT_NEAR(hit.start + probe.resultFor(flip).offset, notes[i++].seconds * rate, 1);
        }
        EXPECT_EQ(vote.tally().decide(), flip) << gain;
    }
}

TEST(PolarityVote, AQuietStrokeVotesTheWayUpItWasRecordedAgainstALouderSet)
{
    constexpr int rate = 44100;
    const auto starterSnare = drums::makeInstrument({.drum = drums::Drum::Snare,
                                                     .bands = 5,
                                                     .takes = 3,
                                                     .sampleRate = rate,
                                                     .bits = 24,
                                                     .name = "Starter Snare",
                                                     .levelling = drums::Levelling::Attack});
    const drums::Stroke snare{.drum = drums::Drum::Snare, .force = 0.9f, .seed = 1};
    // About 30 dB down: a stroke of force 0.9 that reaches the lane very quietly, and so differs
    // in level from the loud samples it resembles.
    for (const float gain : {0.03f, -0.03f}) {
        std::vector<drums::Note> notes;
        for (int i = 0; i < 4; ++i)
            notes.push_back({0.25 + i, snare, gain});
        const auto hits =
            test::runTracker(test::fullTracker(rate, 0.01f), drums::renderTrack(notes, rate).mix).accepted;
        ASSERT_EQ(hits.size(), 4u);

        PolarityVote vote(test::fullDetector(rate), *starterSnare, false);
        for (const auto& hit : hits)
            vote.measure(hit.samples, 1, hit.position);
        EXPECT_EQ(vote.tally().decide(), gain < 0.0f) << gain;
    }
}

// A hat's stem may carry the softer attack of a snare struck a few milliseconds before the hat, which dies away before
// the hat; the kit model's time lies within a few milliseconds of the hat. The map aligns the hat's sample on the
// hat's own stroke, where the kit's live judge placed it.
TEST(MeasureWindow, AlignsAKitStemsStrokeOnItsOwnAttackPastAnotherDrums)
{
    constexpr int rate = 44100, millisecond = 44;
    auto hat = drums::render({.drum = drums::Drum::HiHat, .force = 1.0f, .seed = 1}, rate);
    hat.resize(rate / 10);
    auto bleed = drums::render({.drum = drums::Drum::Snare, .force = 1.0f, .seed = 1}, rate);
    bleed.resize(3 * millisecond);
    // A straight fade to almost nothing over 132 samples. At the smallest gap of 4 ms, or 176
    // samples, the bleed is over 44 samples before the hat starts.
    for (std::size_t i = 0; i < bleed.size(); ++i)
        bleed[i] *= 1.0f - static_cast<float>(i) / static_cast<float>(bleed.size());
    // The projection finds the largest magnitude but max returns the sample itself, which may be
    // negative; hence the std::abs where it is used.
    const auto peakOf = [](std::span<const float> samples) {
        return std::ranges::max(samples, {}, [](float sample) { return std::abs(sample); });
    };
    const auto instrument = drums::makeInstrument(drums::makeSetOf({hat}));

    constexpr std::int64_t hatAt = 8000;
    for (const int gapMs : {4, 5, 7}) {
        for (const int modelErrorMs : {-2, 0, 2}) {
            SCOPED_TRACE(testing::Message() << gapMs << " ms after, model " << modelErrorMs << " ms off");
            std::vector<float> track(16000);
            // There is no bounds check: the hat is the last to end, at 8000 + 4410 = 12410, well
            // within the 16000 samples.
            const auto mix = [&](std::span<const float> stroke, std::int64_t at, float gain) {
                for (std::size_t i = 0; i < stroke.size(); ++i)
                    track[static_cast<std::size_t>(at) + i] += gain * stroke[i];
            };
            mix(hat, hatAt, 1.0f);
            // Scaled by both peaks after the fade, so that the bleed peaks at half the level of
            // the hat.
            mix(bleed, hatAt - gapMs * millisecond, 0.5f * std::abs(peakOf(hat)) / std::abs(peakOf(bleed)));

            // The window hangs on the model's time and not on the true one: an error of 2 ms
            // shifts it by 88 samples, and the result must not shift with it.
            const std::int64_t windowEnd = hatAt + modelErrorMs * millisecond + engine::ModelCandidate::samplesAfterHit;
            // windowEnd is the last sample inside the window, hence the + 1.
            const std::int64_t windowStart = windowEnd - dsp::captureLength + 1;
            const auto window = std::span(track).subspan(static_cast<std::size_t>(windowStart), dsp::captureLength);
            detect::Al6 detector;
            prepareMeasuringDetector(detector, test::fullDetector(rate), *instrument, false);
            const auto found = measureWindow(detector, window, 1, windowEnd, false, -1, true);
            // Back in track time the attack must lie within 2 samples of the hat; settling on the
            // bleed would miss by at least 176.
            EXPECT_NEAR(windowStart + found.offset, hatAt, 2);
        }
    }
}

} // namespace
} // namespace bt6::map
