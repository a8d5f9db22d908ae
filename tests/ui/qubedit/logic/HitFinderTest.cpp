/*
 * Renders synthetic drum tracks, or fills a sample buffer by hand, and checks that the hits
 * HitFinder returns match the strokes that were put in. The rendered track reports its own onsets,
 * so most expected positions come from the track and not from listed numbers. Every start position
 * is judged by one shared tolerance, in expectStartsAt. The band profile and quantile functions
 * are tested apart from audio, on short hand-written lists.
 */
#include "ui/qubedit/logic/HitFinder.h"

#include "drums/Track.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <cmath>
#include <limits>

using namespace bt6;
using namespace bt6::ui::qubedit::logic;

namespace {

// The two frame counts below are worked out for this rate, so a change here means changing them
// too.
constexpr double rate = 48000.0;
constexpr std::int64_t hopFrames = 24;         // 0.5 ms at 48 kHz
constexpr std::int64_t zeroCrossingReach = 19; // 0.4 ms

drums::Stroke snare(float force = 0.6f)
{
    return {.drum = drums::Drum::Snare, .force = force};
}

// Uses a fresh finder for each track, so no result can depend on an earlier one.
std::vector<FoundHit> hitsOf(const drums::Track& track)
{
    HitFinder finder;
    return finder.findHits(track.mix, track.sampleRate);
}

/// The start lies on the envelope's last quiet step before the attack, or up to 0.4 ms before it on a crossing.
void expectStartsAt(const FoundHit& hit, std::int64_t onset)
{
    EXPECT_LE(hit.start, onset);
    // The window is 24 + 19 = 43 frames long: an onset at 12000 allows starts from 11957 to 12000,
    // and never a later one that would cut into the attack.
    EXPECT_GE(hit.start, onset - hopFrames - zeroCrossingReach);
}

} // namespace

TEST(HitFinder, ShortOrRatelessAudioHasNoHits)
{
    const drums::Track track = drums::renderTrack(drums::pulse(snare(), 1, 1.0, 0.1), rate, 1.0);
    HitFinder finder;
    // One frame below 4096 is already too short. The last check passes 16384 frames, so an empty
    // result here comes from the length and not from the material.
    EXPECT_TRUE(finder.findHits(std::span(track.mix).first(4095), rate).empty());
    EXPECT_TRUE(finder.findHits(track.mix, 0.0).empty());
    EXPECT_EQ(finder.findHits(std::span(track.mix).first(4096 * 4), rate).size(), 1u);
}

TEST(HitFinder, FindsEachSeparatedStrokeFromItsAttackToItsDecay)
{
    const drums::Track track = drums::renderTrack(drums::crescendo(snare(0.7f), 8, 0.5, 0.2f), rate);
    const std::vector<FoundHit> hits = hitsOf(track);
    const std::vector<std::int64_t> onsets = track.onsets();
    // Must stop the test on a mismatch, because the loop pairs hits and onsets by index.
    ASSERT_EQ(hits.size(), onsets.size());
    for (std::size_t i = 0; i < hits.size(); ++i) {
        SCOPED_TRACE(i);
        expectStartsAt(hits[i], onsets[i]);
        const auto start = static_cast<std::size_t>(hits[i].start);
        // Zero counts with the negative side, so -0.1 followed by 0.2 is a crossing and 0.0
        // followed by -0.1 is not. The check for start > 0 keeps the read of the previous sample
        // inside the mix.
        const bool onCrossing = start > 0 && (track.mix[start - 1] <= 0.0f) != (track.mix[start] <= 0.0f);
        const bool onQuietStep = hits[i].start % hopFrames == 0;
        EXPECT_TRUE(onCrossing || onQuietStep) << "on a zero crossing, else on the envelope's step";
        // 0.015 x 48000 = 720 frames is the length each hit must exceed.
        EXPECT_GT(hits[i].end - hits[i].start, static_cast<std::int64_t>(0.015 * rate));
        if (i + 1 < hits.size()) {
            // Leaves at least 48 frames between neighbours, so two regions never share a sample.
            EXPECT_LE(hits[i].end, hits[i + 1].start - static_cast<std::int64_t>(0.001 * rate));
        }
        // The end is exclusive. The peak must be the largest absolute sample of exactly this
        // region, whichever its sign.
        std::span<const float> region(track.mix.data() + hits[i].start,
                                      static_cast<std::size_t>(hits[i].end - hits[i].start));
        float peak = 0.0f;
        for (const float v : region)
            peak = std::max(peak, std::fabs(v));
        EXPECT_FLOAT_EQ(hits[i].peak, peak);
        ASSERT_EQ(hits[i].bandLevels.size(), 12u);
        ASSERT_EQ(hits[i].bandFloors.size(), 12u);
    }
    EXPECT_LT(hits.front().peak, hits.back().peak) << "they rise in force";
}

TEST(HitFinder, AHitEndsWhenItsDecayHasMetTheNoise)
{
    // A tone burst that stops dead at 40 ms, in faint noise.
    std::vector<float> x(static_cast<std::size_t>(rate));
    // The remainder runs from 0 to 12, so the noise takes whole steps from -6 to 6 and stays
    // within 6e-5. It is computed and not random, which makes every run the same.
    for (std::size_t i = 0; i < x.size(); ++i)
        x[i] = 1e-5f * static_cast<float>(static_cast<int>((i * 7919) % 13) - 6);
    // The tone covers frames 12000 to 13920. At 200 Hz that is eight whole cycles.
    const std::int64_t begin = 12000, stop = begin + static_cast<std::int64_t>(0.04 * rate);
    for (std::int64_t i = begin; i < stop; ++i)
        x[static_cast<std::size_t>(i)] +=
            0.5f * static_cast<float>(std::sin(2.0 * 3.14159265 * 200.0 * (i - begin) / rate));
    HitFinder finder;
    const std::vector<FoundHit> hits = finder.findHits(x, rate);
    ASSERT_EQ(hits.size(), 1u);
    expectStartsAt(hits[0], begin);
    EXPECT_GT(hits[0].end, stop);
    // 15 ms is three 5 ms blocks: the one in which the tone may stop, then two quiet ones. The end
    // may therefore be no later than frame 14640.
    EXPECT_LE(hits[0].end, stop + static_cast<std::int64_t>(0.015 * rate)) << "within the second quiet 5 ms block";
}

TEST(HitFinder, CloseOrFaintStrokesAreNoSeparateHits)
{
    struct Case {
        const char* what;
        std::vector<drums::Note> notes;
        std::size_t hits;
    };
    // The last two cases differ only in the third value of their notes, 0.02 against 0.04, so the
    // level limit has to fall between them.
    const std::vector<Case> cases = {
        {"two strokes 10 ms apart are one hit", {{0.3, snare()}, {0.31, snare()}}, 1},
        {"strokes 60 ms apart are two", {{0.3, snare()}, {0.36, snare()}}, 2},
        {"peaks under -45 dBFS are none", {{0.3, snare(), 0.02f}, {0.9, snare(), 0.02f}}, 0},
        {"peaks just over it are found", {{0.3, snare(), 0.04f}, {0.9, snare(), 0.04f}}, 2},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        EXPECT_EQ(hitsOf(drums::renderTrack(test.notes, rate, 1.5)).size(), test.hits);
    }
}

TEST(HitFinder, ASoftPreStrokeGivesWayToTheLouderStrokeAfterIt)
{
    // The strokes are 15 ms, or 720 frames, apart. A hit that started at the soft one would miss
    // the 43-frame window around the second onset by far.
    const std::vector<drums::Note> notes = {{0.5, snare(0.05f)}, {0.515, snare(0.7f)}};
    const drums::Track track = drums::renderTrack(notes, rate, 1.0);
    const std::vector<FoundHit> hits = hitsOf(track);
    ASSERT_EQ(hits.size(), 1u);
    expectStartsAt(hits[0], track.onsets()[1]);
}

TEST(HitFinder, ProfilesAreComparedOnlyWhereBandsAreValid)
{
    // NaN marks a band without a valid level.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    FoundHit a, b, c;
    a.bandLevels = {10, 20, 30, nan, nan, nan, nan, nan, nan, nan, nan, nan};
    b.bandLevels = {12, 22, nan, nan, nan, nan, nan, nan, nan, nan, nan, nan};
    c.bandLevels = {14, nan, nan, nan, nan, nan, nan, nan, nan, nan, nan, nan};
    const FoundHit* all[] = {&a, &b, &c};
    const std::vector<float> profile = bandProfile(all);
    // The valid levels of band 0 are 10, 12 and 14. Band 1 has only 20 and 22, where the upper of
    // the two is taken.
    EXPECT_FLOAT_EQ(profile[0], 12.0f) << "the upper median of three";
    EXPECT_FLOAT_EQ(profile[1], 22.0f) << "two of three is enough";
    EXPECT_TRUE(std::isnan(profile[2])) << "one of three is not";

    a.bandFloors.assign(12, 0.0f);
    // Both shared bands lie 2 below the profile. The common offset is taken out first, so a hit
    // that is merely quieter has distance 0.
    EXPECT_FLOAT_EQ(profileDistance(a, profile), 0.0f) << "the offset is the median difference, 0";
    // -1 is a marker for no result, so callers must not treat it as a very small distance.
    EXPECT_FLOAT_EQ(profileDistance(c, profile), -1.0f) << "one shared band cannot be compared";

    // A band missing from the hit counts when the profile expects it well above the hit's floor.
    FoundHit d;
    d.bandLevels = {12, 22, nan, nan, nan, nan, nan, nan, nan, nan, nan, nan};
    d.bandFloors.assign(12, 0.0f);
    const std::vector<float> wider = {12, 22, 30, nan, nan, nan, nan, nan, nan, nan, nan, nan};
    // The two shared bands match, and the missing one counts with its full 30 above a floor of 0:
    // sqrt(900 / 3) is about 17.32.
    EXPECT_NEAR(profileDistance(d, wider), std::sqrt(30.0 * 30.0 / 3.0), 1e-4);
    // 30 expected over a floor of 25 is only 5 above it, so the missing band drops out and the two
    // matching ones give 0.
    d.bandFloors[2] = 25.0f;
    EXPECT_FLOAT_EQ(profileDistance(d, wider), 0.0f) << "expected within 6 dB of its floor: not counted";
}

TEST(HitFinder, QuantilesAndMediansPickByIndex)
{
    const std::vector<float> values = {5, 1, 4, 2, 3};
    EXPECT_FLOAT_EQ(quantile(values, 0.0), 1.0f);
    EXPECT_FLOAT_EQ(quantile(values, 0.5), 3.0f);
    EXPECT_FLOAT_EQ(quantile(values, 0.95), 4.0f) << "trunc(4 x 0.95) = 3";
    // A fraction above 1 is held to the last element, and an empty list gives 0.
    EXPECT_FLOAT_EQ(quantile(values, 2.0), 5.0f);
    EXPECT_FLOAT_EQ(quantile({}, 0.5), 0.0f);
    EXPECT_FLOAT_EQ(medianOf({4, 1, 3, 2}), 3.0f) << "the upper median";
}

TEST(HitFinder, QuietBleedOfAnotherDrumIsDroppedOnlyWhenThereAreEnoughHitsToTell)
{
    const drums::Stroke kick{.drum = drums::Drum::Kick, .force = 0.6f};
    std::vector<drums::Note> many;
    for (int i = 0; i < 10; ++i)
        many.push_back({0.25 + i, snare()});
    for (int i = 0; i < 3; ++i)
        many.push_back({0.75 + i, kick, 0.1f});
    // The loops append all snares before the kicks, so the notes are put in time order before
    // rendering.
    std::sort(many.begin(), many.end(), [](const auto& a, const auto& b) { return a.seconds < b.seconds; });
    const drums::Track bleeding = drums::renderTrack(many, rate);
    const std::vector<FoundHit> kept = hitsOf(bleeding);
    // Thirteen strokes go in and the three faint kicks must go. The survivors are then matched to
    // the snare onsets by index.
    ASSERT_EQ(kept.size(), 10u);
    const std::vector<std::int64_t> snares = bleeding.onsets(drums::Drum::Snare);
    for (std::size_t i = 0; i < kept.size(); ++i)
        expectStartsAt(kept[i], snares[i]);

    // The kicks outnumber the snares here, three to two, and still nothing is dropped.
    const std::vector<drums::Note> five = {
        {0.25, snare()}, {0.75, kick, 0.1f}, {1.25, snare()}, {1.75, kick, 0.1f}, {2.25, kick, 0.1f}};
    EXPECT_EQ(hitsOf(drums::renderTrack(five, rate)).size(), 5u) << "five hits are too few to call any foreign";
}
