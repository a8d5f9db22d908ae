#include "dsp/detect/TriggerDetector.h"

#include "drums/Track.h"
#include "dsp/resample/Resampler.h"
#include "support/AllocationGuard.h"
#include "support/RingingToms.h"
#include "support/Signals.h"
#include "support/ToneToms.h"
#include "support/TrackerRuns.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numeric>
#include <string>
#include <utility>
#include <vector>

namespace bt6::detect {
namespace {

using drums::Drum;
using test::Signal;

constexpr int preRoll = 37;

Signal sampleOf(Drum drum, double rate = 44100.0)
{
    return test::delayed(drums::render({.drum = drum}, rate), preRoll);
}

Al6 detectorFor(const Signal& sample, const DetectorSettings& settings = test::fullDetector(44100.0))
{
    Al6 detector;
    detector.configure(settings, 1);
    test::learnMono(detector, 0, sample);
    return detector;
}

Signal windowWith(const Signal& sample, int start, float gain = 0.7f, float noiseLevel = 0.002f)
{
    auto window = test::noise(dsp::captureLength, 5, noiseLevel);
    for (int i = start; i < dsp::captureLength; ++i)
        window[i] += gain * sample[i - start];
    return window;
}

TEST(Al6, LocatesItsReferenceToTheSampleEvenInACopyThatMayNotAllocate)
{
    for (const Drum drum : {Drum::Kick, Drum::Snare, Drum::HiHat, Drum::Tom, Drum::Ride}) {
        const auto sample = sampleOf(drum);
        const Al6 learned = detectorFor(sample);
        for (const int start : {500, 777, 1279}) {
            Al6 detector = learned;
            const auto window = windowWith(sample, start);
            HitMeasure measure;
            {
                const test::AllocationGuard guard;
                measure = detector.measureHit(window, 0, 50000);
            }
            EXPECT_EQ(measure.offset, start) << static_cast<int>(drum);
            EXPECT_GT(measure.quality, 0.95f);
            EXPECT_FALSE(measure.fallback);
        }
    }
}

TEST(Al6, InvertedHitMatchesBestOnceTurnedBack)
{
    for (const Drum drum : {Drum::Kick, Drum::Snare}) {
        const auto sample = sampleOf(drum);
        Al6 detector = detectorFor(sample);
        auto window = windowWith(sample, 800, -0.7f);
        const float asItCame = detector.measureHit(window, 0, 50000).quality;

        std::ranges::transform(window, window.begin(), std::negate{});
        const auto turnedBack = detector.refineOnset(window, 0, 50000);
        EXPECT_EQ(turnedBack.offset, 800);
        EXPECT_GT(turnedBack.quality, asItCame + 0.04f);
    }
}

/// Bit for bit, so that a zero's sign or a NaN's payload also counts.
void expectSameBits(const HitMeasure& got, const HitMeasure& expected, const std::string& where)
{
    EXPECT_EQ(got.offset, expected.offset) << where;
    EXPECT_EQ(std::bit_cast<std::uint32_t>(got.fraction), std::bit_cast<std::uint32_t>(expected.fraction)) << where;
    EXPECT_EQ(std::bit_cast<std::uint32_t>(got.quality), std::bit_cast<std::uint32_t>(expected.quality)) << where;
    EXPECT_EQ(got.fallback, expected.fallback) << where;
}

Signal negatedOf(Signal window)
{
    std::ranges::transform(window, window.begin(), std::negate{});
    return window;
}

// The polarity probe measures a window and then tries it negated. That second alignment is taken from the first where
// negation leaves the bits alone, and must give what aligning the negated window afresh gives: for matches that the
// correlation settles, that warping settles and that neither settles, at the input rate and decimated, with the peak
// followed or not.
TEST(Al6, AWindowTriedAgainNegatedGivesWhatAligningItAfreshGives)
{
    struct Case {
        Drum drum;
        Drum played;
        float gain;
        float noiseLevel;
        double rate;
        bool strict;
    };
    const Case cases[] = {
        {Drum::Snare, Drum::Snare, 0.7f, 0.002f, 44100.0, true},
        {Drum::Kick, Drum::Kick, -0.7f, 0.002f, 44100.0, true},
        {Drum::Tom, Drum::Tom, 0.5f, 0.002f, 96000.0, true},
        {Drum::HiHat, Drum::HiHat, 0.3f, 0.05f, 44100.0, false},
        {Drum::Snare, Drum::Kick, 0.7f, 0.01f, 44100.0, false},
        {Drum::Ride, Drum::Ride, 0.2f, 0.2f, 48000.0, true},
        {Drum::Kick, Drum::Snare, -0.4f, 0.1f, 44100.0, true},
    };
    int derived = 0;
    for (const auto& [drum, played, gain, noiseLevel, rate, strict] : cases) {
        auto settings = test::fullDetector(rate);
        settings.strictAlign = strict;
        const Al6 learned = detectorFor(sampleOf(drum, rate), settings);
        for (const int start : {600, 1100}) {
            const auto window = windowWith(sampleOf(played, rate), start, gain, noiseLevel);
            const auto negated = negatedOf(window);
            const std::string where = std::to_string(static_cast<int>(drum)) + " in " +
                                      std::to_string(static_cast<int>(played)) + " at " + std::to_string(start) + ", " +
                                      std::to_string(rate);

            Al6 probing = learned;
            Al6 afresh = learned;
            const auto measured = probing.measureHit(window, 0, 50000);
            expectSameBits(measured, afresh.measureHit(window, 0, 50000), where + ", upright");
            // Anything aligned in between leaves nothing to take the negated window from.
            afresh.refineOnset(test::noise(window.size(), 3), 0, 50000);

            HitMeasure tried;
            {
                const test::AllocationGuard guard;
                tried = probing.refineOnset(negated, 0, 50000);
            }
            expectSameBits(tried, afresh.refineOnset(negated, 0, 50000), where + ", tried negated");
            afresh.refineOnset(window, 0, 50000);
            expectSameBits(probing.measureHit(negated, 0, 50000), afresh.measureHit(negated, 0, 50000),
                           where + ", measured negated");
            derived += tried.quality != measured.quality;
        }
    }
    EXPECT_GT(derived, 0);
}

// What the negated window is answered from belongs to the reference as it was: a reference learned again, or a
// search that starts elsewhere after an accepted hit, must be aligned afresh.
TEST(Al6, ANegatedWindowIsAlignedAfreshOnceItsReferenceOrSearchHasChanged)
{
    const auto snare = sampleOf(Drum::Snare);
    const auto kick = sampleOf(Drum::Kick);
    const auto window = windowWith(snare, 900);
    const auto negated = negatedOf(window);

    Al6 relearned = detectorFor(snare);
    relearned.measureHit(window, 0, 50000);
    test::learnMono(relearned, 0, kick);
    Al6 kickOnly = detectorFor(kick);
    expectSameBits(relearned.refineOnset(negated, 0, 50000), kickOnly.refineOnset(negated, 0, 50000), "relearned");

    // The window ends 1,500 samples later, so the accepted onset moves the next search's start past the stroke.
    Al6 accepted = detectorFor(snare);
    Al6 afresh = accepted;
    accepted.measureHit(window, 0, 50000);
    accepted.acceptLastHit();
    afresh.measureHit(window, 0, 50000);
    afresh.acceptLastHit();
    afresh.refineOnset(test::noise(window.size(), 3), 0, 50000);
    expectSameBits(accepted.refineOnset(negated, 0, 50000), afresh.refineOnset(negated, 0, 50000), "accepted");
}

TEST(Al6, CorrelationModeLocatesBothPolaritiesAndVotes)
{
    const auto sample = sampleOf(Drum::Snare);
    Al6 detector = detectorFor(sample, {.matchMode = MatchMode::PolarityCorrelation});
    const auto upright = windowWith(sample, 800, 0.7f, 0.0f), inverted = windowWith(sample, 800, -0.7f, 0.0f);

    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(detector.measureHit(inverted, 0, 50000).fallback);
        EXPECT_EQ(detector.lastMeasure().altOffset, 800);
        EXPECT_GT(detector.lastMeasure().negativePercent, 90.0f);
    }
    detector.measureHit(upright, 0, 50000);
    EXPECT_TRUE(detector.lastMeasure().polarityRejected) << "three votes to one";

    HitMeasure measure;
    {
        const test::AllocationGuard guard;
        measure = detector.measureHit(upright, 0, 50000);
    }
    EXPECT_FALSE(measure.fallback);
    EXPECT_EQ(measure.offset, 800);
}

TEST(Al6, FractionPlacesAHitBetweenSamples)
{
    const auto sample = sampleOf(Drum::Kick);
    const auto finer = dsp::resampleBuffer(sample, 1, 4);
    Signal quarterLate(3000);
    for (int i = 1; i < 3000; ++i)
        quarterLate[i] = finer[4 * i - 1];

    Al6 detector = detectorFor(sample);
    const double onTime = detector.measureHit(windowWith(sample, 800), 0, 0).fraction;
    const auto late = detector.measureHit(windowWith(quarterLate, 800), 0, 0);
    EXPECT_NEAR(late.offset + late.fraction - onTime, 800.25, 0.1);
}

TEST(Al6, AFallbackTracesItsMatchWithoutTheFractionsWholeSample)
{
    // At 96 kHz the analysis runs at 48 kHz, so a hit 0.375 analysis samples late lies 0.75 input samples late: one
    // whole sample is carried out of the fraction, and a fallback, which drops the fraction, drops that sample too.
    constexpr double rate = 96000.0;
    const auto sample = sampleOf(Drum::Kick, rate);
    const auto atAnalysisRate = dsp::resampleBuffer(sample, 96000, 48000);
    const auto finer = dsp::resampleBuffer(atAnalysisRate, 1, 8);
    Signal late(3000);
    for (int i = 1; i < 3000; ++i)
        late[i] = finer[8 * i - 3];
    const auto window = windowWith(late, 800);

    auto settings = test::fullDetector(rate);
    Al6 aligned = detectorFor(sample, settings);
    const auto measure = aligned.measureHit(window, 0, 0);
    ASSERT_FALSE(measure.fallback);
    ASSERT_EQ(aligned.lastMeasure().matchOffset, measure.offset);
    ASSERT_NE(measure.offset % 2, 0) << "the split carried a whole sample";

    settings.forceFallback = true;
    Al6 forced = detectorFor(sample, settings);
    ASSERT_TRUE(forced.measureHit(window, 0, 0).fallback);
    const int wholeLag = static_cast<int>(std::lround(measure.offset + measure.fraction - 0.75f));
    EXPECT_EQ(forced.lastMeasure().matchOffset, wholeLag);
    EXPECT_EQ(forced.lastMeasure().altOffset, wholeLag);
    EXPECT_EQ(forced.lastMeasure().fraction, 0.0f);
}

TEST(Al6, PlacesTrackedHitsToTheFrameAtEveryRate)
{
    for (const double rate : {44100.0, 48000.0, 96000.0, 192000.0}) {
        const auto sample = sampleOf(Drum::Snare, rate);
        Al6 detector = detectorFor(sample, test::fullDetector(rate));
        for (const int start : {20000, 20001, 20003}) {
            const auto run = test::runTracker(test::fullTracker(rate, 0.2f), test::delayed(sample, start));
            ASSERT_FALSE(run.accepted.empty());
            const auto& capture = run.accepted.front();
            const auto measure = detector.measureHit(capture.samples, 0, capture.position);
            EXPECT_NEAR(capture.start + measure.offset + static_cast<double>(measure.fraction), start, 0.5) << rate;
        }
    }
}

TEST(Al6, SixFailuresInARowLatchTheFallbackUnlessQuickAlignIsOn)
{
    const auto sample = sampleOf(Drum::Snare);
    const auto hit = windowWith(sample, 800);
    Al6 detector = detectorFor(sample);
    const auto fail = [&](int times) {
        for (; times > 0; --times)
            EXPECT_TRUE(detector.measureHit(hit, -1, 0).fallback);
    };

    fail(5);
    EXPECT_EQ(detector.lastMeasure().status, MatchMethod::NoReference);
    EXPECT_FALSE(detector.measureHit(hit, 0, 0).fallback);
    fail(5);
    EXPECT_FALSE(detector.fallbackLatched);
    fail(1);

    const auto byOnset = detector.measureHit(hit, 0, 0);
    EXPECT_TRUE(byOnset.fallback);
    EXPECT_NEAR(byOnset.offset, 800, 2);
    EXPECT_EQ(detector.refineOnset(hit, 0, 0).quality, 0.0f);

    detector.setQuickAlign(true);
    const auto quick = detector.measureHit(hit, 0, 0);
    EXPECT_FALSE(quick.fallback);
    EXPECT_EQ(quick.offset, byOnset.offset);
    EXPECT_EQ(detector.lastMeasure().status, MatchMethod::ShortCorrelation);
}

TEST(Al6, AHitTooUnlikeItsSampleOnARingingTomIsPlacedAtItsStroke)
{
    // A sample too unlike the toms to match: each hit is placed by its onset, which on the ring the level search
    // alone takes at the ring's own crossing a cycle before the stroke.
    const auto sample = sampleOf(Drum::HiHat);
    for (const auto& [ringingHz, struckHz] :
         {std::pair{drums::floorTomHz, drums::floorTomHz}, std::pair{drums::floorTomHz, drums::highTomHz}})
        for (const double afterMs : {150.0, 200.0}) {
            const test::RingingToms toms{ringingHz, struckHz, afterMs};
            const auto track = toms.render();
            const auto what = toms.what();
            const auto run = test::runTracker(test::fullTracker(44100.0, dsp::defaultThreshold), track.mix);
            const auto played = track.onsets(Drum::Tom);
            ASSERT_EQ(run.accepted.size(), played.size()) << what;

            Al6 detector;
            detector.configure(test::fullDetector(44100.0), 1);
            const int attack = detector.decimationFactor() * test::learnMono(detector, 0, sample).attackIndex;
            for (std::size_t i = 0; i < played.size(); ++i) {
                const auto& capture = run.accepted[i];
                const auto measure = detector.measureHit(capture.samples, 0, capture.position);
                detector.acceptLastHit();
                ASSERT_TRUE(measure.fallback) << what << ", stroke " << i;
                EXPECT_NEAR(capture.start + measure.offset + attack, played[i], 0.0005 * 44100)
                    << what << ", stroke " << i;
            }
        }
}

/// A window cut from a track `into` samples before `onset`, with the tracker's reach of 30 ms before it.
struct ReachedWindow {
    static constexpr int reachLength = 1323;

    ReachedWindow(const Signal& track, std::int64_t onset, int into)
        : start(onset - into),
          reach(track.begin() + (start - reachLength), track.begin() + (start + dsp::captureLength))
    {
    }

    std::span<const float> window() const { return std::span(reach).last(dsp::captureLength); }
    std::int64_t end() const { return start + dsp::captureLength; }

    std::int64_t start;
    Signal reach;
};

TEST(Al6, AHitTooUnlikeItsSampleSoonAfterItsWindowBeginsReadsTheRingBeforeTheWindow)
{
    // The window holds too little of the ring before the stroke to fit it; the level search takes the ring's crossing.
    const auto sample = sampleOf(Drum::HiHat);
    for (const auto& [ringingHz, struckHz] :
         {std::pair{drums::floorTomHz, drums::floorTomHz}, std::pair{drums::floorTomHz, drums::highTomHz}})
        for (const int into : {420, 520, 620}) {
            const test::RingingToms toms{ringingHz, struckHz, 150.0};
            const auto track = toms.render();
            const auto stroke = track.onsets(Drum::Tom).back();
            const ReachedWindow cut(track.mix, stroke, into);
            const auto what = toms.what() + ", " + std::to_string(into) + " samples in";

            Al6 detector;
            detector.configure(test::fullDetector(44100.0), 1);
            const int attack = detector.decimationFactor() * test::learnMono(detector, 0, sample).attackIndex;
            Al6 negated = detector;
            const auto measure = detector.measureHit(cut.window(), 0, cut.end(), {}, cut.reach);
            ASSERT_TRUE(measure.fallback) << what;
            EXPECT_NEAR(cut.start + measure.offset + attack, stroke, 0.0005 * 44100) << what;
            // The window turned over with the reach as it came places the stroke alike.
            EXPECT_EQ(negated
                          .measureHit(negatedOf(Signal(cut.window().begin(), cut.window().end())), 0, cut.end(), {},
                                      cut.reach)
                          .offset,
                      measure.offset)
                << what;
        }
}

TEST(Al6, TheReachBeforeAWindowMovesNothingWhereTheWindowHoldsTheRingOrNothingRings)
{
    const auto sample = sampleOf(Drum::HiHat);
    const test::RingingToms toms{drums::floorTomHz, drums::floorTomHz, 150.0};
    const auto ringing = toms.render();
    const std::vector<drums::Note> stroke{{0.25, {.drum = Drum::Tom, .force = 0.8f, .pitchHz = drums::floorTomHz}}};
    const auto alone = drums::renderTrack(stroke, 44100.0, 1.0);
    struct Case {
        const char* what;
        const drums::Track& track;
        int into;
    };
    for (const auto& [what, track, into] :
         {Case{"the ring within the window", ringing, 1400}, Case{"a stroke on silence", alone, 420}}) {
        const ReachedWindow cut(track.mix, track.onsets(Drum::Tom).back(), into);
        Al6 detector;
        detector.configure(test::fullDetector(44100.0), 1);
        test::learnMono(detector, 0, sample);
        Al6 reached = detector;
        const auto plain = detector.measureHit(cut.window(), 0, cut.end());
        ASSERT_TRUE(plain.fallback) << what;
        expectSameBits(reached.measureHit(cut.window(), 0, cut.end(), {}, cut.reach), plain, what);
    }
}

TEST(Al6, AHitPlacedByItsOnsetIsPlacedWhereTheTrackerPlacedItsStroke)
{
    // The tracker reads the lane's past before the window, so it may place a stroke later than the window's own
    // search does, as on the ring of a louder stroke. A placement by the onset follows it; one by a lag does not.
    constexpr int tracked = 900;
    const auto sample = sampleOf(Drum::Snare);
    Signal quiet = sample;
    for (float& value : quiet)
        value *= 0.05f;
    const auto hat = windowWith(sampleOf(Drum::HiHat), 800, 0.03f);
    struct Case {
        const char* what;
        const Signal& reference;
        Signal window;
        bool quick;
        bool forced;
        MatchMethod method;
        bool byOnset;
    };
    for (const auto& [what, reference, window, quick, forced, method, byOnset] :
         {Case{"a matched lag", sample, windowWith(sample, 800), false, false, MatchMethod::CrossCorrelation, false},
          Case{"a warped match", quiet, hat, false, false, MatchMethod::Warping, true},
          Case{"quick alignment", sample, windowWith(sample, 800), true, false, MatchMethod::ShortCorrelation, true},
          Case{"a failed match", sample, windowWith(sample, 800), false, true, MatchMethod::CrossCorrelation, true}}) {
        auto settings = test::fullDetector(44100.0);
        settings.forceFallback = forced;
        Al6 detector = detectorFor(reference, settings);
        detector.setQuickAlign(quick);
        Al6 untracked = detector;
        const auto measure = detector.measureHit(window, 0, 0, {}, {}, tracked);
        ASSERT_EQ(detector.lastMeasure().status, method) << what;
        ASSERT_EQ(measure.fallback, forced) << what;
        ASSERT_NE(detector.lastMeasure().searchOnset, detector.decimationFactor() * tracked) << what;
        if (byOnset)
            EXPECT_EQ(measure.offset, detector.decimationFactor() * tracked - detector.attackOffset(0)) << what;
        else
            expectSameBits(measure, untracked.measureHit(window, 0, 0), what);
    }
}

TEST(Al6, ATomStruckWhileAnotherRingsIsMatchedOnItsOwnCycle)
{
    // Each fill ends on a floor tom while the toms before it ring and beat. A swell of that ring crosses a quarter of
    // the window's peak 7 to 10 ms before the stroke, and the window's own search takes it for the attack; the tracker
    // reads the lane's past and places the stroke. A sample like the take's, tuned to it or a little apart, lands
    // within a fraction of its cycle, never on a cycle of the ring.
    const std::vector<std::vector<test::TomStroke>> fills{
        {{0.302383, 0.730f, 200.0f}, {0.549664, 0.695f, 200.0f}, {0.801663, 0.766f, 140.0f}, {1.049492, 0.739f, 140.0f},
         {1.303158, 0.822f, 90.0f}},
        {{0.302644, 0.688f, 90.0f}, {0.552693, 0.743f, 140.0f}, {0.799429, 0.742f, 200.0f}, {1.049517, 0.617f, 140.0f},
         {1.303086, 0.645f, 90.0f}}};
    for (std::size_t fill = 0; fill < fills.size(); ++fill) {
        const auto track = test::tomFill(fills[fill], 2.0, 7);
        const auto run = test::runTracker(test::fullTracker(44100.0, dsp::defaultThreshold), track);
        const auto stroke = static_cast<std::int64_t>(std::llround(fills[fill].back().seconds * 44100.0));
        const auto capture = std::ranges::find_if(run.accepted, [&](const test::Capture& accepted) {
            return std::abs(accepted.onset - stroke) < 0.002 * 44100;
        });
        ASSERT_NE(capture, run.accepted.end()) << "fill " << fill;

        for (const float sampleHz : {84.0f, 90.0f, 96.0f}) {
            Al6 detector;
            detector.configure(test::fullDetector(44100.0), 1);
            const int attack =
                detector.decimationFactor() * test::learnMono(detector, 0, test::toneTom(sampleHz, 11)).attackIndex;
            const auto measure =
                detector.measureHit(capture->samples, 0, capture->position, {}, {}, capture->onsetIndex);
            const auto what = "fill " + std::to_string(fill) + ", a sample at " + std::to_string(sampleHz) + " Hz";
            ASSERT_LT(capture->start + detector.lastMeasure().searchOnset, stroke - 0.005 * 44100) << what;
            ASSERT_FALSE(measure.fallback) << what;
            EXPECT_NEAR(capture->start + measure.offset + attack, stroke, 0.002 * 44100) << what;
        }
    }
}

TEST(Al6, ASnareStruckJustAfterAHatIsMatchedOnItsOwnAttack)
{
    // In a groove the hat may sound 4 to 5 ms before the backbeat. A snare whose first cycles rise over a couple of
    // milliseconds stands little over that hat where it first comes to a quarter of its peak, so its onset reads as a
    // swell of what sounded before it, and the tracker may place the stroke on the hat. The snare is still matched
    // from its own attack, and lands where it lands alone.
    constexpr int stroke = 1000;
    constexpr int rise = 100;
    auto sample = sampleOf(Drum::Snare);
    for (int i = 0; i < preRoll + rise; ++i)
        sample[i] *= std::max(0.0f, static_cast<float>(i - preRoll) / rise);
    const auto hat = sampleOf(Drum::HiHat);
    const Al6 learned = detectorFor(sample);
    Al6 alone = learned;
    const int placed = alone.measureHit(windowWith(sample, stroke), 0, 0).offset + alone.attackOffset(0);
    for (const int before : {180, 200, 220}) {
        for (const float hatGain : {0.14f, 0.15f}) {
            auto window = windowWith(sample, stroke);
            for (int i = stroke - before; i < dsp::captureLength; ++i)
                window[i] += hatGain * hat[i - (stroke - before)];
            Al6 detector = learned;
            const int tracked = (stroke - before) / detector.decimationFactor();
            const auto measure = detector.measureHit(window, 0, 0, {}, {}, tracked);
            const auto what = std::to_string(before) + " samples after a hat at " + std::to_string(hatGain);
            ASSERT_GT(detector.lastMeasure().searchOnset, stroke) << what;
            ASSERT_FALSE(measure.fallback) << what;
            EXPECT_NEAR(measure.offset + detector.attackOffset(0), placed, 0.001 * 44100) << what;
        }
    }
}

TEST(Al6, ATomThatGrowsOverItsFirstCyclesOnARingIsMatchedFromItsAttack)
{
    // A tom struck while another rings may come to its full level only over its first cycles. Its first half-waves
    // stand within the ring, and the window's own search takes a later cycle for the attack, one that swells the ring
    // or, on a softer ring, steps well over it. The tracker reads the lane's past and places the stroke earlier, and
    // from there on the window sounds at the stroke's pace: the match starts from the tracker's onset, and a sample
    // tuned to the stroke or a little apart lands within a fraction of its cycle.
    constexpr int stroke = 900;
    constexpr int growth = 450;
    auto tom = test::toneTom(110.0f, 3);
    for (int i = 0; i < growth; ++i)
        tom[i] *= 0.3f + 0.7f * static_cast<float>(i) / growth;
    const auto ring = test::toneTom(150.0f, 4);
    for (const float ringGain : {0.35f, 0.5f}) {
        Signal window(dsp::captureLength);
        for (int i = 0; i < dsp::captureLength; ++i)
            window[i] = ringGain * ring[4000 + i] + (i >= stroke ? 0.7f * tom[i - stroke] : 0.0f);
        for (const float sampleHz : {104.0f, 110.0f, 116.0f}) {
            Al6 detector = detectorFor(test::toneTom(sampleHz, 11));
            const auto measure = detector.measureHit(window, 0, 0, {}, {}, stroke);
            const auto what = "a ring at " + std::to_string(ringGain) + ", a sample at " + std::to_string(sampleHz);
            ASSERT_GT(detector.lastMeasure().searchOnset, stroke + 0.004 * 44100) << what;
            ASSERT_FALSE(measure.fallback) << what;
            EXPECT_NEAR(measure.offset + detector.attackOffset(0), stroke, 0.002 * 44100) << what;
        }
    }
}

// The takes of a set's loudest snare band match another make's snare only weakly, each best at a lag of its own about a
// millisecond past the onset, where the two sounds happen to fit. Whichever take plays, its attack goes on the hit's
// onset as a match that falls back would lay it.
TEST(Al6, EveryTakeThatMatchesAHitOnlyWeaklyIsLaidOnItsOnset)
{
    constexpr int start = 800;
    const auto window = windowWith(test::otherSnare(dsp::captureLength), start, 0.9f);
    for (const std::uint32_t seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
        const auto take = test::delayed(drums::render({.drum = Drum::Snare, .force = 1.0f, .seed = seed}, 44100.0),
                                        preRoll);
        Al6 detector = detectorFor(take);
        const auto measure = detector.measureHit(window, 0, 0);
        const int attack = measure.offset + detector.attackOffset(0);
        EXPECT_NEAR(attack, start, 4) << "take " << seed << ", quality " << measure.quality;
    }
}

TEST(Al6, SearchStarts20MillisecondsAfterTheAcceptedOnset)
{
    const auto sample = sampleOf(Drum::Snare);
    Al6 detector = detectorFor(sample);
    detector.measureHit(windowWith(sample, 1000), 0, 50000);
    const int onset = detector.lastOnsetIndex;
    detector.acceptLastHit();

    detector.measureHit(windowWith(sample, 500), 0, 50500);
    EXPECT_EQ(detector.lastMeasure().searchStart, onset - 500 + 882);
    EXPECT_GE(detector.lastOnsetIndex, detector.lastMeasure().searchStart);
}

// The tracker's onset search of a window is taken only where it is the search the detector would run, of as many
// samples from the same start with the same scaling and rate; taken, it gives what searching again gives.
TEST(Al6, TakesTheTrackersOnsetSearchOnlyWhereItIsTheOneItWouldRun)
{
    const auto sample = sampleOf(Drum::Snare);
    const Al6 learned = detectorFor(sample);
    const float rate = learned.analysisRate();
    const int decimation = learned.decimationFactor();
    for (const int start : {500, 1100}) {
        const auto window = windowWith(sample, start);
        const dsp::SearchedOnset searched{.length = window.size(),
                                          .start = 0,
                                          .scaled = true,
                                          .rate = rate,
                                          .onset = dsp::findOnsetPeak(window, 0, true, rate)};
        Al6 plain = learned;
        const auto expected = plain.measureHit(window, 0, 50000);
        const int expectedOnset = plain.lastMeasure().searchOnset;
        Al6 handed = learned;
        expectSameBits(handed.measureHit(window, 0, 50000, searched), expected, "handed over");
        EXPECT_EQ(handed.lastMeasure().searchOnset, expectedOnset);

        // Marked by an onset that no search gave, so that whether it was taken shows.
        auto marked = searched;
        marked.onset += 40;
        auto otherStart = marked;
        otherStart.start = 1;
        auto unscaled = marked;
        unscaled.scaled = false;
        auto otherRate = marked;
        otherRate.rate = 2.0f * rate;
        auto shorter = marked;
        shorter.length -= 1;
        for (const auto& [other, what] : {std::pair{otherStart, "start"}, std::pair{unscaled, "scaling"},
                                          std::pair{otherRate, "rate"}, std::pair{shorter, "length"}}) {
            Al6 detector = learned;
            detector.measureHit(window, 0, 50000, other);
            EXPECT_EQ(detector.lastMeasure().searchOnset, expectedOnset) << what;
        }
        Al6 detector = learned;
        detector.measureHit(window, 0, 50000, marked);
        EXPECT_EQ(detector.lastMeasure().searchOnset, decimation * marked.onset);

        // After an accepted hit the search starts later, so one from the window's start is not the same.
        detector.acceptLastHit();
        Al6 afterHit = detector;
        detector.measureHit(window, 0, 50100, marked);
        afterHit.measureHit(window, 0, 50100);
        EXPECT_GT(afterHit.lastMeasure().searchStart, 0);
        EXPECT_EQ(detector.lastMeasure().searchOnset, afterHit.lastMeasure().searchOnset);
    }
}

TEST(Al6, TheRecordShowsTheEnvelopeOnsetOfTheWindowLastMeasured)
{
    for (const double rate : {44100.0, 96000.0}) {
        const auto sample = sampleOf(Drum::Snare, rate);
        Al6 detector = detectorFor(sample, test::fullDetector(rate));
        OnsetEstimator estimator;
        estimator.configure(static_cast<int>(rate) / detector.decimationFactor());
        const auto estimateOf = [&](const Signal& window) {
            return detector.decimationFactor() * estimator.envelopeOnset(std::span(window).first(window.size() - 1)).onset;
        };

        auto first = windowWith(sample, 300);
        const auto second = windowWith(sample, 1500);
        const int firstOnset = estimateOf(first);
        ASSERT_NE(firstOnset, estimateOf(second));

        detector.measureHit(first, 0, 0);
        // The window is the caller's: the record must not depend on what becomes of it.
        std::ranges::fill(first, 0.0f);
        int shown = 0;
        {
            const test::AllocationGuard guard;
            shown = detector.lastMeasure().envelopeOnset;
        }
        EXPECT_EQ(shown, firstOnset) << rate;
        detector.measureHit(second, 0, 0);
        EXPECT_EQ(detector.lastMeasure().envelopeOnset, estimateOf(second)) << rate;
        EXPECT_EQ(detector.lastMeasure().envelopeOnset, estimateOf(second)) << "read twice";
    }
}

TEST(Al6, CopesWithUnusableReferencesAndWindows)
{
    Al6 detector;
    for (const auto mode : {MatchMode::Alignment, MatchMode::PolarityCorrelation}) {
        detector.configure({.matchMode = mode}, 3);
        EXPECT_TRUE(test::learnMono(detector, 0, {}).failed);
        EXPECT_TRUE(test::learnMono(detector, 1, Signal(500)).failed);
        EXPECT_EQ(detector.learnReference(2, test::noise(20001), true).length, 6000);
        EXPECT_EQ(test::learnMono(detector, 3, test::noise(100)).length, 0);

        for (const std::size_t length : {0, 1, 400, 9000})
            for (int reference = 0; reference < 3; ++reference)
                EXPECT_TRUE(detector.measureHit(test::noise(length, 9), reference, 0).fallback) << length;
    }
}

TEST(OnsetMatcher, EveryEstimateFindsAHitAfterSilence)
{
    const auto hit = test::delayed(std::span<const float>(drums::render({}, 44100.0)).first(10000), 4000);
    OnsetEstimator estimator;
    estimator.configure(44100);
    EXPECT_NEAR(estimator.envelopeOnset(hit).onset, 4000, 20);
    EXPECT_NEAR(estimator.bandOnsets(hit).onset, 4000, 60);
    EXPECT_NEAR(estimator.fluxOnset(hit).onset, 4000, 300);
    EXPECT_NEAR(estimator.combinedOnset(hit), 4000, 100);
    EXPECT_EQ(estimator.fluxOnset(std::span(hit).last(2559)).confidence, 0.0f);
}

TEST(OnsetMatcher, NearestPeakFollowsItsPeakBeyondTheNarrowRangeButNeverJumpsToAnother)
{
    CrossCorrelator correlator;
    correlator.configure(44100);

    // One broad peak, 150 samples out: the narrow range ends on its slope.
    test::Signal swell(4000);
    for (std::size_t i = 0; i < swell.size(); ++i)
        swell[i] = static_cast<float>(std::exp(-std::pow((static_cast<double>(i) - 1500.0) / 250.0, 2.0)));
    const auto later = test::delayed(swell, 150);
    EXPECT_EQ(correlator.crossCorrelate(later, swell, false).lag, 96);
    EXPECT_NEAR(correlator.crossCorrelate(later, swell, true).lag, 150, 3);
    EXPECT_NEAR(correlator.crossCorrelate(swell, later, true).lag, -150, 3);

    // The same sound again, louder, 300 samples on: that is another peak, and lining up with it would start the
    // replacement 6.8 ms late.
    const auto reference = test::noise(1500);
    auto echoed = test::delayed(reference, 300);
    for (std::size_t i = 0; i < echoed.size(); ++i)
        echoed[i] = reference[i] + 3.0f * echoed[i];
    EXPECT_EQ(correlator.crossCorrelate(echoed, reference, true).lag, 0);
}

// A correlator's transforms keep what earlier, longer signals left only as far as a shorter one overwrites it.
TEST(OnsetMatcher, ACorrelatorThatHasCorrelatedBeforeGivesWhatANewOneGives)
{
    struct Pair {
        std::size_t hitLength, referenceLength, delay;
        float offset; ///< a mean for the correlator to take away
    };
    constexpr Pair pairs[] = {{4000, 2303, 40, 0.3f}, {600, 2303, 12, -0.2f},  {3000, 500, 90, 0.1f},
                              {300, 200, 5, 0.4f},    {20000, 18000, 0, 0.0f}, {1500, 1500, 60, -0.5f},
                              {1, 3, 0, 0.2f},        {7000, 5000, 30, 0.1f}};

    CrossCorrelator used;
    used.configure(44100);
    for (std::size_t index = 0; index < std::size(pairs); ++index) {
        const Pair& pair = pairs[index];
        const auto reference = test::decayingNoise(pair.referenceLength, static_cast<std::uint32_t>(index + 1));
        auto hit =
            test::delayed(test::decayingNoise(pair.hitLength, static_cast<std::uint32_t>(index + 1)), pair.delay);
        hit.resize(pair.hitLength);
        for (float& sample : hit)
            sample += pair.offset;

        CrossCorrelator fresh;
        fresh.configure(44100);
        for (const bool nearestPeak : {false, true}) {
            const auto expected = fresh.crossCorrelate(hit, reference, nearestPeak);
            const auto expectedNegated = fresh.negatedPeak();
            const auto got = used.crossCorrelate(hit, reference, nearestPeak);
            const auto gotNegated = used.negatedPeak();
            for (const auto& [want, have] : {std::pair{expected, got}, std::pair{expectedNegated, gotNegated}}) {
                EXPECT_EQ(have.lag, want.lag) << index;
                EXPECT_EQ(std::bit_cast<std::uint32_t>(have.fraction), std::bit_cast<std::uint32_t>(want.fraction))
                    << index;
                EXPECT_EQ(std::bit_cast<std::uint32_t>(have.strength), std::bit_cast<std::uint32_t>(want.strength))
                    << index;
                EXPECT_EQ(std::bit_cast<std::uint32_t>(have.nearStrength),
                          std::bit_cast<std::uint32_t>(want.nearStrength))
                    << index;
            }
        }
    }
}

/// 16-bit samples whose sum is exactly zero, so that taking away the mean changes none of them and zeros after them
/// change neither the mean nor the energy.
test::Signal withoutMeanExactly(test::Signal signal)
{
    constexpr float step = 1.0f / 32768.0f;
    const auto length = static_cast<long long>(signal.size());
    long long units = 0;
    for (float& sample : signal) {
        sample = std::round(sample / step) * step;
        units += std::llround(sample / step);
    }
    const long long each = units / length;
    const long long rest = units - each * length;
    for (long long i = 0; i < length; ++i)
        signal[static_cast<std::size_t>(i)] -=
            static_cast<float>(each + (i < std::abs(rest) ? (rest > 0 ? 1 : -1) : 0)) * step;
    return signal;
}

// The attacks are compared at every lag within 0.75 ms over the first 3 ms (132 and 33 samples at 44.1 kHz), each run
// scaled by the energies of the two runs. Short signals cut the runs at some lags, so that their lengths change; the
// hit comes late or early, so that the best match lies on either side of lag 0.
TEST(OnsetMatcher, TheAttacksAreComparedAsRunByRunAtEveryLag)
{
    constexpr std::size_t lengths[][2] = {{2303, 1500}, {150, 2303}, {2303, 140}, {133, 160}, {100, 120}, {170, 170}};
    const auto attack = [](std::size_t length, std::uint32_t seed, std::size_t delay) {
        auto signal = test::delayed(test::decayingNoise(length, seed), delay);
        signal.resize(length);
        return withoutMeanExactly(std::move(signal));
    };
    CrossCorrelator correlator;
    correlator.configure(44100);
    for (std::size_t index = 0; index < 2 * std::size(lengths); ++index) {
        const auto [hitLength, referenceLength] = lengths[index / 2];
        const auto seed = static_cast<std::uint32_t>(index / 2 + 31);
        const bool hitLate = index % 2 == 0;
        const auto reference = attack(referenceLength, seed, hitLate ? 0 : 9);
        const auto hit = attack(hitLength, seed, hitLate ? 9 : 0);

        double highest = 0.0, lowest = 0.0;
        for (int lag = -33; lag <= 33; ++lag) {
            const int hitStart = std::max(lag, 0), referenceStart = std::max(-lag, 0);
            const int length = std::min({132, static_cast<int>(hitLength) - hitStart,
                                         static_cast<int>(referenceLength) - referenceStart});
            if (length <= 0)
                continue;
            const auto dot = [length](const float* a, const float* b) {
                return std::transform_reduce(a, a + length, b, 0.0);
            };
            const float* h = hit.data() + hitStart;
            const float* r = reference.data() + referenceStart;
            const double norm = std::sqrt(dot(h, h) * dot(r, r));
            if (norm > 1e-6) {
                highest = std::max(highest, dot(h, r) / norm);
                lowest = std::min(lowest, dot(h, r) / norm);
            }
        }
        const auto peak = correlator.crossCorrelate(hit, reference, false);
        EXPECT_EQ(std::bit_cast<std::uint32_t>(peak.nearStrength),
                  std::bit_cast<std::uint32_t>(static_cast<float>(std::min(highest, 1.0))))
            << index;
        EXPECT_EQ(std::bit_cast<std::uint32_t>(correlator.negatedPeak().nearStrength),
                  std::bit_cast<std::uint32_t>(static_cast<float>(std::min(-lowest, 1.0))))
            << index;
    }
}

// A hit is correlated in the smallest transform that its lengths and the search's lags allow. Long zero tails take
// the same signals to the largest transform: the correlation, and so the peak, may differ only by rounding.
TEST(OnsetMatcher, ACorrelationInASmallTransformIsTheOneInTheLargest)
{
    struct Case {
        int sampleRate;
        std::size_t hitLength, referenceLength, delay;
    };
    constexpr Case cases[] = {{44100, 1407, 1776, 30},   {44100, 1776, 1407, 250}, {44100, 2040, 2000, 0},
                              {48000, 1600, 3000, 90},   {96000, 2600, 2500, 400}, {96000, 4090, 4000, 300},
                              {192000, 4900, 5200, 700}, {192000, 5200, 4900, 7}};
    constexpr std::size_t paddedLength = 9000;

    for (std::size_t index = 0; index < std::size(cases); ++index) {
        const Case& c = cases[index];
        const auto seed = static_cast<std::uint32_t>(index + 11);
        // A broad swell under noise, so that the nearest peak is followed out to the delay.
        const auto sound = [&c, seed](std::size_t length) {
            auto sound = test::decayingNoise(length, seed);
            const double width = static_cast<double>(std::min(c.hitLength, c.referenceLength)) / 8.0;
            for (std::size_t i = 0; i < length; ++i)
                sound[i] = 0.3f * sound[i] +
                           static_cast<float>(std::exp(-std::pow((static_cast<double>(i) - 2.0 * width) / width, 2.0)));
            return sound;
        };
        const auto reference = withoutMeanExactly(sound(c.referenceLength));
        auto hit = test::delayed(sound(c.hitLength), c.delay);
        hit.resize(c.hitLength);
        const auto unlike = test::noise(c.hitLength, seed + 100, 0.1f);
        for (std::size_t i = 0; i < hit.size(); ++i)
            hit[i] += unlike[i];
        hit = withoutMeanExactly(std::move(hit));
        auto paddedHit = hit;
        auto paddedReference = reference;
        paddedHit.resize(paddedLength);
        paddedReference.resize(paddedLength);

        CrossCorrelator small;
        CrossCorrelator largest;
        small.configure(c.sampleRate);
        largest.configure(c.sampleRate);
        for (const bool nearestPeak : {false, true}) {
            const auto got = small.crossCorrelate(hit, reference, nearestPeak);
            const auto gotNegated = small.negatedPeak();
            const auto want = largest.crossCorrelate(paddedHit, paddedReference, nearestPeak);
            const auto wantNegated = largest.negatedPeak();
            for (const auto& [have, expected] : {std::pair{got, want}, std::pair{gotNegated, wantNegated}}) {
                EXPECT_EQ(have.lag, expected.lag) << index;
                // The parabola through a broad peak's top magnifies the values' rounding.
                EXPECT_NEAR(have.fraction, expected.fraction, 1e-3f) << index;
                EXPECT_NEAR(have.strength, expected.strength, 1e-5f) << index;
                EXPECT_NEAR(have.nearStrength, expected.nearStrength, 1e-5f) << index;
            }
            EXPECT_GT(got.strength, 0.3f) << index;
        }
    }
}

TEST(OnsetMatcher, WarpingForgivesShiftsInsideItsBand)
{
    const auto spikeAt = [](int index) {
        Signal signal(512);
        signal[index] = 10.0f;
        return signal;
    };
    EXPECT_EQ(OnsetMatcher::warpSimilarity(spikeAt(200), spikeAt(250)), 1.0f);
    EXPECT_EQ(OnsetMatcher::warpSimilarity(spikeAt(250), spikeAt(200)), 1.0f);
    EXPECT_FLOAT_EQ(OnsetMatcher::warpSimilarity(spikeAt(200), spikeAt(251)), 1.0f - 5.0f * 20.0f / 512.0f);
    EXPECT_FLOAT_EQ(OnsetMatcher::warpSimilarity(spikeAt(251), spikeAt(200)), 1.0f - 5.0f * 20.0f / 512.0f);
}

// The whole table of a band of 50 about the diagonal, filled row by row: the first row and the first column (as far
// as the band reaches) are running sums, and every other cell in the band the least of its three earlier neighbours
// plus its own difference, a neighbour outside the band counting as unreachable.
float warpSimilarityByTable(std::span<const float> hit, std::span<const float> reference)
{
    constexpr int radius = 50;
    constexpr float unreachable = std::numeric_limits<float>::max();
    const auto length = static_cast<int>(std::min({hit.size(), reference.size(), std::size_t{512}}));
    std::vector<std::vector<float>> table(length, std::vector<float>(length, unreachable));
    for (int row = 0; row < length; ++row)
        for (int column = 0; column < length; ++column) {
            const float difference = std::abs(hit[row] - reference[column]);
            if (row == 0)
                table[row][column] = (column == 0 ? 0.0f : table[row][column - 1]) + difference;
            else if (column == 0 && row <= radius + 1)
                table[row][column] = table[row - 1][column] + difference;
            else if (column > 0 && std::abs(row - column) <= radius)
                table[row][column] =
                    std::min({table[row - 1][column - 1], table[row - 1][column], table[row][column - 1]}) + difference;
        }
    return std::clamp(1.0f - 5.0f * table[length - 1][length - 1] / static_cast<float>(length), 0.0f, 1.0f);
}

TEST(OnsetMatcher, WarpingGivesWhatTheWholeTableGivesToTheBit)
{
    for (const auto& [hitLength, referenceLength] :
         std::initializer_list<std::pair<std::size_t, std::size_t>>{{1, 1},
                                                                    {2, 2},
                                                                    {3, 5},
                                                                    {50, 50},
                                                                    {51, 51},
                                                                    {52, 60},
                                                                    {53, 53},
                                                                    {101, 101},
                                                                    {102, 103},
                                                                    {200, 150},
                                                                    {511, 511},
                                                                    {512, 512},
                                                                    {900, 700}}) {
        for (const unsigned seed : {1u, 2u}) {
            // Decaying noise against a quieter copy moved on by a few samples, so the path leaves the diagonal.
            Signal hit = test::noise(hitLength, seed), reference(referenceLength);
            for (std::size_t i = 0; i < hit.size(); ++i)
                hit[i] *= std::exp(-static_cast<float>(i) / 150.0f);
            for (std::size_t i = 0; i < reference.size(); ++i)
                reference[i] = 0.02f * static_cast<float>(seed) * (i >= 7 && i - 7 < hit.size() ? hit[i - 7] : 0.3f);
            const float expected = warpSimilarityByTable(hit, reference);
            EXPECT_EQ(std::bit_cast<std::uint32_t>(OnsetMatcher::warpSimilarity(hit, reference)),
                      std::bit_cast<std::uint32_t>(expected))
                << hitLength << " " << referenceLength << " " << seed << " " << expected;
        }
    }
}

} // namespace
} // namespace bt6::detect
