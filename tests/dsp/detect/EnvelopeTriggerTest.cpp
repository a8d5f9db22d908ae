#include "dsp/detect/EnvelopeTrigger.h"

#include "core/Lane.h"
#include "drums/Track.h"
#include "support/AllocationGuard.h"
#include "support/PartsWithBleed.h"
#include "support/Signals.h"
#include "support/TrackerRuns.h"

#include <gtest/gtest.h>

namespace bt6::dsp {
namespace {

using drums::Drum;
using test::liveTrigger;
using test::runTrigger;

constexpr float threshold = 0.05f;

/// A 1 kHz tone that starts at frame 5000 and goes up from the first level to the second after `stepAfter` frames.
test::Signal steppedTone(float first, float second, int stepAfter)
{
    auto tone = test::delayed(test::sine(20000, 1000.0, 44100.0), 5000);
    for (int i = 0; i < std::ssize(tone); ++i)
        tone[i] *= i < 5000 + stepAfter ? first : second;
    return tone;
}

TEST(EnvelopeTrigger, FindsEveryHitAtEveryRate)
{
    for (const double rate : {44100.0, 48000.0, 96000.0, 192000.0}) {
        for (const Drum drum : {Drum::Kick, Drum::Snare, Drum::HiHat, Drum::Tom}) {
            SCOPED_TRACE(testing::Message() << rate << ", drum " << static_cast<int>(drum));
            const auto track = drums::renderTrack(drums::crescendo({.drum = drum}, 6, 0.31, 0.55f), rate, 2.0);
            const auto run = runTrigger(liveTrigger(rate, static_cast<int>(drum), threshold), track.mix);
            ASSERT_EQ(run.hits.size(), 6u);
            ASSERT_EQ(run.accepted.size(), 6u);
            for (int i = 0; i < 6; ++i) {
                EXPECT_NEAR(run.hits[i].onset, track.onsets()[i], 0.003 * rate);
                EXPECT_LT(run.hits[i].finishTime, track.onsets()[i] + 0.01 * rate);
                EXPECT_NEAR(run.accepted[i].onset, run.hits[i].onset, 8);
            }
        }
    }
}

TEST(EnvelopeTrigger, FindsTheSameHitsAtAnyRecordingLevel)
{
    // Each part spans 16 dB and hears another drum 26 dB down. The default floor follows the part; a threshold that
    // the user set stays where it was put, and a part recorded 24 dB down falls under it.
    for (const auto& [drum, other] : test::partsAndBleed) {
        const auto track = test::partWithBleed(drum, other);
        const auto played = track.onsets(drum);

        std::vector<std::int64_t> atFullLevel;
        for (const float gainDb : {0.0f, -12.0f, -24.0f}) {
            SCOPED_TRACE(testing::Message() << "drum " << static_cast<int>(drum) << " at " << gainDb << " dB");
            const auto recorded = test::recordedAt(track.mix, gainDb);
            const auto settings = liveTrigger(44100.0, static_cast<int>(drum), defaultThreshold);
            const auto hits = runTrigger(settings, recorded).hits;
            ASSERT_EQ(hits.size(), played.size());
            for (std::size_t i = 0; i < played.size(); ++i)
                EXPECT_NEAR(hits[i].onset, played[i], 0.003 * 44100);
            if (atFullLevel.empty())
                std::ranges::transform(hits, std::back_inserter(atFullLevel), &TriggerHit::onset);
            for (std::size_t i = 0; i < played.size(); ++i)
                EXPECT_NEAR(hits[i].onset, atFullLevel[i], 1);

            const float userThreshold = 0.1f;
            const auto heard = runTrigger(liveTrigger(44100.0, static_cast<int>(drum), userThreshold), recorded).hits;
            if (gainDb < -20.0f) {
                EXPECT_TRUE(heard.empty());
            }
        }
    }
}

TEST(EnvelopeTrigger, HearsAKickOrTomStroke15DbUnderALoudOneAtTheFloorThatFollowsTheDrum)
{
    // The click band of a kick or tom carries a small share of the level that its own band carries, so each band's
    // floor lies 18 dB under the loudest strokes as that band heard them.
    for (const Drum drum : {Drum::Kick, Drum::Tom}) {
        SCOPED_TRACE(testing::Message() << "drum " << static_cast<int>(drum));
        std::vector<drums::Note> notes;
        for (int i = 0; i < 4; ++i) {
            notes.push_back({0.25 + 0.6 * i, {.drum = drum, .force = 1.0f}});
            notes.push_back({0.5 + 0.6 * i, {.drum = drum, .force = 0.5f}});
        }
        const auto track = drums::renderTrack(notes, 44100.0, 3.0);
        const auto played = track.onsets();
        const auto hits = runTrigger(liveTrigger(44100.0, static_cast<int>(drum), defaultThreshold), track.mix).hits;
        ASSERT_EQ(hits.size(), played.size());
        for (std::size_t i = 0; i < played.size(); ++i)
            EXPECT_NEAR(hits[i].onset, played[i], 0.003 * 44100);
    }
}

TEST(EnvelopeTrigger, PlacesASoftKickOrTomThatPassesTheFloorOnALaterCycleWhereItBegins)
{
    // After rests, strokes 18 to 20 dB under the loud ones reach the floor that follows the drum only with the second
    // or third cycle of their tone, and clicks too faint to announce them. The walk back from there must not stop where
    // that tone crosses zero; a loud stroke keeps its place.
    for (const double rate : {44100.0, 96000.0})
        for (const Drum drum : {Drum::Kick, Drum::Tom}) {
            SCOPED_TRACE(testing::Message() << rate << ", drum " << static_cast<int>(drum));
            std::vector<drums::Note> notes;
            double seconds = 0.25;
            for (int i = 0; i < 4; ++i, seconds += 0.45)
                notes.push_back({seconds, {.drum = drum, .force = 1.0f}});
            for (const float force : {0.4f, 0.37f, 0.33f}) {
                seconds += 1.5;
                notes.push_back({seconds, {.drum = drum, .force = force}});
                seconds += 0.45;
                notes.push_back({seconds, {.drum = drum, .force = 1.0f}});
                seconds += 0.45;
            }
            const auto track = drums::renderTrack(notes, rate, seconds + 0.5);
            const auto played = track.onsets();
            const auto hits = runTrigger(liveTrigger(rate, static_cast<int>(drum), defaultThreshold), track.mix).hits;

            int lateTriggers = 0;
            for (std::size_t i = 0; i < played.size(); ++i) {
                const auto hit = std::ranges::find_if(
                    hits, [&](const TriggerHit& h) { return std::abs(h.triggerTime - played[i]) < 0.015 * rate; });
                if (notes[i].stroke.force < 1.0f && hit == hits.end())
                    continue; // under the floor
                ASSERT_NE(hit, hits.end()) << "stroke " << i;
                // A click announces a loud stroke, which places it by the slots of the band's envelope.
                const bool loud = notes[i].stroke.force == 1.0f;
                EXPECT_NEAR(hit->onset, played[i], (loud ? 0.001 : 0.0005) * rate) << "stroke " << i;
                lateTriggers += hit->triggerTime - played[i] > 0.003 * rate;
            }
            EXPECT_GE(lateTriggers, 2);
        }
}

TEST(EnvelopeTrigger, HearsAStrokeOnARingButNotTheRingsOwnWobble)
{
    // A snare's noisy tail, 10 dB under its stroke 57 ms on, rises 3 dB over its decay for a moment; a soft stroke
    // 100 ms after a loud one rises 10 dB over it. At the default floor only the strokes count, for the snare's own
    // settings and for those of a drum of no kind, which guard a ring only briefly.
    auto notes = drums::pulse({.drum = Drum::Snare}, 5, 0.4);
    for (const int loud : {0, 2}) {
        auto soft = notes[loud];
        soft.seconds += 0.1;
        soft.gain = 0.3f;
        notes.push_back(soft);
    }
    std::ranges::sort(notes, {}, &drums::Note::seconds);
    const auto track = drums::renderTrack(notes, 44100.0, 3.0);
    const auto played = track.onsets();

    for (const int drumType : {static_cast<int>(Drum::Snare), EnvelopeTriggerSettings::otherDrum}) {
        SCOPED_TRACE(testing::Message() << "drum type " << drumType);
        const auto hits = runTrigger(liveTrigger(44100.0, drumType, defaultThreshold), track.mix).hits;
        ASSERT_EQ(hits.size(), played.size());
        for (std::size_t i = 0; i < played.size(); ++i)
            EXPECT_NEAR(hits[i].onset, played[i], 0.003 * 44100);
    }
}

TEST(EnvelopeTrigger, PlacesASnareStrokeOverAnotherDrumsLowRingWhereItBegins)
{
    // A snare mic in a kit hears the kick's low ring under every stroke. Triggered in its first samples, a stroke
    // stands little over that ring, and a walk back from there stops only where the ring crosses zero, up to 4 ms
    // early. Strokes fall on every phase of the ring; a hit measured for 80 ms is placed as one reported at once.
    for (const double rate : {44100.0, 96000.0})
        for (const double measureSeconds : {0.002, 0.08}) {
            SCOPED_TRACE(testing::Message() << rate << ", measured for " << measureSeconds << " s");
            const auto track =
                drums::renderTrack(drums::pulse({.drum = Drum::Snare, .force = 0.8f}, 8, 0.3013), rate, 3.0);
            const auto ring = test::sine(track.mix.size(), 55.0, rate, 0.12f);
            auto mix = track.mix;
            for (std::size_t i = 0; i < mix.size(); ++i)
                mix[i] += ring[i];
            const auto played = track.onsets();
            auto settings = liveTrigger(rate, core::Lane::Snare, defaultThreshold);
            settings.measureLength = static_cast<int>(std::lround(measureSeconds * rate));
            const auto hits = runTrigger(settings, mix).hits;
            for (std::size_t i = 0; i < played.size(); ++i) {
                const auto hit = std::ranges::min_element(
                    hits, {}, [&](const TriggerHit& h) { return std::abs(h.triggerTime - played[i]); });
                ASSERT_NE(hit, hits.end());
                EXPECT_NEAR(hit->triggerTime, played[i], 0.001 * rate) << "stroke " << i;
                EXPECT_NEAR(hit->onset, played[i], 0.0005 * rate) << "stroke " << i;
            }
        }
}

TEST(EnvelopeTrigger, LaysNoStrokeLaterThanItBeginsWhereALouderDrumFollowsClosely)
{
    // A kit mic hears a hat or snare stroke, and 2 to 4 ms later a louder snare or kick. The band's rise that follows
    // the trigger may be the louder stroke's: an onset taken from there lay a millisecond after the stroke began.
    // The level is measured from where the walk back put the onset, which the sample's place never precedes.
    for (const double rate : {44100.0, 96000.0})
        for (const auto& [drum, louder] : {std::pair{Drum::HiHat, Drum::Snare}, std::pair{Drum::Snare, Drum::Kick}}) {
            SCOPED_TRACE(testing::Message() << rate << ", drum " << static_cast<int>(drum));
            std::vector<drums::Note> notes;
            for (int i = 0; i < 6; ++i) {
                const double at = 0.25 + 0.25 * i;
                notes.push_back({at, {.drum = drum, .force = 0.35f + 0.1f * static_cast<float>(i % 3)}});
                notes.push_back({at + 0.001 * (2 + i % 3), {.drum = louder, .force = 0.9f}});
            }
            const auto track = drums::renderTrack(notes, rate, 2.0);
            const auto hits = runTrigger(liveTrigger(rate, static_cast<int>(drum), defaultThreshold), track.mix, 64).hits;
            for (const std::int64_t stroke : track.onsets(drum)) {
                const auto hit = std::ranges::min_element(
                    hits, {}, [&](const TriggerHit& h) { return std::abs(h.triggerTime - stroke); });
                ASSERT_NE(hit, hits.end());
                EXPECT_LE(hit->onset - stroke, 0.0003 * rate) << "stroke at " << stroke;
                EXPECT_LE(hit->measuredFrom, hit->onset);
            }
        }
}

TEST(EnvelopeTrigger, LaysAStrokeThatAnotherDrumsStrokeJustPrecedesWhereItBegins)
{
    // A snare mic hears a hat 1.5 ms before each backbeat, over the kick's low ring. The trigger may fire on the
    // hat's sound, and the walk back runs over it into that ring: the snare's band, which hears little of either,
    // shows where the snare rose. The strokes fall on every phase of the ring.
    for (const double rate : {44100.0, 96000.0}) {
        SCOPED_TRACE(testing::Message() << rate);
        std::vector<drums::Note> notes;
        for (int i = 0; i < 8; ++i) {
            const double at = 0.25 + 0.2513 * i;
            notes.push_back({at, {.drum = Drum::HiHat, .force = 0.7f}, 0.3f});
            notes.push_back({at + 0.0015, {.drum = Drum::Snare, .force = 0.8f}});
        }
        const auto track = drums::renderTrack(notes, rate, 2.5);
        const auto ring = test::sine(track.mix.size(), 55.0, rate, 0.12f);
        auto mix = track.mix;
        for (std::size_t i = 0; i < mix.size(); ++i)
            mix[i] += ring[i];
        const auto hits = runTrigger(liveTrigger(rate, core::Lane::Snare, defaultThreshold), mix, 64).hits;
        for (const std::int64_t stroke : track.onsets(Drum::Snare)) {
            const auto hit =
                std::ranges::min_element(hits, {}, [&](const TriggerHit& h) { return std::abs(h.onset - stroke); });
            ASSERT_NE(hit, hits.end());
            EXPECT_NEAR(hit->onset, stroke, 0.0005 * rate) << "stroke at " << stroke;
        }
    }
}

TEST(EnvelopeTrigger, HearsNoHitInTheKickAndSnareBleedOfAHiHatPartThatPauses)
{
    // The hat mic hears the kick under every other stroke, then only the kick and snare 18 dB down while the hat
    // pauses. The kick's lows raise the raw level of the hat's strokes above their level in the hat's band; at the
    // default floor the band must keep to that raw level, or the bleed's highs pass it.
    for (const float kickUnderHat : {0.6f, 1.0f}) {
        SCOPED_TRACE(testing::Message() << "kick under the hat at " << kickUnderHat);
        auto notes = drums::pulse({.drum = Drum::HiHat, .force = 0.7f}, 8, 0.25);
        for (int stroke = 0; stroke < 8; stroke += 2)
            notes.push_back({0.25 + 0.25 * stroke, {.drum = Drum::Kick, .force = 1.0f}, kickUnderHat});
        for (int beat = 0; beat < 8; ++beat)
            notes.push_back({2.5 + 0.25 * beat, {.drum = beat % 2 ? Drum::Snare : Drum::Kick, .force = 0.9f}, 0.12f});
        std::ranges::sort(notes, {}, &drums::Note::seconds);
        const auto track = drums::renderTrack(notes, 44100.0, 4.6);
        const auto played = track.onsets(Drum::HiHat);

        const auto hits = runTrigger(liveTrigger(44100.0, core::Lane::Hat, defaultThreshold), track.mix).hits;
        ASSERT_EQ(hits.size(), played.size());
        for (std::size_t i = 0; i < played.size(); ++i)
            EXPECT_NEAR(hits[i].onset, played[i], 0.003 * 44100);
    }
}

TEST(EnvelopeTrigger, HearsEachStrokeOfAFillWhileTheStrokeBeforeItRings)
{
    // Sixteenths at 120 bpm on one tom, each stroke softer than the one before it and struck while that one rings.
    // Reported 2 ms after its trigger, a stroke's own ring must not raise the floor that the next one has to clear: at
    // the default floor and at a threshold set by hand, every stroke is heard, each near its own onset.
    std::vector<drums::Note> notes;
    for (int bar = 0; bar < 2; ++bar)
        for (int i = 0; i < 6; ++i)
            notes.push_back(
                {0.25 + bar + i * 0.125, {.drum = Drum::Tom, .force = 0.95f - 0.06f * static_cast<float>(i)}});
    const auto track = drums::renderTrack(notes, 44100.0, 2.5);
    const auto played = track.onsets();

    for (const float floor : {defaultThreshold, threshold}) {
        SCOPED_TRACE(testing::Message() << "threshold " << floor);
        const auto hits = runTrigger(liveTrigger(44100.0, core::Lane::Toms, floor), track.mix).hits;
        ASSERT_EQ(hits.size(), played.size());
        for (std::size_t i = 0; i < played.size(); ++i)
            EXPECT_NEAR(hits[i].onset, played[i], 0.01 * 44100);
    }
}

TEST(EnvelopeTrigger, GivesTheSameRecordsAtAnyBlockSize)
{
    for (const double rate : {44100.0, 48000.0, 96000.0, 192000.0}) {
        const auto track = drums::renderTrack(drums::pulse({.drum = Drum::Kick}, 8, 0.11), rate, 1.2);
        const auto settings = liveTrigger(rate, core::Lane::Kick, threshold);
        const auto expected = runTrigger(settings, track.mix);
        ASSERT_GE(expected.hits.size(), 6u);
        for (const int block : {1, 77, 1 << 18}) {
            const auto run = runTrigger(settings, track.mix, block);
            EXPECT_TRUE(run.hits == expected.hits && run.levels == expected.levels && run.hops == expected.hops)
                << rate << ", " << block;
            EXPECT_TRUE(std::ranges::equal(run.accepted, expected.accepted, {}, &test::Capture::samples,
                                           &test::Capture::samples));
        }
    }
}

TEST(EnvelopeTrigger, TimesFollowThePresetAndTheRate)
{
    const EnvelopeTriggerTiming kick({.drumType = core::Lane::Kick, .retriggerMs = 1.0f});
    EXPECT_EQ((std::array{kick.exclude, kick.lookback, kick.retrigger, kick.hold}), (std::array{44, 353, 1103, 441}));
    EXPECT_EQ(EnvelopeTriggerTiming({.sampleRate = 96000.0f, .longWindow = true}).walkStep, 8);
    EXPECT_EQ(EnvelopeTriggerTiming({.drumType = 9}).hold, 176);
    EXPECT_EQ(EnvelopeTriggerTiming({.lookbackMs = 500.0f}).lookback, 2046 - 22);
    // A kick's floors stand still for 80 ms and the hold, however soon a hit is reported; a snare's for the hold.
    EXPECT_EQ(EnvelopeTriggerTiming({.measureLength = 88, .drumType = core::Lane::Kick}).floorStill, 3528 + 441 - 88);
    EXPECT_EQ(EnvelopeTriggerTiming({.measureLength = 5000, .drumType = core::Lane::Kick}).floorStill, 441);
    EXPECT_EQ(EnvelopeTriggerTiming({.measureLength = 88, .drumType = core::Lane::Snare}).floorStill, 88);
}

TEST(EnvelopeTrigger, LevelSettlesAfterTheHitIsReported)
{
    const auto track = steppedTone(0.4f, 0.5f, 150);
    const auto byPeak = runTrigger(liveTrigger(44100.0, core::Lane::Snare, threshold), track);
    ASSERT_EQ(byPeak.hits.size(), 1u);
    ASSERT_EQ(byPeak.levels.size(), 1u);
    EXPECT_EQ(byPeak.hits[0].finishTime, byPeak.hits[0].triggerTime + 87);
    EXPECT_NEAR(byPeak.hits[0].level, 0.4f, 0.002f);
    EXPECT_NEAR(byPeak.levels[0].level, 0.5f, 0.002f);

    const auto byRms = runTrigger(liveTrigger(44100.0, core::Lane::Snare, threshold), track, 512, true);
    EXPECT_NEAR(byRms.levels.at(0).level, test::rms(std::span(track).subspan(5000, 662)), 0.002);
}

TEST(EnvelopeTrigger, DeadTimeHoldsBackASecondHitUnlessItIsFarLouder)
{
    // A rise to 2.5 times the level 7 ms after the first hit waits for the dead time; a rise to 9 times is a stroke
    // of its own, heard at its level, however long the dead time.
    struct Case {
        float second;
        int stepAfter;
        float retriggerMs;
        std::size_t hits;
    };
    for (const auto [second, stepAfter, retriggerMs, hits] : {Case{0.25f, 300, 1.0f, 2}, Case{0.25f, 300, 42.0f, 1},
                                                              Case{0.9f, 300, 100.0f, 2}, Case{0.9f, 2500, 42.0f, 2}}) {
        SCOPED_TRACE(testing::Message() << second << " after " << stepAfter << ", " << retriggerMs << " ms");
        auto settings = liveTrigger(44100.0, core::Lane::Snare, threshold);
        settings.retriggerMs = retriggerMs;
        const auto run = runTrigger(settings, steppedTone(0.1f, second, stepAfter));
        ASSERT_EQ(run.hits.size(), hits);
        EXPECT_NEAR(run.hits.back().peak, hits == 1 ? 0.1f : second, 0.01f);
    }

    auto settings = liveTrigger(44100.0, core::Lane::Snare, threshold);
    settings.measureLength = 0;
    const auto off = runTrigger(settings, steppedTone(0.1f, 0.9f, 2500));
    EXPECT_TRUE(off.hits.empty());
    EXPECT_EQ(off.hops.size(), 20000u / 256);
}

TEST(EnvelopeTrigger, HearsAFlamsMainStrokeInsideTheRetriggerTime)
{
    // A grace note 12 dB under the stroke that follows it 10 to 30 ms later, the lane's retrigger time being 42 ms.
    for (const double graceMs : {10.0, 20.0, 30.0}) {
        SCOPED_TRACE(testing::Message() << graceMs << " ms");
        const double main = 0.5 + graceMs / 1000.0;
        const std::vector<drums::Note> notes{{0.5, {.drum = Drum::Snare, .force = 0.6f}},
                                             {main, {.drum = Drum::Snare, .force = 1.0f}}};
        const auto track = drums::renderTrack(notes, 44100.0, 1.0);
        const auto hits = runTrigger(liveTrigger(44100.0, core::Lane::Snare, defaultThreshold), track.mix).hits;
        ASSERT_EQ(hits.size(), 2u);
        EXPECT_NEAR(hits[1].onset, track.onsets().at(1), 0.002 * 44100);
        EXPECT_GT(hits[1].peak, 3.0f * hits[0].peak);
    }
}

TEST(EnvelopeTrigger, PlaysAStrokeThatComesJustAfterAStartInsideARing)
{
    // Playback starts 3 to 10 ms before a stroke, while the stroke before it rings. The ring is heard at once as a
    // soft hit; its hold and dead time must not keep the stroke from being heard where it begins, at the level that
    // a play from the top gives it, and the ring must not be heard again.
    for (const Drum drum : {Drum::Kick, Drum::Snare}) {
        const std::vector<drums::Note> notes{{0.25, {.drum = drum, .force = 1.0f}},
                                             {0.45, {.drum = drum, .force = 0.8f}}};
        const auto track = drums::renderTrack(notes, 44100.0, 0.8);
        const auto settings = liveTrigger(44100.0, static_cast<int>(drum), defaultThreshold);
        const auto fromTop = runTrigger(settings, track.mix, 64).hits;
        ASSERT_EQ(fromTop.size(), 2u);
        const std::int64_t stroke = track.onsets().at(1);

        for (const double beforeMs : {3.0, 5.0, 10.0}) {
            SCOPED_TRACE(testing::Message() << "drum " << static_cast<int>(drum) << ", " << beforeMs << " ms");
            const std::int64_t start = stroke - std::llround(beforeMs * 44.1);
            const auto played = std::span(track.mix).subspan(static_cast<std::size_t>(start));
            const auto hits = runTrigger(settings, played, 64).hits;
            EXPECT_EQ(hits.size(), 2u);
            if (hits.size() != 2)
                continue;
            EXPECT_LT(hits[0].onset, 0.002 * 44100);
            EXPECT_NEAR(hits[1].onset + start, stroke, 0.002 * 44100);
            EXPECT_NEAR(hits[1].level, fromTop[1].level, 0.1f * fromTop[1].level);
        }
    }
}

TEST(EnvelopeTrigger, CaptureIsWholeEvenAfterALongMeasurement)
{
    const auto track = steppedTone(0.5f, 0.5f, 0);
    auto settings = liveTrigger(44100.0, core::Lane::Snare, threshold);
    settings.measureLength = 3528;
    const auto capture = runTrigger(settings, track).accepted.at(0);
    EXPECT_NEAR(capture.onset, 5000, 2);
    EXPECT_TRUE(std::ranges::equal(capture.samples, std::span(track).subspan(capture.start, captureLength)));
}

TEST(EnvelopeTrigger, SurvivesWildInputWithoutAllocating)
{
    auto track = drums::renderTrack(drums::pulse({.drum = Drum::Kick}, 3, 0.25), 96000.0, 1.0).mix;
    track[100] = std::nanf("");
    EnvelopeTrigger trigger;
    trigger.prepare(liveTrigger(96000.0, core::Lane::Kick, threshold), 128);

    std::size_t hits = 0;
    {
        const test::AllocationGuard guard;
        test::forEachBlock(track, 128, [&](std::int64_t start, std::span<const float> block) {
            trigger.advance(start + 12345);
            hits += trigger.process(block, block).captures.size();
        });
        trigger.reset();
    }
    EXPECT_EQ(hits, 3u);
}

} // namespace
} // namespace bt6::dsp
