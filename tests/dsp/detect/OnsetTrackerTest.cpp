#include "dsp/detect/OnsetTracker.h"

#include "drums/Track.h"
#include "dsp/detect/OnsetSearch.h"
#include "dsp/math/Decibels.h"
#include "dsp/math/Levels.h"
#include "dsp/resample/Resampler.h"
#include "import/AudioFileReader.h"
#include "support/AllocationGuard.h"
#include "support/PartsWithBleed.h"
#include "support/Results.h"
#include "support/RingingToms.h"
#include "support/Signals.h"
#include "support/ToneToms.h"
#include "support/TrackerRuns.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <numbers>

namespace bt6::dsp {
namespace {

using drums::Drum;
using test::fullTracker;
using test::runTracker;

constexpr float threshold = 0.1f;

/// Bursts of noise that die away within 10 ms, over a noise floor unless that is 0.
test::Signal bursts(std::initializer_list<std::pair<int, float>> startsAndLevels, float noiseFloor = 1e-4f)
{
    auto track = test::noise(30000, 1, noiseFloor);
    for (const auto& [start, level] : startsAndLevels) {
        const auto burst = test::noise(440, 2, level);
        for (int i = 0; i < 440; ++i)
            track[start + i] += burst[i] * std::exp(static_cast<float>(-i) / 100.0f);
    }
    return track;
}

/// Snare strokes 0.4 s apart, each cut to digital silence 0.15 s after it starts.
test::Signal strokesInSilence(double rate)
{
    const auto track = drums::renderTrack(drums::pulse({.drum = Drum::Snare}, 4, 0.4), rate, 1.8);
    auto signal = track.mix;
    const auto onsets = track.onsets();
    const auto sounding = static_cast<std::int64_t>(0.15 * rate);
    for (std::int64_t i = 0; i < std::ssize(signal); ++i)
        if (std::ranges::none_of(onsets, [&](std::int64_t onset) { return i >= onset && i < onset + sounding; }))
            signal[static_cast<std::size_t>(i)] = 0.0f;
    return signal;
}

std::vector<std::int64_t> onsetsOf(std::span<const test::Capture> captures)
{
    std::vector<std::int64_t> onsets;
    for (const auto& capture : captures)
        onsets.push_back(capture.onset);
    return onsets;
}

/// A sample of one of the installed kits, scaled so that its peak stands at full scale.
std::vector<float> kitSampleAtFullScale(const std::string& kit, const std::string& name)
{
    auto take = test::valueOf(core::readAudioFile("/usr/share/hydrogen/data/drumkits/" + kit + "/" + name + ".flac"))
                    .toFloat();
    const float peak = peakAbs(take);
    for (float& sample : take)
        sample /= peak;
    return take;
}

/// A loud stroke and a soft one `afterSeconds` later, once a bar for eight bars, each sound's peak `loudDb` and
/// `softDb` under `fullScale`: the tracker finds every loud stroke, all the soft ones but one, and nothing else.
void expectSoftAfterLoudFound(const OnsetTrackerSettings& settings, const std::vector<float>& loud, float loudDb,
                              const std::vector<float>& soft, float softDb, double afterSeconds, float fullScale,
                              const std::string& what)
{
    const double rate = settings.sampleRate;
    constexpr int bars = 8;
    std::vector<float> track(static_cast<std::size_t>((bars + 1) * rate));
    const auto addAt = [&](const std::vector<float>& sound, double atSeconds, float underLaneDb) {
        const auto at = static_cast<std::size_t>(std::llround(atSeconds * rate));
        for (std::size_t j = 0; j < sound.size() && at + j < track.size(); ++j)
            track[at + j] += fullScale * dbToGain(underLaneDb) * sound[j];
        return static_cast<std::int64_t>(at) + detect::findOnsetStart(sound);
    };
    std::vector<std::int64_t> played;
    for (int bar = 0; bar < bars; ++bar) {
        const double at = 0.25 + bar;
        played.push_back(addAt(loud, at, loudDb));
        played.push_back(addAt(soft, at + afterSeconds, softDb));
    }
    const auto onsets = onsetsOf(runTracker(settings, track).accepted);
    const auto foundNear = [&](std::int64_t at) {
        return std::ranges::any_of(onsets, [&](std::int64_t onset) { return std::abs(onset - at) < 0.005 * rate; });
    };
    int softFound = 0;
    for (std::size_t i = 0; i < played.size(); ++i) {
        if (i % 2 == 0)
            EXPECT_TRUE(foundNear(played[i])) << what << ", loud stroke " << i / 2;
        else
            softFound += foundNear(played[i]) ? 1 : 0;
    }
    EXPECT_GE(softFound, bars - 1) << what;
    for (const std::int64_t onset : onsets)
        EXPECT_TRUE(std::ranges::any_of(played, [&](std::int64_t at) { return std::abs(onset - at) < 0.005 * rate; }))
            << what << ", a hit at " << onset;
}

/// The channels of a decoded take summed into one.
std::vector<float> downmix(const lib::WavData& wav)
{
    const auto interleaved = wav.toFloat();
    const auto channels = static_cast<std::size_t>(wav.channels);
    std::vector<float> mono(interleaved.size() / channels);
    for (std::size_t i = 0; i < mono.size(); ++i)
        for (std::size_t channel = 0; channel < channels; ++channel)
            mono[i] += interleaved[i * channels + channel];
    return mono;
}

/// The same scaled to a peak of 1.
std::vector<float> atPeak(std::vector<float> take)
{
    const float peak = peakAbs(take);
    for (float& sample : take)
        sample /= peak;
    return take;
}

TEST(OnsetTracker, FindsEveryHitAtEveryRate)
{
    for (const double rate : {44100.0, 48000.0, 96000.0, 192000.0}) {
        for (const Drum drum : {Drum::Kick, Drum::Snare, Drum::HiHat, Drum::Tom}) {
            const auto track = drums::renderTrack(drums::crescendo({.drum = drum}, 6, 0.31, 0.55f), rate, 2.0);
            const auto onsets = onsetsOf(runTracker(fullTracker(rate, threshold), track.mix).accepted);
            ASSERT_EQ(onsets.size(), 6u) << rate << ", drum " << static_cast<int>(drum);
            for (int i = 0; i < 6; ++i)
                EXPECT_NEAR(onsets[i], track.onsets()[i], 0.0015 * rate) << rate << ", drum " << static_cast<int>(drum);
        }
    }
}

// A kick recorded to one side of a stereo file, or to both sides in opposite phase, is found where its mono take's
// strokes are, at their level: a replacement matched to it plays at the drum's level, not 6 dB under or not at all.
TEST(OnsetTracker, HearsADrumOnOneChannelOrInOppositePhaseAsItsMonoTake)
{
    for (const double rate : {44100.0, 96000.0}) {
        const auto track = drums::renderTrack(drums::crescendo({.drum = Drum::Kick}, 6, 0.31, 0.55f), rate, 2.0);
        const auto& drum = track.mix;
        const test::Signal silent(drum.size());
        test::Signal inverted(drum.size());
        std::ranges::transform(drum, inverted.begin(), std::negate{});
        const auto expected = runTracker(fullTracker(rate, threshold), drum).accepted;
        ASSERT_EQ(expected.size(), 6u) << rate;
        const struct {
            const char* name;
            std::span<const float> left, right;
        } pairs[] = {{"left alone", drum, silent}, {"right alone", silent, drum}, {"inverted", drum, inverted}};
        for (const auto& pair : pairs) {
            const auto heard = runTracker(fullTracker(rate, threshold), pair.left, pair.right).accepted;
            ASSERT_EQ(heard.size(), expected.size()) << pair.name << ", " << rate;
            for (std::size_t i = 0; i < heard.size(); ++i) {
                EXPECT_NEAR(heard[i].onset, expected[i].onset, 0.0005 * rate) << pair.name << ", " << rate << ", " << i;
                EXPECT_NEAR(heard[i].level, expected[i].level, 0.01f * expected[i].level)
                    << pair.name << ", " << rate << ", " << i;
            }
        }
    }
}

TEST(OnsetTracker, AKickLaneThatHearsTheSnareFirstPlaysOnlyItsKicksFromTheSoftestOn)
{
    // A take recorded 12 dB down, whose snare bleeds in before the first kick, which comes 21 dB under it: the snare
    // neither plays nor keys the lane's floor, which would lie 18 dB under it, over that kick.
    constexpr double rate = 44100.0;
    constexpr float recordedAt = 0.25f;
    std::vector<drums::Note> notes{{0.25, {.drum = Drum::Snare, .force = 1.0f}, recordedAt},
                                   {1.0, {.drum = Drum::Kick, .force = 0.3f}, recordedAt},
                                   {2.0, {.drum = Drum::Kick, .force = 0.95f}, recordedAt}};
    const auto track = drums::renderTrack(notes, rate, 3.0);
    auto settings = fullTracker(rate, defaultThreshold);
    settings.drum = LaneDrum::Kick;
    const auto onsets = onsetsOf(runTracker(settings, track.mix).accepted);
    const auto kicks = track.onsets(Drum::Kick);
    ASSERT_EQ(onsets.size(), 2u) << testing::PrintToString(onsets);
    for (std::size_t i = 0; i < kicks.size(); ++i)
        EXPECT_NEAR(onsets[i], kicks[i], 0.002 * rate) << "kick " << i;
}

// A tom on one side of a stereo take rings while a hi-hat comes and goes on the other: detection hears each stroke
// where it starts, and none where the hat's ring dies away under the tom's.
TEST(OnsetTracker, HearsNoStrokeWhereTheOtherChannelFallsSilentUnderARing)
{
    constexpr double rate = 44100.0;
    const auto toms = drums::renderTrack(
        drums::pulse({.drum = Drum::Tom, .force = 0.9f, .pitchHz = drums::floorTomHz}, 4, 1.0), rate, 4.5);
    for (const double hatEvery : {0.125, 0.25}) {
        std::vector<drums::Note> notes;
        for (double seconds = 0.31; seconds < 4.4; seconds += hatEvery)
            notes.push_back({seconds, {.drum = Drum::HiHat, .force = 0.6f}, 0.3f});
        const auto hats = drums::renderTrack(notes, rate, 4.5);
        auto strokes = toms.onsets();
        std::ranges::copy(hats.onsets(), std::back_inserter(strokes));

        const auto heard = runTracker(fullTracker(rate, threshold), toms.mix, hats.mix).accepted;
        for (const auto tom : toms.onsets())
            EXPECT_TRUE(
                std::ranges::any_of(heard, [&](const auto& hit) { return std::abs(hit.onset - tom) < 0.005 * rate; }))
                << "tom at " << tom << ", hats every " << hatEvery << " s";
        for (const auto& hit : heard)
            EXPECT_TRUE(
                std::ranges::any_of(strokes, [&](auto start) { return std::abs(hit.onset - start) < 0.005 * rate; }))
                << "hit at " << hit.onset << ", hats every " << hatEvery << " s";
    }
}

// A floor tom on one side of a stereo take and a hi-hat as loud on the other: between hats the tom's ring alone sounds,
// and the peaks of its low wave are no rise at which the fold may step its level. Detection hears the strokes that it
// hears in the mono take of the two channels' mean, where they are, and once both channels sound, at their level.
TEST(OnsetTracker, HearsADrumOnEachChannelAsTheMeanOfTheTwo)
{
    constexpr double rate = 44100.0;
    const auto toms = drums::renderTrack(
        drums::pulse({.drum = Drum::Tom, .force = 0.9f, .pitchHz = drums::floorTomHz}, 12, 0.5), rate, 6.5);
    std::vector<drums::Note> notes;
    for (double seconds = 0.31; seconds < 6.4; seconds += 0.125)
        notes.push_back({seconds, {.drum = Drum::HiHat, .force = 0.8f}});
    auto hats = drums::renderTrack(notes, rate, 6.5).mix;
    const float toTomsPeak = peakAbs(toms.mix) / peakAbs(hats);
    for (float& sample : hats)
        sample *= toTomsPeak;
    test::Signal mean(hats.size());
    for (std::size_t i = 0; i < mean.size(); ++i)
        mean[i] = 0.5f * (toms.mix[i] + hats[i]);

    auto settings = fullTracker(rate, defaultThreshold);
    settings.playsToms = true;
    const auto expected = runTracker(settings, mean).accepted;
    const auto heard = runTracker(settings, toms.mix, hats).accepted;
    ASSERT_GE(expected.size(), toms.notes.size());
    ASSERT_EQ(onsetsOf(heard).size(), expected.size())
        << testing::PrintToString(onsetsOf(heard)) << " against " << testing::PrintToString(onsetsOf(expected));
    for (std::size_t i = 0; i < heard.size(); ++i) {
        EXPECT_NEAR(heard[i].onset, expected[i].onset, 0.0005 * rate) << i;
        if (expected[i].onset > static_cast<std::int64_t>(0.5 * rate)) {
            EXPECT_NEAR(heard[i].level, expected[i].level, 0.01f * expected[i].level) << i;
        }
    }
}

// The judge's onset search goes with the capture whose window it searched, for the aligner to take.
TEST(OnsetTracker, ACaptureCarriesTheOnsetSearchOfItsOwnWindow)
{
    int carried = 0;
    for (const double rate : {44100.0, 96000.0}) {
        const auto crescendo = drums::renderTrack(drums::crescendo({.drum = Drum::Snare}, 6, 0.31, 0.55f), rate, 2.0);
        for (const auto& track : {crescendo.mix, strokesInSilence(rate)})
            for (const auto& capture : runTracker(fullTracker(rate, threshold), track).accepted) {
                const auto& searched = capture.searched;
                if (searched.length == 0)
                    continue;
                ++carried;
                EXPECT_EQ(searched.length, capture.samples.size());
                EXPECT_EQ(searched.onset,
                          findOnsetPeak(capture.samples, searched.start, searched.scaled, searched.rate));
            }
    }
    EXPECT_GE(carried, 16);
}

// Also over digital silence, whose runs of zeros the tracker passes over whole between its hops.
TEST(OnsetTracker, GivesTheSameRecordsAtAnyBlockSize)
{
    const auto forcedOf = [](std::span<const test::Capture> captures) {
        std::vector<bool> forced;
        for (const auto& capture : captures)
            forced.push_back(capture.forcedAtStreamStart);
        return forced;
    };
    for (const double rate : {44100.0, 48000.0, 96000.0, 192000.0}) {
        const struct {
            const char* name;
            test::Signal signal;
            float threshold;
        } tracks[] = {{"snare part", drums::renderTrack(drums::snarePart(1, 200.0), rate, 1.5).mix, 0.03f},
                      {"strokes in silence", strokesInSilence(rate), 0.03f}};
        for (const auto& track : tracks) {
            const auto expected = runTracker(fullTracker(rate, track.threshold), track.signal);
            ASSERT_GE(expected.accepted.size(), 2u) << track.name;
            for (const int block : {1, 77, 8192}) {
                const auto run = runTracker(fullTracker(rate, track.threshold), track.signal, block);
                EXPECT_TRUE(run.hops == expected.hops) << track.name << ", " << rate << ", " << block;
                EXPECT_EQ(onsetsOf(run.accepted), onsetsOf(expected.accepted))
                    << track.name << ", " << rate << ", " << block;
                EXPECT_EQ(forcedOf(run.accepted), forcedOf(expected.accepted))
                    << track.name << ", " << rate << ", " << block;
            }
        }
    }
}

// Told, it skips its own looks at the silence, and deep in a silence its work on the history: decimated or not,
// after sound or before it, and after a silence longer than all that it keeps.
TEST(OnsetTracker, ToldOfSilenceGivesTheRecordsItWouldFindItself)
{
    for (const double rate : {44100.0, 96000.0}) {
        auto signal = test::Signal(static_cast<std::size_t>(2 * rate));
        std::ranges::copy(strokesInSilence(rate), std::back_inserter(signal));
        const auto settings = fullTracker(rate, 0.03f);
        for (const int block : {128, 77}) {
            const auto expected = runTracker(settings, signal, block);
            ASSERT_GE(expected.accepted.size(), 2u) << rate;
            const auto told = runTracker(settings, signal, block, 0, true);
            EXPECT_TRUE(told.hops == expected.hops) << rate << ", " << block;
            ASSERT_EQ(told.accepted.size(), expected.accepted.size()) << rate << ", " << block;
            for (std::size_t i = 0; i < told.accepted.size(); ++i) {
                EXPECT_EQ(told.accepted[i].onset, expected.accepted[i].onset) << rate << ", " << block;
                EXPECT_EQ(told.accepted[i].samples, expected.accepted[i].samples) << rate << ", " << block;
            }
            EXPECT_EQ(told.rejected.size(), expected.rejected.size()) << rate << ", " << block;
        }
    }
}

TEST(OnsetTracker, HopsLieOnTheHostTimelineWhereverPlayStarts)
{
    const auto track = drums::renderTrack(drums::pulse({}, 3, 0.2), 192000.0, 1.0).mix;
    const auto whole = runTracker(fullTracker(192000.0, threshold), track).accepted;
    ASSERT_EQ(whole.size(), 3u);
    for (const int skipped : {1001, 7778}) {
        const auto late = runTracker(fullTracker(192000.0, threshold), std::span(track).subspan(skipped), 512, skipped);
        ASSERT_EQ(late.accepted.size(), 3u);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(late.accepted[i].position + skipped, whole[i].position);
            EXPECT_TRUE(late.accepted[i].samples == whole[i].samples);
        }
    }
}

TEST(OnsetTracker, PlainModeReportsTheWindowWithoutAnOnset)
{
    const auto track = bursts({{10000, 0.9f}});
    const auto run = runTracker({}, track);
    ASSERT_EQ(run.accepted.size(), 1u);
    const auto& hit = run.accepted.front();
    EXPECT_EQ(hit.onsetIndex, -1);
    EXPECT_EQ(hit.level, test::peak(track));
    EXPECT_TRUE(std::ranges::equal(hit.samples, std::span(track).subspan(hit.start, captureLength)));
}

TEST(OnsetTracker, HitInTheDeadTimeIsQueuedInsteadOfAccepted)
{
    const auto track = bursts({{10000, 0.9f}, {13500, 0.9f}});
    auto settings = fullTracker(44100.0, threshold);
    EXPECT_EQ(runTracker(settings, track).accepted.size(), 2u);

    settings.retriggerMs = 150.0f;
    const auto run = runTracker(settings, track);
    EXPECT_EQ(run.accepted.size(), 1u);
    const auto queued = std::ranges::find(run.rejected, CandidateClass::Queued, &CaptureRecord::reason);
    ASSERT_NE(queued, run.rejected.end());
    EXPECT_NEAR(queued->onset, 13500, 3);
}

TEST(OnsetTracker, RaisingThePeakRatioDropsTheHitThatStandsOutLeast)
{
    auto track = bursts({{6000, 0.9f}, {22000, 0.9f}});
    const auto din = test::noise(15000, 3, 0.2f);
    std::transform(din.begin(), din.end(), track.begin() + 15000, track.begin() + 15000, std::plus{});

    auto settings = fullTracker(44100.0, 0.4f);
    EXPECT_EQ(runTracker(settings, track).accepted.size(), 2u);
    settings.peakRatio = 1.7f;
    const auto sifted = runTracker(settings, track).accepted;
    ASSERT_EQ(sifted.size(), 1u);
    EXPECT_NEAR(sifted.front().onset, 6000, 3);
}

/// A low drum without a click, which rings for a while and ripples as it starts to.
void addRingingHit(test::Signal& track, int start, float level)
{
    for (int i = 0; start + i < std::ssize(track); ++i) {
        const double t = i / 44100.0;
        track[start + i] += level * static_cast<float>(std::sin(2.0 * M_PI * 70.0 * t) * std::exp(-t / 0.25));
    }
}

TEST(OnsetTracker, HearsWhatRisesOverARingAndNotWhatLandsOnIt)
{
    struct Case {
        const char* what;
        bool softHit; ///< else a bright burst 110 ms after the first hit, where the drum rings at about 0.55
        float level;
    };
    const Case cases[]{
        {"a bright sound 26 dB under the drum, on its ring", false, 0.04f},
        {"a soft hit 400 ms later, 6 dB over the ring", true, 0.3f},
        {"a louder soft hit", true, 0.4f},
    };
    for (const auto& [what, softHit, level] : cases) {
        auto track = test::noise(40000, 1, 1e-4f);
        addRingingHit(track, 5000, 0.8f);
        if (softHit) {
            addRingingHit(track, 22640, level);
        } else {
            const auto burst = test::noise(2000, 3, level);
            for (int i = 0; i < 2000; ++i)
                track[9850 + i] += burst[i] * std::exp(static_cast<float>(-i) / 300.0f);
        }
        const auto onsets = onsetsOf(runTracker(fullTracker(44100.0, 0.05f), track).accepted);
        ASSERT_EQ(onsets.size(), softHit ? 2u : 1u) << what;
        EXPECT_NEAR(onsets.front(), 5000, 20) << what;
        if (softHit) {
            EXPECT_NEAR(onsets.back(), 22640, 0.01 * 44100) << what;
        }
    }
}

TEST(OnsetTracker, FindsTheSameHitsAtAnyRecordingLevel)
{
    // Each part spans 16 dB and hears another drum 26 dB down; the default floor follows the part.
    for (const auto& [drum, other] : test::partsAndBleed) {
        const auto track = test::partWithBleed(drum, other);
        const auto played = track.onsets(drum);

        std::vector<std::int64_t> atFullLevel;
        for (const float gainDb : {0.0f, -12.0f, -24.0f}) {
            const auto recorded = test::recordedAt(track.mix, gainDb);
            const auto onsets = onsetsOf(runTracker(fullTracker(44100.0, defaultThreshold), recorded).accepted);
            const auto what = std::to_string(static_cast<int>(drum)) + " at " + std::to_string(gainDb) + " dB";
            ASSERT_EQ(onsets.size(), played.size()) << what;
            for (std::size_t i = 0; i < played.size(); ++i)
                EXPECT_NEAR(onsets[i], played[i], 0.005 * 44100) << what;
            if (atFullLevel.empty())
                atFullLevel = onsets;
            for (std::size_t i = 0; i < played.size(); ++i)
                EXPECT_NEAR(onsets[i], atFullLevel[i], 1) << what;
        }
    }
}

TEST(OnsetTracker, AHotTakeClippedAtFullScaleGivesTheHitsOfTheSameTakeRecordedLower)
{
    // A snare part with kick bleed 21 dB under its strokes, under the floor that follows the part; then raised until
    // clipping at full scale takes 3 to 8 dB off the strokes and nothing off the bleed.
    constexpr float bleedDepthDb = 21.0f;
    const auto strokes = drums::pulse({.drum = Drum::Snare, .force = 0.8f}, 8, 0.45);
    const auto bleeds = drums::pulse({.drum = Drum::Kick, .force = 0.8f}, 8, 0.45, 0.47);
    const float bleedGain = dbToGain(-bleedDepthDb) * peakAbs(drums::renderTrack(strokes, 44100.0, 4.0).mix) /
                            peakAbs(drums::renderTrack(bleeds, 44100.0, 4.0).mix);
    auto notes = strokes;
    for (auto bleed : bleeds) {
        bleed.gain = bleedGain;
        notes.push_back(bleed);
    }
    std::ranges::sort(notes, {}, &drums::Note::seconds);
    const auto track = drums::renderTrack(notes, 44100.0, 4.0);
    const auto unclipped = onsetsOf(runTracker(fullTracker(44100.0, defaultThreshold), track.mix).accepted);
    ASSERT_EQ(unclipped.size(), strokes.size());

    for (const float clippedDb : {3.0f, 5.0f, 8.0f}) {
        auto hot = test::recordedAt(track.mix, gainToDb(1.0f / peakAbs(track.mix), silenceDb) + clippedDb);
        for (float& sample : hot)
            sample = std::clamp(sample, -1.0f, 1.0f);
        const auto clipped = onsetsOf(runTracker(fullTracker(44100.0, defaultThreshold), hot).accepted);
        ASSERT_EQ(clipped.size(), unclipped.size()) << clippedDb << " dB clipped";
        for (std::size_t i = 0; i < unclipped.size(); ++i)
            EXPECT_NEAR(clipped[i], unclipped[i], 1) << clippedDb << " dB clipped, stroke " << i;
    }
}

TEST(OnsetTracker, BleedSoonAfterALanesSoftOpeningStrokesIsNoStrokeOfIt)
{
    // The lane opens with four strokes that swell to a force of 0.55; 0.4 s after the last, another drum's bleed comes
    // 18.5 dB under it, clear of its ring. A lane heard so briefly may not yet have reached the level where it
    // settles, and the floor keeps the bleed out. Later in the take the lane's own soft stroke, as deep under its level
    // and as clear of the ring, is a stroke.
    constexpr float depthDb = -18.5f;
    constexpr float openingForce = 0.55f;
    constexpr double bleedAt = 1.6;
    constexpr double softAt = 4.2;
    const std::pair<Drum, Drum> lanesAndBleed[]{
        {Drum::Kick, Drum::HiHat}, {Drum::Kick, Drum::Tom}, {Drum::Snare, Drum::HiHat}, {Drum::Snare, Drum::Kick}};
    for (const auto& [drum, other] : lanesAndBleed) {
        auto notes = drums::crescendo({.drum = drum, .force = openingForce}, 4, 0.3, 0.35f);
        const float bleedForce = 0.9f;
        notes.push_back({bleedAt,
                         {.drum = other, .force = bleedForce},
                         dbToGain(depthDb) * drums::peakOf(openingForce) / drums::peakOf(bleedForce)});
        for (const double at : {2.2, 2.7, 3.2})
            notes.push_back({at, {.drum = drum, .force = openingForce}});
        const float softForce = 0.3f;
        notes.push_back({softAt,
                         {.drum = drum, .force = softForce},
                         dbToGain(depthDb) * drums::peakOf(openingForce) / drums::peakOf(softForce)});
        std::ranges::sort(notes, {}, &drums::Note::seconds);
        const auto track = drums::renderTrack(notes, 44100.0, 5.0);
        const auto what = std::to_string(static_cast<int>(drum)) + " with " + std::to_string(static_cast<int>(other));

        const auto onsets = onsetsOf(runTracker(fullTracker(44100.0, defaultThreshold), track.mix).accepted);
        const auto played = track.onsets(drum);
        EXPECT_EQ(onsets.size(), played.size()) << what;
        for (std::size_t i = 0; i < std::min(onsets.size(), played.size()); ++i)
            EXPECT_NEAR(onsets[i], played[i], 0.005 * 44100) << what;
    }
}

TEST(OnsetTracker, BleedOnADrumsTailIsNoStrokeOfIt)
{
    // Another drum's bleed 16 dB under a stroke, on its tail, at a floor low enough to let the bleed be judged. By
    // 150 ms this kick's pitch has fallen into its lowest band, where it swells under the hi-hat as a stroke would.
    const drums::Stroke kick{.drum = Drum::Kick, .force = 0.9f};
    const drums::Stroke floorTom{.drum = Drum::Tom, .force = 0.9f, .pitchHz = drums::floorTomHz};
    struct Case {
        drums::Stroke stroke;
        Drum bleed;
        double afterMs;
    };
    const Case cases[]{{kick, Drum::HiHat, 60},      {kick, Drum::HiHat, 100},     {kick, Drum::Snare, 60},
                       {kick, Drum::Snare, 100},     {kick, Drum::Snare, 150},     {floorTom, Drum::HiHat, 60},
                       {floorTom, Drum::HiHat, 100}, {floorTom, Drum::HiHat, 150}, {floorTom, Drum::Snare, 60},
                       {floorTom, Drum::Snare, 100}, {floorTom, Drum::Snare, 150}};
    for (const auto& [stroke, bleed, afterMs] : cases) {
        const std::vector<drums::Note> notes{{0.25, stroke},
                                             {0.25 + afterMs / 1000.0, {.drum = bleed, .force = 0.9f}, 0.15f}};
        const auto track = drums::renderTrack(notes, 44100.0, 1.0);
        const auto what = std::to_string(static_cast<int>(stroke.drum)) + " with " +
                          std::to_string(static_cast<int>(bleed)) + " after " + std::to_string(afterMs) + " ms";
        const auto onsets = onsetsOf(runTracker(fullTracker(44100.0, 0.005f), track.mix).accepted);
        ASSERT_EQ(onsets.size(), 1u) << what;
        EXPECT_NEAR(onsets.front(), track.onsets(stroke.drum).front(), 0.0015 * 44100) << what;
    }
}

TEST(OnsetTracker, BleedHeardBeforeALanesFirstStrokeTeachesItNothing)
{
    // The other drum's part begins first, 34 dB under this drum's stroke; the lane takes that bleed for its own
    // strokes until its drum plays. Then the same drum's bleed, 16 dB under the stroke, lands on the stroke's tail.
    constexpr double strokeAt = 0.9;
    struct Case {
        drums::Stroke stroke;
        Drum bleed;
        double afterMs;
    };
    const drums::Stroke kick{.drum = Drum::Kick, .force = 0.9f};
    const drums::Stroke floorTom{.drum = Drum::Tom, .force = 0.9f, .pitchHz = drums::floorTomHz};
    std::vector<Case> cases;
    for (const auto& stroke : {kick, floorTom})
        for (const Drum bleed : {Drum::HiHat, Drum::Snare})
            for (const double afterMs : {60.0, 100.0})
                cases.push_back({stroke, bleed, afterMs});
    for (const auto& [stroke, bleed, afterMs] : cases) {
        std::vector<drums::Note> notes;
        for (const double at : {0.1, 0.35, 0.6})
            notes.push_back({at, {.drum = bleed, .force = 0.9f}, 0.02f});
        notes.push_back({strokeAt, stroke});
        notes.push_back({strokeAt + afterMs / 1000.0, {.drum = bleed, .force = 0.9f}, 0.15f});
        const auto track = drums::renderTrack(notes, 44100.0, 1.6);
        const auto what = std::to_string(static_cast<int>(stroke.drum)) + " with " +
                          std::to_string(static_cast<int>(bleed)) + " after " + std::to_string(afterMs) + " ms";
        const auto played = track.onsets(stroke.drum).front();
        std::vector<std::int64_t> fromStroke;
        for (const auto onset : onsetsOf(runTracker(fullTracker(44100.0, defaultThreshold), track.mix).accepted))
            if (onset > played - static_cast<std::int64_t>(0.01 * 44100))
                fromStroke.push_back(onset);
        ASSERT_EQ(fromStroke.size(), 1u) << what;
        EXPECT_NEAR(fromStroke.front(), played, 0.0015 * 44100) << what;
    }
}

TEST(OnsetTracker, BleedHeardBeforeALanesFirstStrokeDoesNotTellHowItsStrokesSoundOn)
{
    // Before the lane's drum plays, another drum's notes hold their level for a quarter of a second, 28 dB under the
    // drum's stroke. The stroke's ring fades by a third in 40 ms, and a softer stroke of another pitch follows 50 or
    // 60 ms after it, no louder than the first: a stroke of its own, as it is where no bleed came before.
    const auto tone = [](test::Signal& track, double atSeconds, double seconds, float level, double hz,
                         double decaySeconds) {
        const auto start = static_cast<std::size_t>(atSeconds * 44100);
        for (std::size_t n = 0; n < static_cast<std::size_t>(seconds * 44100) && start + n < track.size(); ++n) {
            const double t = static_cast<double>(n) / 44100;
            track[start + n] +=
                static_cast<float>(level * std::exp(-t / decaySeconds) * std::sin(2.0 * std::numbers::pi * hz * t));
        }
    };
    struct Case {
        double afterMs;
        float softerLevel;
    };
    constexpr double strokeAt = 1.8;
    for (const auto& [afterMs, softerLevel] : {Case{50.0, 0.2f}, Case{50.0, 0.3f}, Case{60.0, 0.3f}}) {
        auto track = test::noise(3 * 44100, 1, 1e-4f);
        for (const double at : {0.1, 0.4, 0.7, 1.0, 1.3})
            tone(track, at, 0.25, 0.02f, 200.0, 1e9);
        tone(track, strokeAt, 1.0, 0.5f, 300.0, 0.1);
        tone(track, strokeAt + afterMs / 1000.0, 1.0, softerLevel, 700.0, 0.1);

        std::vector<std::int64_t> fromStroke;
        for (const auto onset : onsetsOf(runTracker(fullTracker(44100.0, defaultThreshold), track).accepted))
            if (onset > static_cast<std::int64_t>((strokeAt - 0.01) * 44100))
                fromStroke.push_back(onset);
        const auto what = std::to_string(afterMs) + " ms after, at " + std::to_string(softerLevel);
        ASSERT_EQ(fromStroke.size(), 2u) << what;
        EXPECT_NEAR(fromStroke[0], strokeAt * 44100, 0.0015 * 44100) << what;
        EXPECT_NEAR(fromStroke[1], (strokeAt + afterMs / 1000.0) * 44100, 0.0015 * 44100) << what;
    }
}

TEST(OnsetTracker, BleedHeardBeforeALanesFirstStrokeDoesNotTellHowSharpItsStrokesAre)
{
    // Before the kick plays, the snare's or the hi-hat's bleed 30 dB under it, far sharper for its level than a kick.
    // A softer kick soon after the first is then no duller than the lane's own strokes.
    struct Case {
        Drum bleed;
        double afterMs;
        float force;
    };
    const Case cases[]{{Drum::Snare, 120.0, 0.45f},
                       {Drum::Snare, 160.0, 0.4f},
                       {Drum::HiHat, 120.0, 0.45f},
                       {Drum::HiHat, 160.0, 0.4f}};
    for (const auto& [bleed, afterMs, force] : cases) {
        std::vector<drums::Note> notes;
        for (const double at : {0.1, 0.35, 0.6, 0.85})
            notes.push_back({at, {.drum = bleed, .force = 0.9f}, 0.03f});
        notes.push_back({1.2, {.drum = Drum::Kick, .force = 0.9f}});
        notes.push_back({1.2 + afterMs / 1000.0, {.drum = Drum::Kick, .force = force, .seed = 5}});
        const auto track = drums::renderTrack(notes, 44100.0, 2.0);
        const auto what = std::to_string(static_cast<int>(bleed)) + ", then kicks " + std::to_string(afterMs) +
                          " ms apart, the second at force " + std::to_string(force);
        std::vector<std::int64_t> kicks;
        for (const auto onset : onsetsOf(runTracker(fullTracker(44100.0, defaultThreshold), track.mix).accepted))
            if (onset > static_cast<std::int64_t>(1.19 * 44100))
                kicks.push_back(onset);
        const auto played = track.onsets(Drum::Kick);
        ASSERT_EQ(kicks.size(), played.size()) << what;
        for (std::size_t i = 0; i < played.size(); ++i)
            EXPECT_NEAR(kicks[i], played[i], 0.0015 * 44100) << what << ", kick " << i;
    }
}

TEST(OnsetTracker, BleedOnASofterStrokesTailIsNoStrokeOfIt)
{
    // The loudest stroke of the lane's recent past has just passed out of it, 780 ms before the softer one that rings;
    // another drum's bleed 16 dB under the softer stroke lands on its tail. By 150 ms a kick's ring has fallen so far
    // that such bleed stands out of it as a soft kick would.
    constexpr double loudAt = 0.25, softerAt = 1.03;
    constexpr float loudForce = 0.9f, softerForce = 0.8f;
    struct Case {
        Drum drum;
        Drum bleed;
        double afterMs;
    };
    std::vector<Case> cases;
    for (const Drum bleed : {Drum::HiHat, Drum::Snare})
        for (const double afterMs : {60.0, 100.0, 150.0}) {
            cases.push_back({Drum::Tom, bleed, afterMs});
            if (afterMs < 150.0)
                cases.push_back({Drum::Kick, bleed, afterMs});
        }
    for (const auto& [drum, bleed, afterMs] : cases) {
        const drums::Stroke loud{.drum = drum, .force = loudForce, .pitchHz = drums::floorTomHz};
        drums::Stroke softer = loud;
        softer.force = softerForce;
        const float bleedGain = 0.15f * drums::peakOf(softerForce) / drums::peakOf(loudForce);
        const std::vector<drums::Note> notes{{loudAt, loud},
                                             {softerAt, softer},
                                             {softerAt + afterMs / 1000.0, {.drum = bleed, .force = 0.9f}, bleedGain}};
        const auto track = drums::renderTrack(notes, 44100.0, 2.0);
        const auto what = std::to_string(static_cast<int>(drum)) + " with " + std::to_string(static_cast<int>(bleed)) +
                          " after " + std::to_string(afterMs) + " ms";
        const auto onsets = onsetsOf(runTracker(fullTracker(44100.0, defaultThreshold), track.mix).accepted);
        const auto played = track.onsets(drum);
        ASSERT_EQ(onsets.size(), played.size()) << what;
        for (std::size_t i = 0; i < played.size(); ++i)
            EXPECT_NEAR(onsets[i], played[i], 0.0015 * 44100) << what;
    }
}

TEST(OnsetTracker, AStrokeOnARingingTomIsPlacedAtItsOwnStart)
{
    // The level search alone takes the ring's own crossing a cycle before the stroke.
    std::vector<test::RingingToms> cases;
    for (const auto& [ringingHz, struckHz] : {std::pair{drums::floorTomHz, drums::floorTomHz},
                                              std::pair{drums::midTomHz, drums::midTomHz},
                                              std::pair{drums::floorTomHz, drums::highTomHz}})
        for (const double afterMs : {120.0, 150.0, 170.0, 200.0, 240.0})
            cases.push_back({ringingHz, struckHz, afterMs});
    for (const auto& toms : cases) {
        const auto track = toms.render();
        const auto what = toms.what();
        const auto onsets = onsetsOf(runTracker(fullTracker(44100.0, defaultThreshold), track.mix).accepted);
        const auto played = track.onsets(Drum::Tom);
        ASSERT_EQ(onsets.size(), played.size()) << what;
        for (std::size_t i = 0; i < played.size(); ++i)
            EXPECT_NEAR(onsets[i], played[i], 0.0005 * 44100) << what << ", stroke " << i;
    }
}

TEST(OnsetTracker, AStrokeOnARingingTomIsPlacedAtItsOwnStartAtTheHighestInputRate)
{
    // 768 kHz, analysed at 96 kHz, where the ring fitted before the level search's onset spans the most samples.
    constexpr double rate = 768000.0;
    for (const auto& [ringingHz, struckHz] :
         {std::pair{drums::floorTomHz, drums::floorTomHz}, std::pair{drums::floorTomHz, drums::highTomHz}})
        for (const double afterMs : {120.0, 150.0, 170.0, 200.0, 240.0}) {
            const test::RingingToms toms{ringingHz, struckHz, afterMs, rate};
            const auto track = toms.render();
            const auto onsets = onsetsOf(runTracker(fullTracker(rate, defaultThreshold), track.mix).accepted);
            const auto played = track.onsets(Drum::Tom);
            ASSERT_EQ(onsets.size(), played.size()) << toms.what();
            for (std::size_t i = 0; i < played.size(); ++i)
                EXPECT_NEAR(onsets[i], played[i], 0.0005 * rate) << toms.what() << ", stroke " << i;
        }
}

TEST(OnsetTracker, ACaptureReachesBackAsFarAsAStrokeStartReads)
{
    // 30 ms of the analysis signal before the window, for a ring that the window alone holds too little of.
    const auto track = test::RingingToms{drums::floorTomHz, drums::highTomHz, 150.0}.render();
    OnsetTracker tracker;
    tracker.prepare(fullTracker(44100.0, defaultThreshold), 512);
    tracker.levelHistoryOn = tracker.levelTestsOn = true;
    std::vector<float> analysis;
    std::vector<test::Capture> accepted;
    test::forEachBlock(track.mix, 512, [&](std::int64_t start, std::span<const float> block) {
        tracker.advance(start, start);
        for (const auto& capture : tracker.scan(block, block).captures)
            if (capture.accepted)
                accepted.emplace_back(capture, 1);
        const auto heard = tracker.analysisBlock().samples;
        analysis.insert(analysis.end(), heard.begin(), heard.end());
    });

    ASSERT_EQ(accepted.size(), 2u);
    for (const auto& capture : accepted) {
        ASSERT_EQ(std::ssize(capture.reached), captureLength + 1323);
        const auto end = analysis.begin() + capture.dueIndex + 1;
        EXPECT_TRUE(std::ranges::equal(capture.reached, std::span(end - std::ssize(capture.reached), end)));
        EXPECT_TRUE(std::ranges::equal(std::span(capture.reached).last(captureLength), capture.samples));
    }
}

TEST(OnsetTracker, ARingThatOnlyFadesUnderAnotherDrumIsNoNewStroke)
{
    // A floor tom rings on under a hi-hat 16 dB down, at the floor that follows the lane. Over its own decay the ring
    // rises in the hi-hat's bands only.
    const drums::Stroke floorTom{.drum = Drum::Tom, .force = 0.9f, .pitchHz = drums::floorTomHz};
    for (const double afterMs : {180.0, 250.0}) {
        const std::vector<drums::Note> notes{{0.25, floorTom},
                                             {0.25 + afterMs / 1000.0, {.drum = Drum::HiHat, .force = 0.9f}, 0.15f}};
        const auto track = drums::renderTrack(notes, 44100.0, 1.0);
        const auto onsets = onsetsOf(runTracker(fullTracker(44100.0, defaultThreshold), track.mix).accepted);
        ASSERT_EQ(onsets.size(), 1u) << afterMs;
        EXPECT_NEAR(onsets.front(), track.onsets(Drum::Tom).front(), 0.0015 * 44100) << afterMs;
    }
}

/// A take of a recorded tom of Debian's hydrogen-drumkits, mono at 44.1 kHz.
std::vector<float> recordedTom(const std::string& name)
{
    const std::string kit = "/usr/share/hydrogen/data/drumkits/GMRockKit/";
    return test::valueOf(core::readAudioFile(kit + name + ".wav")).toFloat();
}

TEST(OnsetTracker, AStrokeOnItsOwnDrumsRingIsFoundWhereItBegins)
{
    // A fill of sixteenths from the high tom down to the floor tom. Its last stroke, a medium one 125 ms after a hard
    // one on the same floor tom, beats with that ring: its level stands out of the ring only at a swell of its own,
    // 9 to 25 ms after it begins.
    const char* fill[]{"Tom1-Hard", "Tom1-Med", "Tom1-Hard", "Tom2-Med",
                       "Tom2-Hard", "Tom2-Med", "TomFloor-Hard", "TomFloor-Med"};
    const std::vector<std::vector<float>> gainsDb{{-2.8f, -2.4f, -0.8f, -3.8f, -0.1f, -4.8f, -7.8f, -3.0f},
                                                  {-3.1f, -8.4f, -2.4f, -6.8f, -2.3f, -7.7f, -1.6f, -7.1f}};
    for (const auto& strokeGainsDb : gainsDb) {
        auto track = test::noise(3 * 44100, 1, 1e-4f);
        std::vector<std::int64_t> played;
        for (std::size_t i = 0; i < std::size(fill); ++i) {
            const auto stroke = recordedTom(fill[i]);
            const auto at = static_cast<std::size_t>(std::llround((0.5 + 0.125 * static_cast<double>(i)) * 44100));
            const float gain = std::pow(10.0f, strokeGainsDb[i] / 20.0f);
            for (std::size_t j = 0; j < stroke.size() && at + j < track.size(); ++j)
                track[at + j] += gain * stroke[j];
            played.push_back(static_cast<std::int64_t>(at) + detect::findOnsetStart(stroke));
        }

        // The ring of the two toms beats on after the fill; what the gate makes of that is not asked here.
        const auto accepted = runTracker(fullTracker(44100.0, defaultThreshold), track).accepted;
        for (std::size_t i = 0; i < played.size(); ++i) {
            const auto& nearest = std::ranges::min(accepted, {}, [&](const test::Capture& capture) {
                return std::abs(capture.onset - played[i]);
            });
            const double withinMs = i + 1 == played.size() ? 1.5 : 25.0;
            EXPECT_NEAR(nearest.onset, played[i], withinMs * 44.1) << fill[i] << " at " << strokeGainsDb[i] << " dB";
        }
        // The aligner takes the onset from the search that the capture carries.
        const auto& last = std::ranges::min(accepted, {}, [&](const test::Capture& capture) {
            return std::abs(capture.onset - played.back());
        });
        ASSERT_GT(last.searched.length, 0u);
        EXPECT_EQ(last.searched.onset, last.onsetIndex);

        // Turned over, as a lane whose set is the other way up hears it, the stroke's onset stays where the tracker
        // found it, not at its later swell.
        detect::Al6 aligner;
        aligner.configure(test::fullDetector(44100.0), 1);
        test::learnMono(aligner, 0, drums::render({.drum = Drum::HiHat}, 44100.0));
        std::vector<float> turned(last.samples.size());
        std::ranges::transform(last.samples, turned.begin(), std::negate<>());
        aligner.measureHit(turned, 0, last.position, last.searched.negated());
        EXPECT_EQ(aligner.lastMeasure().searchOnset, aligner.decimationFactor() * last.onsetIndex);
    }
}

TEST(OnsetTracker, TurnedOverOnlyAnOnsetReadUnderARingOutweighsTheAlignersOwnSearch)
{
    // A lane whose set is the other way up searches the window afresh. The tracker's onset, as the right way up gave
    // it, stands where it lies before that search only if the tracker read it under a ring.
    const auto track = drums::renderTrack(drums::crescendo({.drum = Drum::Tom}, 3, 0.31, 0.55f), 44100.0, 1.2);
    const auto measured = [](std::span<const float> window, std::int64_t position, const SearchedOnset& searched) {
        detect::Al6 aligner;
        aligner.configure(test::fullDetector(44100.0), 1);
        test::learnMono(aligner, 0, drums::render({.drum = Drum::HiHat}, 44100.0));
        aligner.measureHit(window, 0, position, searched);
        return aligner.lastMeasure().searchOnset;
    };
    const auto accepted = runTracker(fullTracker(44100.0, defaultThreshold), track.mix).accepted;
    ASSERT_FALSE(accepted.empty());
    for (const auto& capture : accepted) {
        ASSERT_GT(capture.searched.length, 0u);
        std::vector<float> turned(capture.samples.size());
        std::ranges::transform(capture.samples, turned.begin(), std::negate<>());
        const auto own = measured(turned, capture.position, {});
        for (const bool underRing : {false, true}) {
            auto searched = capture.searched;
            searched.onset = static_cast<int>(own) - 40;
            searched.underRing = underRing;
            EXPECT_EQ(measured(turned, capture.position, searched.negated()), underRing ? searched.onset : own)
                << capture.position << (underRing ? " under a ring" : "");
        }
    }
}

/// A recorded stroke of the GMRockKit of Debian's hydrogen-drumkits, mono at 44.1 kHz.
std::vector<float> recordedStroke(const char* name)
{
    const std::string kit = "/usr/share/hydrogen/data/drumkits/GMRockKit/";
    return test::valueOf(core::readAudioFile(kit + name + ".wav")).toFloat();
}

TEST(OnsetTracker, ASofterStrokeSoonAfterALouderOneIsFound)
{
    // The hardest stroke's ring holds the onset strength's threshold up for over 100 ms; the softer stroke on it
    // rises over what that ring would have decayed to.
    struct Case {
        const char* soft;
        double afterMs;
        float gainDb; ///< 0 for no softer stroke
    };
    const Case cases[]{
        {"Snare-Soft", 95.0, -6.0f},
        {"Snare-Softest", 110.0, -6.0f},
        {"Snare-Med", 110.0, -10.0f},
        {"Snare-Med", 110.0, 0.0f},
        // Their strength peaks near the threshold and falls under 0.7 of it in the next hop.
        {"Snare-Soft", 134.0, -10.0f},
        {"Snare-Softest", 134.0, -10.0f},
        {"Snare-Soft", 110.0, -10.0f},
    };
    const auto hardest = recordedStroke("Snare-Hardest");
    for (const auto& [soft, afterMs, gainDb] : cases) {
        auto track = test::noise(44100, 1, 1e-4f);
        const std::size_t first = 11025;
        const auto second = first + static_cast<std::size_t>(std::llround(afterMs * 44.1));
        for (std::size_t i = 0; i < hardest.size() && first + i < track.size(); ++i)
            track[first + i] += hardest[i];
        const auto stroke = recordedStroke(soft);
        const bool played = gainDb != 0.0f;
        for (std::size_t i = 0; played && i < stroke.size() && second + i < track.size(); ++i)
            track[second + i] += std::pow(10.0f, gainDb / 20.0f) * stroke[i];

        const auto onsets = onsetsOf(runTracker(fullTracker(44100.0, defaultThreshold), track).accepted);
        ASSERT_EQ(onsets.size(), played ? 2u : 1u) << soft << " " << afterMs << " ms after, at " << gainDb << " dB";
        if (played) {
            const auto start = static_cast<std::int64_t>(second) + detect::findOnsetStart(stroke);
            EXPECT_NEAR(onsets.back(), start, 44) << soft << " " << afterMs << " ms after, at " << gainDb << " dB";
        }
    }
}

TEST(OnsetTracker, AQuieterPassageAfterALoudOneKeepsItsGhostNotes)
{
    // A backbeat with two ghost notes 13 dB under it in every second: 10 s as recorded, then 30 s 12 dB down. Played
    // alone, the quiet passage's ghost notes stand within the floor's 18 dB of its backbeat.
    const auto backbeat = recordedStroke("Snare-Hard");
    const auto ghost = recordedStroke("Snare-Soft");
    const float ghostGain = dbToGain(-13.0f) * peakAbs(backbeat) / peakAbs(ghost);
    constexpr double ghostsAt[]{0.375, 0.75};
    constexpr int loudSeconds = 10, quietSeconds = 30;
    constexpr int settledSeconds = 15;
    const auto take = [&](int loud) {
        const int seconds = loud + quietSeconds;
        auto track = test::noise(44100 * (seconds + 2), 1, 1e-5f);
        std::vector<std::int64_t> ghostStarts;
        const auto play = [&](const std::vector<float>& stroke, std::int64_t at, float gain) {
            for (std::size_t i = 0; i < stroke.size(); ++i)
                track[static_cast<std::size_t>(at) + i] += gain * stroke[i];
        };
        for (int second = 0; second < seconds; ++second) {
            const float gain = second < loud ? 1.0f : dbToGain(-12.0f);
            const std::int64_t start = 44100LL * second;
            play(backbeat, start, gain);
            for (const double at : ghostsAt) {
                const auto ghostStart = start + std::llround(at * 44100.0);
                play(ghost, ghostStart, gain * ghostGain);
                if (second >= loud + settledSeconds)
                    ghostStarts.push_back(ghostStart + detect::findOnsetStart(ghost));
            }
        }
        const auto onsets = onsetsOf(runTracker(fullTracker(44100.0, defaultThreshold), track).accepted);
        return static_cast<int>(std::ranges::count_if(ghostStarts, [&](std::int64_t start) {
            return std::ranges::any_of(onsets, [&](std::int64_t onset) { return std::abs(onset - start) <= 441; });
        }));
    };
    const int settledGhosts = (quietSeconds - settledSeconds) * static_cast<int>(std::size(ghostsAt));
    ASSERT_EQ(take(0), settledGhosts) << "the quiet passage alone";
    EXPECT_EQ(take(loudSeconds), settledGhosts) << "the quiet passage after the loud one";
}

TEST(OnsetTracker, ATakeWithADcOffsetGivesTheHitsOfTheSameTakeWithout)
{
    // A backbeat with ghost notes 12 and 16 dB under it, over a floor of noise: as recorded, and through a converter
    // or a preamp that adds an offset from the take's first sample on, half a second before the first stroke.
    const auto backbeat = recordedStroke("Snare-Hard");
    const auto ghost = recordedStroke("Snare-Soft");
    const auto softest = recordedStroke("Snare-Softest");
    const float ghostGain = dbToGain(-12.0f) * peakAbs(backbeat) / peakAbs(ghost);
    const float softestGain = dbToGain(-16.0f) * peakAbs(backbeat) / peakAbs(softest);
    auto clean = test::noise(44100 * 7, 1, 1e-4f);
    const auto play = [&](const std::vector<float>& stroke, double seconds, float gain) {
        const auto at = static_cast<std::size_t>(std::llround(seconds * 44100.0));
        for (std::size_t i = 0; i < stroke.size() && at + i < clean.size(); ++i)
            clean[at + i] += gain * stroke[i];
    };
    for (int beat = 0; beat < 6; ++beat) {
        const double start = 0.5 + beat;
        play(backbeat, start, 0.5f);
        play(ghost, start + 0.375, 0.5f * ghostGain);
        play(softest, start + 0.75, 0.5f * softestGain);
    }
    const auto cleanOnsets = onsetsOf(runTracker(fullTracker(44100.0, defaultThreshold), clean).accepted);
    ASSERT_EQ(cleanOnsets.size(), 18u);

    for (const float offset : {0.01f, -0.01f, 0.05f}) {
        auto take = clean;
        for (float& sample : take)
            sample += offset;
        const auto onsets = onsetsOf(runTracker(fullTracker(44100.0, defaultThreshold), take).accepted);
        ASSERT_EQ(onsets.size(), cleanOnsets.size()) << offset;
        for (std::size_t i = 0; i < onsets.size(); ++i)
            EXPECT_NEAR(onsets[i], cleanOnsets[i], 2) << offset << ", stroke " << i;
    }
}

TEST(OnsetTracker, ATakeWithADcOffsetAtAHighRateGivesTheHitsOfTheSameTakeWithout)
{
    // A snare take recorded at 96 or 192 kHz through a converter that adds an offset, after half a second of digital
    // silence before its region, in a host's 64 to 2048-frame blocks. The step into the take is no stroke.
    for (const double rate : {96000.0, 192000.0}) {
        const auto track = drums::renderTrack(drums::snarePart(2, 120.0), rate).mix;
        const auto floor = test::noise(track.size(), 4, 1e-4f);
        const auto regionStart = static_cast<std::size_t>(rate / 2);
        test::Signal clean(regionStart, 0.0f), take(regionStart, 0.0f);
        for (std::size_t i = 0; i < track.size(); ++i) {
            clean.push_back(track[i] + floor[i]);
            take.push_back(clean.back() + 0.01f);
        }
        for (const int block : {64, 512, 2048}) {
            const auto cleanOnsets = onsetsOf(runTracker(fullTracker(rate, defaultThreshold), clean, block).accepted);
            const auto onsets = onsetsOf(runTracker(fullTracker(rate, defaultThreshold), take, block).accepted);
            ASSERT_EQ(onsets.size(), cleanOnsets.size()) << rate << " Hz, " << block << "-frame blocks";
            for (std::size_t i = 0; i < onsets.size(); ++i)
                EXPECT_NEAR(onsets[i], cleanOnsets[i], 2 * rate / 44100) << rate << " Hz, stroke " << i;
        }
    }
}

TEST(OnsetTracker, ASoftKicksLevelIsTheSameWhereverItsStrokeFallsInTheHop)
{
    // Played 12 dB down, these kicks' strength peaks in the hop that the stroke begins in, or the one before, wherever
    // the stroke falls in it; their bodies reach their loudest 10-20 ms after the beater. Played a few samples later,
    // the window that the peak ends may end before the body has peaked.
    for (const char* name : {"Kick-Soft", "Kick-Med"})
        for (const int rate : {44100, 48000}) {
            const auto stroke = resampleBuffer(recordedStroke(name), 44100, rate);
            const auto gap = static_cast<std::size_t>(0.4 * rate);
            for (const int delay : {0, 16, 37, 128, 200, 255})
                for (const int block : {1, 512, 8192}) {
                    auto track = test::noise(6 * gap, 1, 1e-4f);
                    for (std::size_t at = gap + static_cast<std::size_t>(delay); at + stroke.size() < track.size();
                         at += gap)
                        for (std::size_t i = 0; i < stroke.size(); ++i)
                            track[at + i] += 0.25f * stroke[i];
                    const auto run = runTracker(fullTracker(rate, defaultThreshold), track, block);
                    ASSERT_FALSE(run.accepted.empty()) << name << ", " << rate << ", " << delay << ", " << block;
                    const float loudest = 0.25f * peakAbs(stroke);
                    for (const auto& capture : run.accepted)
                        EXPECT_NEAR(gainToDb(capture.level, -120.0f), gainToDb(loudest, -120.0f), 0.1f)
                            << name << ", " << rate << ", " << delay << ", " << block;
                }
        }
}

TEST(OnsetTracker, ASampleThatMatchesByNoLagGoesOnAStrokeWhereTheTrackerFoundIt)
{
    // A softer stroke on a louder one's ring, replaced by a sample that matches it by no lag: a hi-hat, warped onto it
    // or not matched at all. The window alone, searched by level, starts on the ring before the stroke; the tracker,
    // which read the lane's past, found the stroke where it begins, and the sample's attack goes there.
    struct Case {
        const char* loud;
        const char* soft;
        double afterMs;
        float gainDb;
    };
    const Case cases[]{{"Snare-Hardest", "Snare-Med", 150.0, -13.0f},
                       {"Snare-Hardest", "Snare-Softest", 150.0, -7.0f},
                       {"Snare-Hardest", "SnareRimshot-Soft", 150.0, -10.0f}};
    const auto halfMs = std::llround(0.5 * 44.1);
    for (const auto& [loud, soft, afterMs, gainDb] : cases) {
        auto track = test::noise(44100, 1, 1e-4f);
        const std::size_t first = 11025;
        const auto second = first + static_cast<std::size_t>(std::llround(afterMs * 44.1));
        const auto louder = recordedStroke(loud);
        for (std::size_t i = 0; i < louder.size() && first + i < track.size(); ++i)
            track[first + i] += louder[i];
        const auto stroke = recordedStroke(soft);
        for (std::size_t i = 0; i < stroke.size() && second + i < track.size(); ++i)
            track[second + i] += std::pow(10.0f, gainDb / 20.0f) * stroke[i];
        const auto start = static_cast<std::int64_t>(second) + detect::findOnsetStart(stroke);

        const auto accepted = runTracker(fullTracker(44100.0, defaultThreshold), track).accepted;
        const auto& capture =
            std::ranges::min(accepted, {}, [&](const test::Capture& found) { return std::abs(found.onset - start); });
        const std::string what = std::string(soft) + " " + std::to_string(afterMs) + " ms after " + loud;
        ASSERT_NEAR(capture.onset, start, halfMs) << what;
        for (const bool fails : {false, true}) {
            auto settings = test::fullDetector(44100.0);
            settings.forceFallback = fails;
            detect::Al6 aligner;
            aligner.configure(settings, 1);
            test::learnMono(aligner, 0, drums::render({.drum = Drum::HiHat}, 44100.0));
            const auto measure = aligner.measureHit(capture.samples, 0, capture.position, capture.searched,
                                                    capture.reached, capture.onsetIndex);
            ASSERT_TRUE(fails ? measure.fallback : aligner.lastMeasure().status == detect::MatchMethod::Warping)
                << what;
            EXPECT_NEAR(capture.start + measure.offset + aligner.attackOffset(0), start, halfMs)
                << what << (fails ? ", not matched" : ", warped");
        }
    }
}

TEST(OnsetTracker, BleedHeardBeforeALanesFirstStrokeDoesNotTellWhatItsRingsAre)
{
    // The kick's part begins first, 26 or 32 dB under the snare, and the snare's lane takes that bleed for its strokes
    // until the snare plays, 0.6 s after the last kick: the rings before them were a kick's, of tone. The snare's own
    // ring is noise, and a softer stroke soon after its hardest one stands out of that ring by its stick's attack.
    struct Case {
        const char* soft;
        double afterMs;
        float gainDb;
    };
    const Case cases[]{{"Snare-Soft", 95.0, -6.0f}, {"Snare-Softest", 110.0, -6.0f}, {"Snare-Soft", 110.0, -10.0f}};
    const auto kick = recordedTom("Kick-Hard");
    const auto hardest = recordedStroke("Snare-Hardest");
    for (const float bleedDb : {-26.0f, -32.0f}) {
        for (const auto& [soft, afterMs, gainDb] : cases) {
            auto track = test::noise(2 * 44100, 1, 1e-4f);
            const auto add = [&](std::span<const float> take, std::size_t at, float gain) {
                for (std::size_t i = 0; i < take.size() && at + i < track.size(); ++i)
                    track[at + i] += gain * take[i];
            };
            for (const double at : {0.05, 0.2, 0.35, 0.5})
                add(kick, static_cast<std::size_t>(at * 44100), dbToGain(bleedDb));
            const std::size_t first = 48510;
            const auto second = first + static_cast<std::size_t>(std::llround(afterMs * 44.1));
            const auto stroke = recordedStroke(soft);
            add(hardest, first, 1.0f);
            add(stroke, second, dbToGain(gainDb));

            std::vector<std::int64_t> snares;
            for (const auto onset : onsetsOf(runTracker(fullTracker(44100.0, defaultThreshold), track).accepted))
                if (onset > static_cast<std::int64_t>(first) - 441)
                    snares.push_back(onset);
            const auto what = std::string(soft) + " " + std::to_string(afterMs) + " ms after, at " +
                              std::to_string(gainDb) + " dB, kicks at " + std::to_string(bleedDb) + " dB";
            ASSERT_EQ(snares.size(), 2u) << what;
            EXPECT_NEAR(snares.back(), static_cast<std::int64_t>(second) + detect::findOnsetStart(stroke), 44) << what;
        }
    }
}

TEST(OnsetTracker, AKicksBleedBeforeEachStrokeDoesNotTellWhatTheSnaresRingsAre)
{
    // Bar after bar the kick's bleed, 26 dB under the snare, rings of tone in the 40 ms before each backbeat, and a
    // medium stroke follows on that backbeat's wires. Then a softer stroke 95 or 100 ms after the hardest one stands
    // out of its wires by its stick's attack, as it does where no kick bled in.
    struct Case {
        const char* soft;
        double afterMs;
    };
    const auto kick = recordedTom("Kick-Hard");
    const auto hardest = recordedStroke("Snare-Hardest");
    const auto medium = recordedStroke("Snare-Med");
    for (const auto& [soft, afterMs] : {Case{"Snare-Soft", 95.0}, Case{"Snare-Soft", 100.0}}) {
        auto track = test::noise(6 * 44100, 1, 1e-4f);
        const auto add = [&](std::span<const float> take, double atSeconds, float gain) {
            const auto at = static_cast<std::size_t>(std::llround(atSeconds * 44100));
            for (std::size_t i = 0; i < take.size() && at + i < track.size(); ++i)
                track[at + i] += gain * take[i];
        };
        for (int bar = 0; bar < 8; ++bar) {
            const double beat = 0.3 + 0.6 * bar;
            add(kick, beat - 0.03, dbToGain(-26.0f));
            add(hardest, beat, 1.0f);
            add(medium, beat + 0.15, dbToGain(-4.0f));
        }
        const double last = 0.3 + 0.6 * 8;
        const auto stroke = recordedStroke(soft);
        add(hardest, last, 1.0f);
        add(stroke, last + afterMs / 1000.0, dbToGain(-6.0f));

        std::vector<std::int64_t> snares;
        for (const auto onset : onsetsOf(runTracker(fullTracker(44100.0, defaultThreshold), track).accepted))
            if (onset > static_cast<std::int64_t>((last - 0.01) * 44100))
                snares.push_back(onset);
        const auto what = std::string(soft) + " " + std::to_string(afterMs) + " ms after";
        ASSERT_EQ(snares.size(), 2u) << what;
        EXPECT_NEAR(snares.back(), std::llround((last + afterMs / 1000.0) * 44100) + detect::findOnsetStart(stroke), 44)
            << what;
    }
}

TEST(OnsetTracker, AKicksBleedOnAFloorTomsRingWhoseStrengthFallsAtOnceIsNoStroke)
{
    // The kick's bleed lands 80 ms into the ring, 10 to 13 dB under the tom's stroke, and rises over what the ring
    // would have decayed to as a softer stroke does; but by the next hop its onset strength has fallen under 0.6 of
    // the threshold, as a stroke's does not.
    struct Case {
        const char* kick;
        double afterMs;
        float gainDb;
    };
    const Case cases[]{{"Kick-Hard", 80.0, -12.0f}, {"Kick-Med", 81.0, -10.5f}, {"Kick-Hardest", 80.0, -13.0f}};
    const auto tom = recordedTom("TomFloor-Med");
    for (const auto& [kick, afterMs, gainDb] : cases) {
        auto track = test::noise(44100, 1, 1e-4f);
        const std::size_t first = 11025;
        for (std::size_t i = 0; i < tom.size() && first + i < track.size(); ++i)
            track[first + i] += tom[i];
        const auto bleed = recordedTom(kick);
        const auto at = first + static_cast<std::size_t>(afterMs * 44.1);
        for (std::size_t i = 0; i < bleed.size() && at + i < track.size(); ++i)
            track[at + i] += std::pow(10.0f, gainDb / 20.0f) * bleed[i];

        const auto onsets = onsetsOf(runTracker(fullTracker(44100.0, defaultThreshold), track).accepted);
        ASSERT_EQ(onsets.size(), 1u) << kick << " " << afterMs << " ms after, at " << gainDb << " dB";
        EXPECT_NEAR(onsets.front(), static_cast<std::int64_t>(first) + detect::findOnsetStart(tom), 0.0015 * 44100);
    }
}

TEST(OnsetTracker, AKicksOwnSwellIsHeardAlikeAtAnyRate)
{
    // This take swells again 46 ms after its attack, under the ring of it, over a noisy floor like a hi-hat's bleed.
    // At 48 kHz the frame spans less time, and the rise over the ring read from the same count of samples after the
    // onset would take the swell for a stroke.
    const auto take = test::valueOf(
        core::readAudioFile("/usr/share/hydrogen/data/drumkits/Millo_MultiLayered3/bd_04.flac")).toFloat();
    for (const int rate : {44100, 48000}) {
        const auto stroke = resampleBuffer(take, 44100, rate);
        auto track = test::noise(static_cast<std::size_t>(3 * rate), 1, 0.01f);
        const auto gap = static_cast<std::size_t>(0.31 * rate);
        std::vector<std::int64_t> played;
        for (std::size_t start = gap; start + stroke.size() < track.size(); start += gap) {
            for (std::size_t i = 0; i < stroke.size(); ++i)
                track[start + i] += 0.9f * stroke[i];
            played.push_back(static_cast<std::int64_t>(start) + detect::findOnsetStart(stroke));
        }
        for (const std::int64_t host : {0, 64, 128, 192}) {
            auto onsets = onsetsOf(runTracker(fullTracker(rate, defaultThreshold), track, 512, host).accepted);
            // The floor's own start is heard too.
            std::erase_if(onsets, [&](std::int64_t onset) { return onset < played.front() / 2; });
            EXPECT_EQ(onsets.size(), played.size()) << rate << ", hops from " << host;
        }
    }
}

TEST(OnsetTracker, AHiHatsBleedOnAKicksRingIsNoStrokeOfIt)
{
    // A hi-hat bleeds into the kick's microphone 26 dB down, 45 to 55 ms after each kick stroke, over a noisy floor.
    // The rise over the kick's ring is first read two hops after the bleed's peak of the onset strength. A frame that
    // it compares and that holds the kick's attack makes the ring seem to fall far faster than it does, and the bleed
    // then rises 5 to 7 dB over it, as a stick's stroke does.
    const std::string kit = "/usr/share/hydrogen/data/drumkits/Millo_MultiLayered3/";
    const auto atFullScale = [&](const char* name) {
        auto take = test::valueOf(core::readAudioFile(kit + name + ".flac")).toFloat();
        const float peak = peakAbs(take);
        for (float& sample : take)
            sample /= peak;
        return take;
    };
    const auto kick = atFullScale("bd_04");
    const auto hat = atFullScale("hh_04");
    auto track = test::noise(6 * 44100, 1, 0.01f);
    const auto addAt = [&](const std::vector<float>& sound, std::int64_t at, float gain) {
        for (std::size_t i = 0; i < sound.size() && static_cast<std::size_t>(at) + i < track.size(); ++i)
            track[static_cast<std::size_t>(at) + i] += gain * sound[i];
    };
    std::vector<std::int64_t> played;
    for (std::int64_t start = 11025; start + std::ssize(kick) < std::ssize(track); start += 13671) {
        addAt(kick, start, 0.65f);
        played.push_back(start + detect::findOnsetStart(kick));
        const double afterMs = 45.0 + static_cast<double>(played.size() % 11);
        addAt(hat, played.back() + std::llround(afterMs * 44.1), dbToGain(-26.0f));
    }
    for (const std::int64_t host : {0, 64, 128, 192}) {
        auto onsets = onsetsOf(runTracker(fullTracker(44100.0, defaultThreshold), track, 512, host).accepted);
        // The floor's own start is heard too.
        std::erase_if(onsets, [&](std::int64_t onset) { return onset < played.front() / 2; });
        EXPECT_EQ(onsets.size(), played.size()) << "hops from " << host;
    }
}

TEST(OnsetTracker, ASoftStrokeSoonAfterALoudOneIsFound)
{
    // Two hard strokes, the second followed by a medium one on the same tom or another whose peak stays under the
    // loudest of the ring before it. Only its stick's attack rises over that ring.
    struct Case {
        const char* loud;
        const char* soft;
        double afterMs;
        float softDb;
    };
    const Case cases[]{{"Tom1-Hard", "Tom1-Med", 60.0, -4.0f},
                       {"Tom1-Hard", "Tom2-Med", 80.0, -4.0f},
                       {"TomFloor-Hard", "TomFloor-Med", 100.0, -8.0f},
                       {"TomFloor-Hard", "Tom1-Med", 100.0, -12.0f},
                       {"Tom2-Hard", "Tom2-Med", 120.0, -8.0f}};
    for (const auto& [loud, soft, afterMs, softDb] : cases) {
        auto track = test::noise(2 * 44100, 1, 1e-4f);
        std::vector<std::int64_t> played;
        const auto add = [&](const char* name, double atSeconds, float gainDb) {
            const auto stroke = recordedTom(name);
            const auto at = static_cast<std::size_t>(std::llround(atSeconds * 44100));
            const float gain = std::pow(10.0f, gainDb / 20.0f);
            for (std::size_t j = 0; j < stroke.size() && at + j < track.size(); ++j)
                track[at + j] += gain * stroke[j];
            played.push_back(static_cast<std::int64_t>(at) + detect::findOnsetStart(stroke));
        };
        add(loud, 0.25, 0.0f);
        add(loud, 0.75, 0.0f);
        add(soft, 0.75 + afterMs / 1000.0, softDb);

        const auto onsets = onsetsOf(runTracker(fullTracker(44100.0, defaultThreshold), track).accepted);
        const auto what = std::string(soft) + " at " + std::to_string(softDb) + " dB, " + std::to_string(afterMs) +
                          " ms after " + loud;
        ASSERT_EQ(onsets.size(), played.size()) << what;
        for (std::size_t i = 0; i < played.size(); ++i)
            EXPECT_NEAR(onsets[i], played[i], 0.0015 * 44100) << what << ", stroke " << i;
    }
}

TEST(OnsetTracker, ASoftTomStrokeUnderALouderTomsRingIsFound)
{
    // Five hard strokes of one tom teach the lane how its strokes sound on. A softer stroke of that tom or another
    // comes 80 to 140 ms after the last, 10 to 14 dB down: its peak stays under the loudest of the ring in the 40 ms
    // before it, but stands well over what the last stroke itself still sounds by then.
    struct Case {
        const char* loud;
        const char* soft;
        double afterMs;
        float softDb;
    };
    const Case cases[]{{"Tom1-Hard", "Tom1-Med", 140.0, -14.0f},
                       {"Tom1-Hard", "Tom2-Med", 140.0, -10.0f},
                       {"Tom1-Hard", "Tom1-Soft", 140.0, -10.0f},
                       {"TomFloor-Hard", "Tom2-Med", 80.0, -10.0f},
                       {"TomFloor-Hard", "TomFloor-Soft", 80.0, -10.0f}};
    for (const auto& [loud, soft, afterMs, softDb] : cases) {
        auto track = test::noise(3 * 44100, 1, 1e-4f);
        std::vector<std::int64_t> played;
        const auto add = [&](const char* name, double atSeconds, float gainDb) {
            const auto stroke = recordedTom(name);
            const auto at = static_cast<std::size_t>(std::llround(atSeconds * 44100));
            const float gain = std::pow(10.0f, gainDb / 20.0f);
            for (std::size_t j = 0; j < stroke.size() && at + j < track.size(); ++j)
                track[at + j] += gain * stroke[j];
            played.push_back(static_cast<std::int64_t>(at) + detect::findOnsetStart(stroke));
        };
        constexpr int loudStrokes = 5;
        constexpr double apartSeconds = 0.45;
        for (int i = 0; i < loudStrokes; ++i)
            add(loud, 0.2 + apartSeconds * i, 0.0f);
        add(soft, 0.2 + apartSeconds * (loudStrokes - 1) + afterMs / 1000.0, softDb);

        const auto onsets = onsetsOf(runTracker(fullTracker(44100.0, defaultThreshold), track).accepted);
        const auto what = std::string(soft) + " at " + std::to_string(softDb) + " dB, " + std::to_string(afterMs) +
                          " ms after " + loud;
        ASSERT_EQ(onsets.size(), played.size()) << what;
        for (std::size_t i = 0; i < played.size(); ++i)
            EXPECT_NEAR(onsets[i], played[i], 0.0015 * 44100) << what << ", stroke " << i;
    }
}

TEST(OnsetTracker, TwoTomsRingingTogetherSwellIntoNoStroke)
{
    // A stroke of the high tom, then one of the middle tom while the first still rings. The two rings beat, and a swell
    // of their beat a few hundred milliseconds on stands a little over the peaks of the 40 ms before it; but the
    // rings' own past foretells it, as it would not foretell a stick's attack.
    struct Case {
        const char* first;
        const char* second;
        double apartSeconds;
    };
    const Case cases[]{{"Tom1-Hard", "Tom2-Hard", 0.5},     {"Tom1-Hard", "Tom2-Med", 0.7},
                       {"Tom1-Hardest", "Tom2-Hard", 0.6},  {"Tom1-Hardest", "Tom2-Hardest", 0.35},
                       {"Tom1-Hardest", "Tom2-Med", 0.6}};
    for (const auto& [first, second, apartSeconds] : cases) {
        auto track = test::noise(2 * 44100, 1, 1e-4f);
        std::vector<std::int64_t> played;
        for (const auto& [name, atSeconds] : {std::pair{first, 0.25}, {second, 0.25 + apartSeconds}}) {
            const auto stroke = recordedTom(name);
            const auto at = static_cast<std::size_t>(std::llround(atSeconds * 44100));
            for (std::size_t j = 0; j < stroke.size() && at + j < track.size(); ++j)
                track[at + j] += stroke[j];
            played.push_back(static_cast<std::int64_t>(at) + detect::findOnsetStart(stroke));
        }

        const auto onsets = onsetsOf(runTracker(fullTracker(44100.0, defaultThreshold), track).accepted);
        const auto what = std::string(first) + ", then " + second + " " + std::to_string(apartSeconds) + " s later";
        ASSERT_EQ(onsets.size(), played.size()) << what;
        for (std::size_t i = 0; i < played.size(); ++i)
            EXPECT_NEAR(onsets[i], played[i], 0.0015 * 44100) << what << ", stroke " << i;
    }
}

TEST(OnsetTracker, AKicksBleedOnATomsRingIsNoStrokeOfIt)
{
    // A kick struck with the hi-hat or the snare bleeds into the tom's microphone while the tom still rings. The other
    // drum's attack makes a peak of the onset strength, and the kick lifts the tom's ring a little, but only in the
    // lowest bands, where no stick's stroke of the tom stays.
    struct Case {
        const char* tom;
        const char* with;
        double afterMs;
        float bleedDb;
    };
    const Case cases[]{{"Tom1-Hard", "HatClosed-Hard", 200, -26},    {"Tom2-Hard", "HatClosed-Hard", 100, -16},
                       {"TomFloor-Hard", "HatClosed-Hard", 60, -16}, {"TomFloor-Hard", "Snare-Hard", 60, -16},
                       {"TomFloor-Med", "HatClosed-Hard", 100, -16}, {"TomFloor-Med", "Snare-Hard", 100, -20},
                       {"Tom2-Med", "Snare-Hard", 250, -26}};
    for (const auto& [tom, with, afterMs, bleedDb] : cases) {
        auto track = test::noise(44100, 1, 1e-4f);
        const auto addAt = [&](const std::vector<float>& sound, double atSeconds, float gain) {
            const auto at = static_cast<std::size_t>(std::llround(atSeconds * 44100));
            for (std::size_t j = 0; j < sound.size() && at + j < track.size(); ++j)
                track[at + j] += gain * sound[j];
        };
        const auto stroke = recordedTom(tom);
        addAt(stroke, 0.25, 1.0f);
        const float bleedGain = std::pow(10.0f, bleedDb / 20.0f);
        addAt(recordedTom("Kick-Hard"), 0.25 + afterMs / 1000.0, bleedGain);
        addAt(recordedTom(with), 0.25 + afterMs / 1000.0, bleedGain);

        const auto played = static_cast<std::int64_t>(std::llround(0.25 * 44100)) + detect::findOnsetStart(stroke);
        const auto what = std::string(tom) + " with the kick and " + with + " " + std::to_string(afterMs) + " ms on";
        for (const float floor : {defaultThreshold, 0.005f}) {
            const auto onsets = onsetsOf(runTracker(fullTracker(44100.0, floor), track).accepted);
            ASSERT_EQ(onsets.size(), 1u) << what << ", floor " << floor;
            EXPECT_NEAR(onsets.front(), played, 0.0015 * 44100) << what << ", floor " << floor;
        }
    }
}

TEST(OnsetTracker, AnotherDrumsBleedAsLoudAsTheLanesSoftStrokesIsNoStrokeOfIt)
{
    // A close microphone on a small kit hears the other drums 16 dB under its own strokes, as loud as its soft ones:
    // level cannot part them, where each adds its energy can. A kick's microphone hears the hi-hat between its kicks, a
    // snare's the hat's stick between its backbeats and ghost notes, and a kick's the snare's backbeats, which share
    // its 150 Hz band but add far less at 60 Hz; a snare's microphone hears the kick, which brings next to nothing of
    // the stick's attack and the wires. Levels are of each sound's peak.
    struct Case {
        const char* stroke;
        const char* softStroke; ///< played after each stroke
        float softDb;
        const char* bleed;
        float bleedDb;
        /// A snare's bleed is told from a kick by how alike the kicks are to each other, known once four are heard.
        int firstBleedBar = 0;
        const char* kit = "GMRockKit";
    };
    const Case cases[]{{"Kick-Hard", "Kick-Soft", -12.0f, "HatClosed-Hard", -16.0f},
                       {"Kick-Hard", "Kick-Softest", -12.0f, "HatOpen-Hard", -16.0f},
                       {"Snare-Hard", "Snare-Softest", -12.0f, "HatClosed-Hard", -16.0f},
                       {"Kick-Hard", "Kick-Med", -12.0f, "Snare-Hard", -18.0f, 2},
                       {"Kick-Hardest", "Kick-Hard", -12.0f, "Snare-Med", -16.0f, 2},
                       {"sd_08.flac", "sd_02.flac", -12.0f, "bd_04.flac", -16.0f, 0, "Millo_MultiLayered3"}};
    constexpr double rate = 44100.0;
    constexpr int bars = 8;
    constexpr double barSeconds = 1.25;
    for (const auto& [strokeName, softName, softDb, bleedName, bleedDb, firstBleedBar, kit] : cases) {
        const auto recorded = [kit](const char* name) {
            const std::string folder = std::string("/usr/share/hydrogen/data/drumkits/") + kit + "/";
            const std::string file = name;
            return test::valueOf(
                       core::readAudioFile(folder + (file.find('.') != std::string::npos ? file : file + ".wav")))
                .toFloat();
        };
        auto track = test::noise(static_cast<int>((bars + 1) * barSeconds * rate), 1, 1e-4f);
        std::vector<std::int64_t> played;
        const auto stroke = recorded(strokeName);
        const float strokePeak = peakAbs(stroke);
        const auto addAt = [&](const std::vector<float>& sound, double atSeconds, float underStrokeDb) {
            const float gain = dbToGain(underStrokeDb) * strokePeak / peakAbs(sound);
            const auto at = static_cast<std::size_t>(std::llround(atSeconds * rate));
            for (std::size_t j = 0; j < sound.size() && at + j < track.size(); ++j)
                track[at + j] += gain * sound[j];
            return static_cast<std::int64_t>(at) + detect::findOnsetStart(sound);
        };
        const auto soft = recorded(softName);
        const auto bleed = recorded(bleedName);
        for (int bar = 0; bar < bars; ++bar) {
            const double at = 0.25 + bar * barSeconds;
            played.push_back(addAt(stroke, at, 0.0f));
            played.push_back(addAt(soft, at + 0.47, softDb));
            if (bar < firstBleedBar)
                continue;
            addAt(bleed, at + 0.31, bleedDb);
            addAt(bleed, at + 0.94, bleedDb);
        }
        const auto what =
            std::string(kit) + ": " + strokeName + " and " + softName + " with " + bleedName + " bleeding in";
        const auto onsets = onsetsOf(runTracker(fullTracker(rate, defaultThreshold), track).accepted);
        EXPECT_EQ(onsets.size(), played.size()) << what;
        if (onsets.size() != played.size())
            continue;
        for (std::size_t i = 0; i < played.size(); ++i)
            EXPECT_NEAR(onsets[i], played[i], 0.005 * rate) << what << ", stroke " << i;
    }
}

TEST(OnsetTracker, AKicksBleedThatLiftsATomsRingSomeDecibelsIsNoStrokeOfIt)
{
    // A kick alone bleeds into the floor tom's microphone 300 ms after a medium stroke, loud enough to lift the ring's
    // peak 2 to 6 dB: no hit of its own, and what it adds lies low, under the tom's body and attack.
    const auto stroke = recordedTom("TomFloor-Med");
    const auto kick = recordedTom("Kick-Hard");
    for (const float bleedDb : {-16.0f, -13.0f}) {
        auto track = test::noise(44100, 1, 1e-4f);
        const auto addAt = [&](const std::vector<float>& sound, double atSeconds, float gain) {
            const auto at = static_cast<std::size_t>(std::llround(atSeconds * 44100));
            for (std::size_t j = 0; j < sound.size() && at + j < track.size(); ++j)
                track[at + j] += gain * sound[j];
        };
        addAt(stroke, 0.25, 1.0f);
        addAt(kick, 0.55, std::pow(10.0f, bleedDb / 20.0f));

        const auto played = static_cast<std::int64_t>(std::llround(0.25 * 44100)) + detect::findOnsetStart(stroke);
        for (const float floor : {defaultThreshold, 0.005f}) {
            const auto onsets = onsetsOf(runTracker(fullTracker(44100.0, floor), track).accepted);
            ASSERT_EQ(onsets.size(), 1u) << "kick at " << bleedDb << " dB, floor " << floor;
            EXPECT_NEAR(onsets.front(), played, 0.0015 * 44100) << "kick at " << bleedDb << " dB, floor " << floor;
        }
    }
}

TEST(OnsetTracker, AKicksBleedJustBeforeATomStrokeIsNoStrokeOfIt)
{
    // The kick bleeds into the tom's microphone 41 ms before the tom is struck again, on the last stroke's ring. The
    // bleed's window ends as the stroke begins, in the part that the onset search leaves out: the bleed is judged by
    // its own level, not by the stroke's first samples, and the stroke is found by its own window, where it begins.
    const auto ringing = recordedTom("Tom1-Hard");
    const auto struck = recordedTom("Tom2-Hard");
    const auto kick = recordedTom("Kick-Hard");
    const std::int64_t first = 11025;
    for (const std::int64_t second : {19009, 19017}) {
        auto track = test::noise(44100, 1, 1e-4f);
        const auto addAt = [&](const std::vector<float>& sound, std::int64_t at, float gain) {
            for (std::int64_t j = 0; j < std::ssize(sound) && at + j < std::ssize(track); ++j)
                track[static_cast<std::size_t>(at + j)] += gain * sound[static_cast<std::size_t>(j)];
        };
        addAt(ringing, first, 1.0f);
        addAt(kick, second - std::llround(41.0 * 44.1), std::pow(10.0f, -16.0f / 20.0f));
        addAt(struck, second, 0.7f);

        const std::int64_t played[]{first + detect::findOnsetStart(ringing), second + detect::findOnsetStart(struck)};
        const auto onsets = onsetsOf(runTracker(fullTracker(44100.0, defaultThreshold), track).accepted);
        ASSERT_EQ(onsets.size(), 2u) << "struck at " << second;
        for (std::size_t i = 0; i < onsets.size(); ++i)
            EXPECT_NEAR(onsets[i], played[i], 0.0015 * 44100) << "struck at " << second;
    }
}

TEST(OnsetTracker, BleedThatStepsOutOfARingJustBeforeAStrokeDoesNotBeginIt)
{
    // Another drum bleeds into the tom's microphone 20 to 32 ms before the tom is struck again on the last stroke's
    // ring. The bleed steps out of what the ring foretells, as the drum struck again would, and the ring goes on over
    // it, but it lies far under the stroke that follows. Begun on the bleed, the stroke's dead time would run out
    // before its own attack had passed, and it would be found a second time there.
    struct Case {
        const char* ringing;
        const char* struck;
        float struckGain;
        const char* bled;
        double bleedLeadMs;
        float bleedDb;
    };
    const Case cases[]{{"Tom1-Hard", "Tom2-Hard", 0.7f, "Snare-Hard", 20, -16},
                       {"Tom1-Hard", "Tom1-Med", 0.5f, "Snare-Hard", 26, -16},
                       {"Tom1-Med", "TomFloor-Hard", 0.7f, "Kick-Hard", 26, -12},
                       {"TomFloor-Med", "TomFloor-Med", 0.7f, "Kick-Hard", 32, -20}};
    for (const auto& [ringing, struck, struckGain, bled, bleedLeadMs, bleedDb] : cases) {
        auto track = test::noise(44100, 1, 1e-4f);
        const auto addAt = [&](const std::vector<float>& sound, double atMs, float gain) {
            const auto at = static_cast<std::size_t>(std::llround(atMs * 44.1));
            for (std::size_t j = 0; j < sound.size() && at + j < track.size(); ++j)
                track[at + j] += gain * sound[j];
        };
        const auto first = recordedTom(ringing);
        const auto second = recordedTom(struck);
        const double firstMs = 250.0;
        const double secondMs = firstMs + 200.0;
        addAt(first, firstMs, 1.0f);
        addAt(recordedTom(bled), secondMs - bleedLeadMs, std::pow(10.0f, bleedDb / 20.0f));
        addAt(second, secondMs, struckGain);

        const std::int64_t played[]{std::llround(firstMs * 44.1) + detect::findOnsetStart(first),
                                    std::llround(secondMs * 44.1) + detect::findOnsetStart(second)};
        const auto what = std::string(struck) + " on " + ringing + ", " + bled + " " + std::to_string(bleedLeadMs) +
                          " ms before";
        const auto onsets = onsetsOf(runTracker(fullTracker(44100.0, defaultThreshold), track).accepted);
        EXPECT_EQ(onsets.size(), 2u) << what;
        for (std::size_t i = 0; i < std::min<std::size_t>(onsets.size(), 2); ++i)
            EXPECT_NEAR(onsets[i], played[i], 0.0015 * 44100) << what;
    }
}

TEST(OnsetTracker, ABrushedStrokeThatSwellsIsJudgedAgainstWhatSoundedBeforeItsRise)
{
    // A brushed snare stroke swells for tens of milliseconds and is picked at its peak, where the 40 ms before its
    // onset are its own rise. Played alone, the first stroke's own swell is no second hit.
    struct Case {
        double afterMs; ///< 0 for no second stroke
    };
    const Case cases[]{{150.0}, {250.0}, {400.0}, {0.0}};
    const std::string kit = "/usr/share/hydrogen/data/drumkits/Millo_MultiLayered2/";
    const auto first = test::valueOf(core::readAudioFile(kit + "rsnare_04.flac")).toFloat();
    const auto second = test::valueOf(core::readAudioFile(kit + "rsnare_05.flac")).toFloat();
    for (const auto& [afterMs] : cases) {
        auto track = test::noise(2 * 44100, 1, 1e-4f);
        const std::size_t at = 5000;
        for (std::size_t i = 0; i < first.size() && at + i < track.size(); ++i)
            track[at + i] += first[i];
        const bool played = afterMs > 0.0;
        const auto later = at + static_cast<std::size_t>(std::llround(afterMs * 44.1));
        for (std::size_t i = 0; played && i < second.size() && later + i < track.size(); ++i)
            track[later + i] += 0.5f * second[i];

        const auto run = runTracker(fullTracker(44100.0, defaultThreshold), track);
        const auto onsets = onsetsOf(run.accepted);
        ASSERT_EQ(onsets.size(), played ? 2u : 1u) << afterMs << " ms after";
        if (played) {
            const auto start = static_cast<std::int64_t>(later) + detect::findOnsetStart(second);
            EXPECT_NEAR(onsets.back(), start, 0.01 * 44100) << afterMs << " ms after";
            // The hop that it was judged in says that it doubles what sounded before its rise, as the gate heard it;
            // the track map's analysis keeps that for judging the stroke again.
            constexpr std::uint8_t rises = HopRecord::RisesOverRecent | HopRecord::RisesOverHistory;
            EXPECT_TRUE(std::ranges::any_of(run.hops,
                                            [&](const HopRecord& hop) {
                                                return hop.position > start && hop.position < start + 44100 / 10 &&
                                                       (hop.flags & rises) == rises;
                                            }))
                << afterMs << " ms after";
        }
    }
}

TEST(OnsetTracker, AStrokeWhoseLoudestBurstComesLongAfterItsFirstTransientBeginsThere)
{
    // A brushed jazz snare's first transient comes to a third of its peak and dies away; the swell that follows is
    // loudest 26 ms later. A quarter of a second after another stroke, whose tail still holds the onset strength's
    // threshold up, only that swell makes a peak, and the window searched for the stroke begins after the transient.
    const std::string kit = "/usr/share/hydrogen/data/drumkits/Millo_MultiLayered2/";
    const auto read = [&](const char* name) { return test::valueOf(core::readAudioFile(kit + name)).toFloat(); };
    const auto stroke = read("jsnare_04.flac");
    for (const char* before : {"jsnare_04.flac", "jsnare_05.flac"}) {
        const auto first = read(before);
        for (const float gainDb : {0.0f, -6.0f, -12.0f}) {
            auto track = test::noise(2 * 44100, 1, 1e-4f);
            const std::size_t firstAt = 11025;
            const std::size_t at = 2 * firstAt;
            for (std::size_t i = 0; i < first.size() && firstAt + i < track.size(); ++i)
                track[firstAt + i] += 0.5f * first[i];
            for (std::size_t i = 0; i < stroke.size() && at + i < track.size(); ++i)
                track[at + i] += std::pow(10.0f, gainDb / 20.0f) * stroke[i];

            const auto onsets = onsetsOf(runTracker(fullTracker(44100.0, defaultThreshold), track).accepted);
            ASSERT_EQ(onsets.size(), 2u) << before << ", " << gainDb << " dB";
            EXPECT_NEAR(onsets.back(), static_cast<std::int64_t>(at) + detect::findOnsetStart(stroke),
                        0.0005 * 44100)
                << before << ", " << gainDb << " dB";
        }
    }
}

TEST(OnsetTracker, ABrushedStrokeWithAKickStruckInItsSustainBeginsAtItsFirstTransient)
{
    // A brushed snare stroke holds near its level for tens of milliseconds. A kick struck 30 or 40 ms into it, loud in
    // the snare's microphone, is the window's strongest attack, further after the stroke's first transient than a
    // brush's first transient leads its loudest burst; the stroke still begins at that transient.
    struct Case {
        std::size_t after; ///< samples after a louder stroke
        float gain;
        std::size_t kick; ///< samples into the stroke
    };
    const Case cases[]{{5280, 1.0f, 1760}, {11308, 0.5f, 1320}};
    const std::string kit = "/usr/share/hydrogen/data/drumkits/Millo_MultiLayered2/";
    const auto read = [&](const char* name) { return test::valueOf(core::readAudioFile(kit + name)).toFloat(); };
    const auto first = read("jsnare_05.flac"), stroke = read("jsnare_04.flac"), kick = read("bd_03.flac");
    for (const auto& [after, gain, kickAt] : cases) {
        auto track = test::noise(2 * 44100, 1, 1e-4f);
        const auto addAt = [&](const std::vector<float>& sound, std::size_t at, float soundGain) {
            for (std::size_t i = 0; i < sound.size() && at + i < track.size(); ++i)
                track[at + i] += soundGain * sound[i];
        };
        const std::size_t firstAt = 11025;
        const std::size_t at = firstAt + after;
        addAt(first, firstAt, 0.5f);
        addAt(stroke, at, gain);
        addAt(kick, at + kickAt, dbToGain(-14.0f));

        const auto onsets = onsetsOf(runTracker(fullTracker(44100.0, defaultThreshold), track).accepted);
        ASSERT_EQ(onsets.size(), 2u) << after << " samples after";
        EXPECT_NEAR(onsets.back(), static_cast<std::int64_t>(at) + detect::findOnsetStart(stroke), 0.0015 * 44100)
            << after << " samples after";
    }
}

TEST(OnsetTracker, ABrushedStrokeUnderTheFloorIsNotFoundAtItsSwell)
{
    // Loud brushed strokes teach the lane how its takes sound on; then a soft one near the floor 18 dB under them. It
    // swells again some 60 ms on while it still sounds, and that swell may peak a little over the floor. The soft
    // stroke is found near its onset (a brush's slow rise out of the noise may place it a little late) or not at all.
    const std::string kit = "/usr/share/hydrogen/data/drumkits/Millo_MultiLayered2/";
    for (const char* name : {"rsnare_01.flac", "rsnare_02.flac", "rsnare_03.flac", "rsnare_04.flac", "rsnare_05.flac",
                             "jsnare_01.flac", "jsnare_03.flac", "jsnare_05.flac"}) {
        const auto take = test::valueOf(core::readAudioFile(kit + name)).toFloat();
        for (float db = -20.0f; db <= -16.0f; db += 0.25f) {
            auto track = test::noise(3 * 44100, 1, 1e-4f);
            std::vector<std::pair<std::size_t, float>> strokes;
            for (int i = 0; i < 6; ++i)
                strokes.emplace_back(5000 + i * 17640, 1.0f);
            const std::size_t soft = 5000 + 6 * 17640;
            strokes.emplace_back(soft, dbToGain(db));
            for (const auto& [at, gain] : strokes)
                for (std::size_t i = 0; i < take.size() && at + i < track.size(); ++i)
                    track[at + i] += gain * take[i];

            // The soft stroke's onset lies where the loud ones' do, in the take.
            const auto onsets = onsetsOf(runTracker(fullTracker(44100.0, defaultThreshold), track).accepted);
            ASSERT_FALSE(onsets.empty());
            const auto start = static_cast<std::int64_t>(soft) + onsets.front() - 5000;
            for (const std::int64_t onset : onsets)
                if (onset > start - 2000) {
                    EXPECT_NEAR(onset, start, 0.03 * 44100) << name << " at " << db << " dB";
                }
        }
    }
}

TEST(OnsetTracker, ABrushedStrokeTakenForTheRingIsNotFoundAtItsSwell)
{
    // The softest brushed take swells to its loudest some 70 ms after its onset. Played 6 to 10 dB up, 125 to 142 ms
    // after a louder take, the stroke is heard only after its attack, on the louder one's ring, and taken for that
    // ring; its swell is that stroke still sounding, no stroke of its own. The soft stroke is found near its onset or
    // not at all.
    struct Case {
        const char* before;
        std::size_t after; ///< samples after the louder stroke
        float gainDb;
    };
    const Case cases[]{{"jsnare_04.flac", 5953, 6.0f},
                       {"jsnare_04.flac", 6262, 8.0f},
                       {"jsnare_05.flac", 5512, 8.0f},
                       {"jsnare_05.flac", 5865, 10.0f},
                       {"jsnare_05.flac", 6041, 6.0f}};
    const std::string kit = "/usr/share/hydrogen/data/drumkits/Millo_MultiLayered2/";
    const auto read = [&](const char* name) { return test::valueOf(core::readAudioFile(kit + name)).toFloat(); };
    const auto soft = read("jsnare_01.flac");
    for (const auto& [before, after, gainDb] : cases) {
        const auto loud = read(before);
        auto track = test::noise(3 * 44100, 1, 1e-4f);
        const auto addAt = [&](const std::vector<float>& sound, std::size_t at, float gain) {
            for (std::size_t i = 0; i < sound.size() && at + i < track.size(); ++i)
                track[at + i] += gain * sound[i];
        };
        // The louder strokes first teach the lane how its takes sound on.
        constexpr std::size_t spacing = 13230;
        for (std::size_t i = 0; i < 7; ++i)
            addAt(loud, 5000 + i * spacing, 1.0f);
        const std::size_t last = 5000 + 6 * spacing;
        const std::size_t at = last + after;
        addAt(soft, at, dbToGain(gainDb));

        const auto onsets = onsetsOf(runTracker(fullTracker(44100.0, defaultThreshold), track).accepted);
        for (const std::int64_t onset : onsets)
            if (onset > static_cast<std::int64_t>(at) - 1000) {
                EXPECT_NEAR(onset, static_cast<std::int64_t>(at), 0.03 * 44100)
                    << before << ", " << after << " samples after, " << gainDb << " dB";
            }
    }
}

TEST(OnsetTracker, ABrushedStrokeOnTheLastOnesSustainIsFoundWhereItBegins)
{
    // A brushed stroke 100 to 240 ms after a louder one may not stand out of that stroke's sustain: its strength peaks
    // on its own swell, where the ring before it is its own rise. Judged from where it began, it rises in the lane's
    // own band over what sounded before it.
    struct Case {
        const char* before;
        const char* stroke;
        std::size_t after; ///< samples after the louder stroke
        float gainDb;      ///< against the louder stroke
    };
    const Case cases[]{{"jsnare_05.flac", "jsnare_04.flac", 6615, -1.5f},
                       {"jsnare_05.flac", "jsnare_02.flac", 10584, -6.0f},
                       {"jsnare_04.flac", "jsnare_03.flac", 6174, -3.0f}};
    const std::string kit = "/usr/share/hydrogen/data/drumkits/Millo_MultiLayered2/";
    const auto read = [&](const char* name) { return test::valueOf(core::readAudioFile(kit + name)).toFloat(); };
    for (const auto& [before, name, after, gainDb] : cases) {
        const auto loud = read(before), stroke = read(name);
        auto track = test::noise(3 * 44100, 1, 1e-4f);
        const auto addAt = [&](const std::vector<float>& sound, std::size_t at, float gain) {
            for (std::size_t i = 0; i < sound.size() && at + i < track.size(); ++i)
                track[at + i] += gain * sound[i];
        };
        // The louder strokes first teach the lane how its takes sound on.
        constexpr std::size_t spacing = 13230;
        constexpr float loudGain = 0.8f;
        for (std::size_t i = 0; i < 7; ++i)
            addAt(loud, 5000 + i * spacing, loudGain);
        const std::size_t at = 5000 + 6 * spacing + after;
        addAt(stroke, at, loudGain * dbToGain(gainDb));

        const auto onsets = onsetsOf(runTracker(fullTracker(44100.0, defaultThreshold), track).accepted);
        ASSERT_EQ(onsets.size(), 8u) << before << ", " << name << ", " << after << " samples after";
        EXPECT_NEAR(onsets.back(), static_cast<std::int64_t>(at) + detect::findOnsetStart(stroke), 0.001 * 44100)
            << before << ", " << name << ", " << after << " samples after";
    }
}

TEST(OnsetTracker, ABrushedStrokeThatFallsBackBeforeItsLoudestBurstIsFoundWhereItBegins)
{
    // A brushed stroke on the sustain of a softer one 140 to 190 ms before it sweeps up to a first burst, falls back by
    // nearly half and comes to its loudest some 40 ms on, where its strength peaks; the ring before that burst is the
    // stroke's own, and its start lies before the part of the window that the level search reads.
    struct Case {
        const char* before;
        const char* stroke;
        std::size_t after; ///< samples after the softer stroke
        float gainDb;      ///< against the softer stroke
    };
    const Case cases[]{{"jsnare_01.flac", "jsnare_04.flac", 6200, -2.0f},
                       {"jsnare_02.flac", "jsnare_04.flac", 6200, -2.0f},
                       {"jsnare_04.flac", "jsnare_02.flac", 8400, -2.0f}};
    const std::string kit = "/usr/share/hydrogen/data/drumkits/Millo_MultiLayered2/";
    const auto read = [&](const char* name) { return test::valueOf(core::readAudioFile(kit + name)).toFloat(); };
    const auto loud = read("jsnare_05.flac");
    for (const auto& [before, name, after, gainDb] : cases) {
        const auto softer = read(before), stroke = read(name);
        auto track = test::noise(3 * 44100, 1, 1e-4f);
        const auto addAt = [&](const std::vector<float>& sound, std::size_t at, float gain) {
            for (std::size_t i = 0; i < sound.size() && at + i < track.size(); ++i)
                track[at + i] += gain * sound[i];
        };
        // The louder strokes first teach the lane how its takes sound on.
        constexpr std::size_t spacing = 13230;
        constexpr float loudGain = 0.8f;
        for (std::size_t i = 0; i < 7; ++i)
            addAt(loud, 5000 + i * spacing, loudGain);
        const std::size_t softerAt = 5000 + 6 * spacing + 8000;
        const float softerGain = loudGain * dbToGain(-6.0f);
        addAt(softer, softerAt, softerGain);
        const std::size_t at = softerAt + after;
        addAt(stroke, at, softerGain * dbToGain(gainDb));

        const auto onsets = onsetsOf(runTracker(fullTracker(44100.0, defaultThreshold), track).accepted);
        ASSERT_EQ(onsets.size(), 9u) << before << ", " << name;
        EXPECT_NEAR(onsets.back(), static_cast<std::int64_t>(at) + detect::findOnsetStart(stroke), 0.001 * 44100)
            << before << ", " << name;
    }
}

TEST(OnsetTracker, ASoftStrokeHeardOnlyForItsRiseOverALouderOnesRingIsFoundWhereItStandsOverThatStroke)
{
    // A snare part of stick strokes on one of the installed kits, each take at its peak and scaled by the stroke's
    // force. The tenth stroke comes 77 ms after one 10.5 dB louder: its onset strength peaks far under the threshold
    // that the louder one's ring holds up, so only its rise over that ring makes it a candidate, and its attack is no
    // stick's through the ring. But it stands 6 dB over where the louder stroke would itself sound by then, and adds
    // from 400 Hz up as the lane's strokes do. The part is laid at four places against the hops where the picker passes
    // over that stroke's own peak.
    struct Stroke {
        std::size_t start;
        float gain;
        const char* take;
    };
    const Stroke strokes[]{
        {4072, 0.1264f, "snare-opaque-normal-mic-normal_shot2.flac"},
        {10740, 0.4920f, "snare-opaque-2mics_normal-shot1.flac"},
        {32546, 0.1963f, "snare-opaque-normal-mic-normal_shot2.flac"},
        {41186, 0.5655f, "snare-opaque-2mics_normal-shot1.flac"},
        {54267, 0.1290f, "snare-opaque-normal-mic-normal_shot2.flac"},
        {58479, 0.1761f, "snare-opaque-normal-mic-normal_shot2.flac"},
        {61609, 0.2656f, "snare-opaque-normal-mic-normal_shot3.flac"},
        {83292, 0.2507f, "snare-opaque-normal-mic-normal_shot3.flac"},
        {86801, 0.8680f, "snare-opaque-2mics_normal-shot1.flac"},
        {90187, 0.2586f, "snare-opaque-normal-mic-normal_shot3.flac"},
        {97775, 0.2468f, "snare-opaque-normal-mic-normal_shot3.flac"},
    };
    const std::string kit = "/usr/share/hydrogen/data/drumkits/ColomboAcousticDrumkit/";
    for (const std::size_t lead : {300u, 800u, 1300u, 1600u}) {
        auto track = test::noise(static_cast<int>(lead + strokes[std::size(strokes) - 1].start) + 44100, 1, 1e-5f);
        std::vector<std::int64_t> played;
        for (const auto& [start, gain, name] : strokes) {
            const auto take = atPeak(downmix(test::valueOf(core::readAudioFile(kit + name))));
            for (std::size_t i = 0; i < take.size() && lead + start + i < track.size(); ++i)
                track[lead + start + i] += gain * take[i];
            played.push_back(static_cast<std::int64_t>(lead + start) + detect::findOnsetStart(take));
        }

        const auto onsets = onsetsOf(runTracker(fullTracker(44100.0, defaultThreshold), track).accepted);
        ASSERT_EQ(onsets.size(), played.size()) << lead << " samples in";
        for (std::size_t i = 0; i < played.size(); ++i)
            EXPECT_NEAR(onsets[i], played[i], 0.0015 * 44100) << lead << " samples in, stroke " << i;
    }
}

TEST(OnsetTracker, AFloatingPointTakeOverFullScaleKeepsTheHitsItHasAtFullScale)
{
    // A snare part of ColomboAcousticDrumkit, one of Debian's hydrogen-drumkits: a loud stroke each second, a ghost
    // note 16 to 17 dB under it a quarter second before, and the kit's kick 20 dB under between them, as a snare
    // microphone hears it. Raised up to 6 dB over full scale in a floating-point host, nothing clips, and the part
    // keeps every hit that it has peaking at full scale: the ghost notes, with the kick's bleed kept out.
    const std::string kit = "/usr/share/hydrogen/data/drumkits/ColomboAcousticDrumkit/";
    const auto take = [&](const char* name) { return atPeak(downmix(test::valueOf(core::readAudioFile(kit + name)))); };
    const auto loud = take("snare-opaque-2mics_normal-shot1.flac");
    const auto ghost = take("snare-opaque-normal-mic-normal_shot2.flac");
    const auto kick = take("bassdrum-4mics-br-stereo-normal3.flac");

    auto part = test::noise(9 * 44100, 1, 1e-5f);
    const auto add = [&](const std::vector<float>& stroke, double seconds, float gain) {
        const auto at = static_cast<std::size_t>(seconds * 44100.0);
        for (std::size_t i = 0; i < stroke.size() && at + i < part.size(); ++i)
            part[at + i] += gain * stroke[i];
    };
    constexpr float loudGains[]{0.97f, 0.81f, 0.92f, 0.80f, 0.83f, 0.95f, 0.88f, 0.90f};
    constexpr float ghostGains[]{0.147f, 0.131f, 0.145f, 0.140f, 0.150f, 0.136f, 0.145f, 0.142f};
    for (std::size_t i = 0; i < std::size(loudGains); ++i) {
        add(loud, 1.0 + static_cast<double>(i), loudGains[i]);
        add(ghost, 1.75 + static_cast<double>(i), ghostGains[i]);
        add(kick, 1.5 + static_cast<double>(i), 0.1f);
    }
    const float peak = peakAbs(part);
    const auto onsetsAt = [&](float overFullScaleDb) {
        std::vector<float> track(part);
        for (float& sample : track)
            sample *= dbToGain(overFullScaleDb) / peak;
        return onsetsOf(runTracker(fullTracker(44100.0, defaultThreshold), track).accepted);
    };

    const auto atFullScale = onsetsAt(0.0f);
    ASSERT_EQ(atFullScale.size(), 2 * std::size(loudGains));
    for (const float overDb : {1.5f, 3.0f, 4.5f, 6.0f})
        EXPECT_EQ(onsetsAt(overDb), atFullScale) << overDb << " dB over full scale";
}

TEST(OnsetTracker, FaintAttackUnderALoudStrokeCountsOnlyAfterDigitalSilence)
{
    // A burst 53 dB under the lane's loudest is too weak to be a stroke of it, unless it breaks digital silence or
    // plainly doubles the level before it.
    auto settings = fullTracker(44100.0, 0.0005f);
    settings.levelCheckLate = false;
    const auto faintAfterLoud = [](float noiseFloor) { return bursts({{1000, 0.9f}, {10000, 0.002f}}, noiseFloor); };
    EXPECT_EQ(runTracker(settings, faintAfterLoud(1e-6f)).accepted.size(), 1u);

    const auto afterSilence = runTracker(settings, faintAfterLoud(0.0f));
    ASSERT_EQ(afterSilence.accepted.size(), 2u);
    EXPECT_FALSE(afterSilence.accepted.back().forcedAtStreamStart);
    EXPECT_EQ(std::ranges::count_if(afterSilence.hops, &HopRecord::startsAfterSilence), 2);

    // With nothing louder before it, the same burst is the loudest the lane has been.
    EXPECT_EQ(runTracker(settings, bursts({{2000, 0.002f}}, 0.0f)).accepted.size(), 1u);

    settings.levelCheckLate = true;
    const auto retested = runTracker(settings, faintAfterLoud(1e-6f)).accepted;
    ASSERT_EQ(retested.size(), 2u);
    EXPECT_TRUE(retested.back().retested);
}

TEST(OnsetTracker, ReprimingAroundAHitReportsItOnceAndCountsAfresh)
{
    const auto track = bursts({{10000, 0.9f}});
    for (const int cut : {9001, 10300, 11008, 11264}) {
        OnsetTracker tracker;
        tracker.prepare(fullTracker(44100.0, threshold), 30000);
        const auto before = std::span(track).first(cut), after = std::span(track).subspan(cut);
        test::TrackerRun run;
        ASSERT_TRUE(std::ranges::none_of(tracker.scan(before, before).captures, &CaptureRecord::accepted));
        tracker.reprime();
        run.collect(tracker.scan(after, after), 1);
        ASSERT_EQ(run.accepted.size(), 1u) << cut;
        EXPECT_NEAR(run.accepted.front().onset + cut, 10000, 3) << cut;
    }
}

TEST(OnsetTracker, SurvivesWildInputWithoutAllocating)
{
    auto track = drums::renderTrack(drums::pulse({}, 3, 0.2), 96000.0, 1.0).mix;
    track[100] = std::nanf("");
    track[5000] = std::numeric_limits<float>::infinity();
    OnsetTracker tracker;
    tracker.prepare(fullTracker(96000.0, threshold), 128);

    std::ptrdiff_t accepted = 0;
    {
        const test::AllocationGuard guard;
        test::forEachBlock(track, 128, [&](std::int64_t start, std::span<const float> block) {
            tracker.advance(start, start);
            const auto captures = tracker.scan(block, block).captures;
            accepted += start > 20000 ? std::ranges::count_if(captures, &CaptureRecord::accepted) : 0;
        });
        tracker.reprime();
        tracker.reset();
    }
    EXPECT_EQ(accepted, 3);
}

/// A take of a recorded drum of ForzeeStereo, one of Debian's hydrogen-drumkits, at 44.1 kHz.
std::vector<float> forzeeTake(const std::string& name)
{
    const std::string kit = "/usr/share/hydrogen/data/drumkits/ForzeeStereo/";
    return test::valueOf(core::readAudioFile(kit + name + ".wav")).toFloat();
}

TEST(OnsetTracker, AStrokeOnItsDrumsRingIsPlacedOnItsAttackNotOnTheBleedBeforeIt)
{
    // A kick struck again 102 ms after a louder one, on its ring, with a snare's bleed 18 to 26 ms before it. The
    // bleed departs from the ring first and dies away before the kick's own attack steps out of both; the kick goes
    // where it goes with no bleed at all, not onto the bleed, and is found once.
    struct Case {
        const char* louder;
        const char* stroke;
        float strokeDb;
        float bleedDb;
        double bleedBeforeMs;
    };
    const Case cases[]{{"Kick-2", "Kick-2", -6.0f, -18.0f, 26.0},
                       {"Kick-3", "Kick-1", -3.0f, -14.0f, 18.0},
                       {"Kick-3", "Kick-1", -6.0f, -18.0f, 18.0}};
    const auto bleed = forzeeTake("Snare-1");
    for (const auto& [louder, stroke, strokeDb, bleedDb, bleedBeforeMs] : cases) {
        const std::size_t first = 11025;
        const auto second = first + static_cast<std::size_t>(std::llround(101.9 * 44.1));
        const auto trackOf = [&](bool bled) {
            auto track = test::noise(44100, 1, 1e-4f);
            const auto add = [&](const std::vector<float>& take, std::size_t at, float gainDb) {
                for (std::size_t i = 0; i < take.size() && at + i < track.size(); ++i)
                    track[at + i] += std::pow(10.0f, gainDb / 20.0f) * take[i];
            };
            add(forzeeTake(louder), first, 0.0f);
            if (bled)
                add(bleed, second - static_cast<std::size_t>(std::llround(bleedBeforeMs * 44.1)), bleedDb);
            add(forzeeTake(stroke), second, strokeDb);
            return onsetsOf(runTracker(fullTracker(44100.0, defaultThreshold), track).accepted);
        };
        const auto alone = trackOf(false);
        const auto bled = trackOf(true);
        ASSERT_EQ(alone.size(), 2u) << louder << " then " << stroke;
        ASSERT_EQ(bled.size(), 2u) << louder << " then " << stroke << ", bleed " << bleedBeforeMs << " ms before";
        EXPECT_NEAR(bled.back(), alone.back(), 44)
            << louder << " then " << stroke << ", bleed " << bleedBeforeMs << " ms before";
    }
}

/// A take of a recorded drum of Millo_MultiLayered3, one of Debian's hydrogen-drumkits, at 44.1 kHz.
std::vector<float> milloTake(const std::string& name)
{
    const std::string kit = "/usr/share/hydrogen/data/drumkits/Millo_MultiLayered3/";
    return test::valueOf(core::readAudioFile(kit + name + ".flac")).toFloat();
}

TEST(OnsetTracker, AKickOverBleedOnALouderOnesRingIsPlacedAsItsStrokesOutOfQuietWere)
{
    // Millo_MultiLayered3's softer kick struck four times out of quiet, then 6 dB under its hardest, on that one's
    // ring, with the hi-hat bleeding in 14 dB under it: the hat's ripple stops the walk down the kick's first rise, or
    // lifts a later cycle over the quarter, half a millisecond to a millisecond and a half late. It goes where its
    // strokes out of quiet went.
    const auto soft = milloTake("bd_02"), hard = milloTake("bd_04"), hat = milloTake("hh_02");
    const float softDb = -6.0f;
    for (const double afterHardMs : {140.0, 200.0, 300.0})
        for (const double hatBeforeMs : {3.0, 1.0, -7.0}) {
            auto track = test::noise(3 * 44100, 1, 1e-4f);
            const auto add = [&](const std::vector<float>& take, std::size_t at, float gainDb) {
                for (std::size_t i = 0; i < take.size() && at + i < track.size(); ++i)
                    track[at + i] += dbToGain(gainDb) * take[i];
            };
            const std::size_t firstSoft = 11025, apart = 22050;
            for (std::size_t stroke = 0; stroke < 4; ++stroke)
                add(soft, firstSoft + stroke * apart, softDb);
            const std::size_t hardAt = firstSoft + 4 * apart;
            add(hard, hardAt, 0.0f);
            const auto last = hardAt + static_cast<std::size_t>(std::llround(afterHardMs * 44.1));
            const double hatEveryMs = 60.0;
            for (double at = static_cast<double>(last) - (3 * hatEveryMs + hatBeforeMs) * 44.1;
                 at < static_cast<double>(track.size()); at += hatEveryMs * 44.1)
                add(hat, static_cast<std::size_t>(at), softDb - 14.0f);
            add(soft, last, softDb);

            const auto onsets = onsetsOf(runTracker(fullTracker(44100.0, dbToGain(-30.0f)), track).accepted);
            ASSERT_EQ(onsets.size(), 6u) << afterHardMs << " ms after the hard kick, hat " << hatBeforeMs;
            const auto outOfQuiet = onsets.front() - static_cast<std::int64_t>(firstSoft);
            EXPECT_NEAR(onsets.back() - static_cast<std::int64_t>(last), outOfQuiet, 5)
                << afterHardMs << " ms after the hard kick, hat " << hatBeforeMs << " ms before";
        }
}

TEST(OnsetTracker, ASoftTomStrokeThatStrikesTheRingAnewIsFound)
{
    // A soft tom stroke 80 to 100 ms after a hard one, 10 to 11.5 dB under it, peaks under the loudest of the 40 ms
    // before it, which the ring held when it was louder. Its stick strikes the drum anew, bringing what the ring's own
    // past does not foretell. From the second bar on, when the lane knows its strokes, nearly every one is found, and
    // nothing else. Levels are of each sound's peak.
    struct Case {
        const char* stroke;
        const char* softStroke;
        double afterMs;
        float softDb;
    };
    const Case cases[]{{"Tom1-Hard", "Tom1-Soft", 80.0, -10.0f},
                       {"Tom2-Hard", "Tom2-Soft", 80.0, -10.0f},
                       {"Tom2-Hard", "Tom2-Med", 100.0, -11.5f},
                       {"TomFloor-Hard", "Tom1-Softest", 100.0, -11.5f}};
    constexpr double rate = 44100.0;
    constexpr int bars = 6;
    for (const auto& [strokeName, softName, afterMs, softDb] : cases) {
        auto track = test::noise(static_cast<int>((bars + 1) * rate), 1, 1e-4f);
        const auto stroke = recordedTom(strokeName);
        const auto soft = recordedTom(softName);
        const auto addAt = [&](const std::vector<float>& sound, double atSeconds, float underStrokeDb) {
            const float gain = dbToGain(underStrokeDb) * peakAbs(stroke) / peakAbs(sound);
            const auto at = static_cast<std::size_t>(std::llround(atSeconds * rate));
            for (std::size_t j = 0; j < sound.size() && at + j < track.size(); ++j)
                track[at + j] += gain * sound[j];
            return static_cast<std::int64_t>(at) + detect::findOnsetStart(sound);
        };
        std::vector<std::int64_t> played;
        for (int bar = 0; bar < bars; ++bar) {
            const double at = 0.25 + bar;
            played.push_back(addAt(stroke, at, 0.0f));
            played.push_back(addAt(soft, at + afterMs / 1000.0, softDb));
        }
        const auto what =
            std::string(softName) + " " + std::to_string(static_cast<int>(afterMs)) + " ms after " + strokeName;
        const auto onsets = onsetsOf(runTracker(fullTracker(rate, defaultThreshold), track).accepted);
        const auto foundNear = [&](std::int64_t at) {
            return std::ranges::any_of(onsets, [&](std::int64_t onset) { return std::abs(onset - at) < 0.005 * rate; });
        };
        for (std::size_t i = 0; i < played.size(); i += 2)
            EXPECT_TRUE(foundNear(played[i])) << what << ", hard stroke " << i / 2;
        int softFound = 0;
        for (std::size_t i = 3; i < played.size(); i += 2)
            softFound += foundNear(played[i]) ? 1 : 0;
        EXPECT_GE(softFound, bars - 2) << what;
        for (const std::int64_t onset : onsets)
            EXPECT_TRUE(
                std::ranges::any_of(played, [&](std::int64_t at) { return std::abs(onset - at) < 0.005 * rate; }))
                << what << ", a hit at " << onset;
    }
}

TEST(OnsetTracker, ATomLaneThatHearsTheHiHatKeepsItsSoftStrokes)
{
    // A tom's microphone hears the hi-hat ticking 26 dB down, so that its rings cross zero as often as a snare's wires
    // and its strokes add half their energy from 400 Hz up, as a snare lane's do. A soft floor-tom stroke 11 to 15 dB
    // under the lane, 250 to 350 ms after a rack tom, brings next to nothing from 2.5 kHz up, as a kick's bleed on a
    // snare's microphone does; a lane that plays toms keeps it. Levels are of each sound's peak.
    struct Case {
        const char* softStroke;
        double afterMs;
        float softDb;
    };
    const Case cases[]{{"floortom_01", 350.0, -11.0f},
                       {"floortom_01", 350.0, -14.7f},
                       {"floortom_01", 250.0, -12.5f},
                       {"floortom_02", 350.0, -12.5f}};
    const std::string kit = "/usr/share/hydrogen/data/drumkits/Millo_MultiLayered2/";
    const auto atFullScale = [&](const char* name) {
        auto take = test::valueOf(core::readAudioFile(kit + name + ".flac")).toFloat();
        const float peak = peakAbs(take);
        for (float& sample : take)
            sample /= peak;
        return take;
    };
    const auto floorTom = atFullScale("floortom_04");
    const auto rackTom = atFullScale("tom_03");
    const auto hat = atFullScale("hhclosed_03");
    constexpr double rate = 44100.0;
    constexpr int bars = 8;
    for (const auto& [softName, afterMs, softDb] : cases) {
        const auto soft = atFullScale(softName);
        std::vector<float> track(static_cast<std::size_t>((bars + 1) * rate));
        const auto addAt = [&](const std::vector<float>& sound, double atSeconds, float underLaneDb) {
            const auto at = static_cast<std::size_t>(std::llround(atSeconds * rate));
            for (std::size_t j = 0; j < sound.size() && at + j < track.size(); ++j)
                track[at + j] += 0.9f * dbToGain(underLaneDb) * sound[j];
            return static_cast<std::int64_t>(at) + detect::findOnsetStart(sound);
        };
        std::vector<std::int64_t> played;
        for (int bar = 0; bar < bars; ++bar) {
            const double at = 0.25 + bar;
            played.push_back(addAt(floorTom, at, 0.0f));
            played.push_back(addAt(rackTom, at + 0.3, -4.3f));
            played.push_back(addAt(soft, at + 0.3 + afterMs / 1000.0, softDb));
            for (int tick = 0; tick < 16; ++tick)
                addAt(hat, at + 0.031 + tick / 16.0, -26.0f);
        }
        auto settings = fullTracker(rate, defaultThreshold);
        settings.playsToms = true;
        const auto onsets = onsetsOf(runTracker(settings, track).accepted);
        const auto what = std::string(softName) + " " + std::to_string(softDb) + " dB, " +
                          std::to_string(static_cast<int>(afterMs)) + " ms after the rack tom";
        ASSERT_EQ(onsets.size(), played.size()) << what;
        for (std::size_t i = 0; i < played.size(); ++i)
            EXPECT_NEAR(onsets[i], played[i], 0.005 * rate) << what << ", stroke " << i;
    }
}

TEST(OnsetTracker, ASoftFloorTomStrokeOnTheRingOfAnotherIsFound)
{
    // A floor tom's soft stroke 12.8 dB under the lane, 250 ms after a rack tom, and another of its softest layers 90 to
    // 120 ms later, 14.8 to 17 dB under: on the loud ring before them their onsets add far less for their level than
    // the lane's strokes do, as a ring's ripple would, but each strikes the drum anew. Levels are of each sound's peak.
    struct Case {
        const char* firstSoft;
        double afterMs;
        float softDb;
    };
    const Case cases[]{{"floortom_01", 91.0, -14.8f},
                       {"floortom_01", 120.0, -17.0f},
                       {"floortom_02", 91.0, -14.8f},
                       {"floortom_02", 120.0, -17.0f}};
    const std::string kit = "/usr/share/hydrogen/data/drumkits/Millo_MultiLayered2/";
    const auto atFullScale = [&](const char* name) {
        auto take = test::valueOf(core::readAudioFile(kit + name + ".flac")).toFloat();
        const float peak = peakAbs(take);
        for (float& sample : take)
            sample /= peak;
        return take;
    };
    const auto floorTom = atFullScale("floortom_04");
    const auto rackTom = atFullScale("tom_03");
    const auto softest = atFullScale("floortom_01");
    constexpr double rate = 44100.0;
    constexpr int bars = 8;
    for (const auto& [firstSoftName, afterMs, softDb] : cases) {
        const auto firstSoft = atFullScale(firstSoftName);
        std::vector<float> track(static_cast<std::size_t>((bars + 1) * rate));
        const auto addAt = [&](const std::vector<float>& sound, double atSeconds, float underLaneDb) {
            const auto at = static_cast<std::size_t>(std::llround(atSeconds * rate));
            for (std::size_t j = 0; j < sound.size() && at + j < track.size(); ++j)
                track[at + j] += 0.9f * dbToGain(underLaneDb) * sound[j];
            return static_cast<std::int64_t>(at) + detect::findOnsetStart(sound);
        };
        std::vector<std::int64_t> played;
        for (int bar = 0; bar < bars; ++bar) {
            const double at = 0.25 + bar;
            played.push_back(addAt(floorTom, at, -1.7f));
            played.push_back(addAt(rackTom, at + 0.25, -4.0f));
            played.push_back(addAt(firstSoft, at + 0.5, -12.8f));
            played.push_back(addAt(softest, at + 0.5 + afterMs / 1000.0, softDb));
        }
        auto settings = fullTracker(rate, defaultThreshold);
        settings.playsToms = true;
        const auto onsets = onsetsOf(runTracker(settings, track).accepted);
        const auto what = std::string(firstSoftName) + ", then the softest " + std::to_string(softDb) + " dB, " +
                          std::to_string(static_cast<int>(afterMs)) + " ms later";
        ASSERT_EQ(onsets.size(), played.size()) << what;
        for (std::size_t i = 0; i < played.size(); ++i)
            EXPECT_NEAR(onsets[i], played[i], 0.005 * rate) << what << ", stroke " << i;
    }
}

TEST(OnsetTracker, ASoftRackTomStrokeSoonAfterALoudOneIsFound)
{
    // A rack tom's second-softest layer 73 ms after its hardest, 11 to 12 dB under it: on the ring the soft stroke
    // barely lifts the onset strength, which weighs each bin by its frequency, and rises little over the ring's decay,
    // since a tom's ring is a tone. A lane that plays toms hears it as a stroke. Levels are of each sound's peak.
    struct Case {
        float loudDb;
        float softDb;
    };
    const Case cases[]{{-1.0f, -13.2f}, {-5.3f, -16.7f}};
    const auto loud = kitSampleAtFullScale("Millo_MultiLayered2", "tom_04");
    const auto soft = kitSampleAtFullScale("Millo_MultiLayered2", "tom_02");
    auto settings = fullTracker(44100.0, defaultThreshold);
    settings.playsToms = true;
    for (const auto& [loudDb, softDb] : cases)
        expectSoftAfterLoudFound(settings, loud, loudDb, soft, softDb, 0.073, 0.9f,
                                 std::to_string(softDb) + " dB after " + std::to_string(loudDb) + " dB");
}

TEST(OnsetTracker, ASoftSnareStrokeSoonAfterALoudOneIsFound)
{
    // A snare's softer layers 80 to 100 ms after its hardest, 5 to 7 dB under it: its wires still sound near the soft
    // stroke's own level, so the stroke lifts the onset strength, which weighs each bin by its frequency, to little
    // more than half of the threshold that the loud stroke's tail holds up, and rises only about 4 dB over the ring's
    // decay, though its body rises far under the wires. Levels are of each sound's peak.
    struct Case {
        const char* softName;
        float softDb;
        double afterSeconds;
    };
    const Case cases[]{{"jsnare_02", -6.0f, 0.08}, {"jsnare_03", -8.0f, 0.1}, {"jsnare_04", -8.0f, 0.1}};
    const auto loud = kitSampleAtFullScale("Millo_MultiLayered2", "jsnare_05");
    for (const auto& [softName, softDb, afterSeconds] : cases)
        expectSoftAfterLoudFound(fullTracker(44100.0, defaultThreshold), loud, -1.0f,
                                 kitSampleAtFullScale("Millo_MultiLayered2", softName), softDb, afterSeconds, 1.0f,
                                 std::string(softName) + " at " + std::to_string(softDb) + " dB, " +
                                     std::to_string(afterSeconds * 1000.0) + " ms after");
}

TEST(OnsetTracker, AHatLaneJudgesEveryStrokeByItsOwnStrengthAtEveryRate)
{
    // A hi-hat's microphone in a rock beat, with the kick, the snare and the ride bleeding in over a faint noise
    // floor. Just before a hat, another drum's bleed may rise over the ring that the last hat left, long faded, in a
    // hop whose onset strength is next to nothing, and that rise may make the hop a candidate whose window ends in the
    // hat. The hat is the next candidate's, judged by the strength that it brings itself, from which the lane learns
    // how sharp its strokes are. Where the hops fall depends on the rate and on where the take begins on the host's
    // timeline.
    const auto beat = drums::renderTrack(drums::rockBeat(16, 120.0), 44100.0);
    auto mix = test::noise(beat.mix.size(), 9, 0.0003f);
    const std::pair<Drum, float> stems[]{{Drum::HiHat, 1.0f}, {Drum::Kick, 0.05f}, {Drum::Snare, 0.1f}, {Drum::Ride, 0.3f}};
    for (const auto& [drum, gain] : stems)
        for (std::size_t i = 0; i < mix.size(); ++i)
            mix[i] += gain * beat.stem(drum)[i];
    for (const int rate : {44100, 48000, 96000}) {
        const auto take = resampleBuffer(mix, 44100, rate);
        auto settings = fullTracker(rate, defaultThreshold);
        settings.drum = LaneDrum::Hat;
        const int hop = hopLength * settings.decimationFactor();
        for (int eighth = 0; eighth < 8; ++eighth) {
            const auto run = runTracker(settings, take, 512, eighth * hop / 8);
            for (const auto& hit : run.accepted) {
                float strongest = 0.0f;
                for (const auto& hopRecord : run.hops)
                    if (hopRecord.position > hit.onset && hopRecord.position <= hit.onset + std::llround(0.03 * rate))
                        strongest = std::max(strongest, hopRecord.strength);
                EXPECT_GE(hit.strength, 0.001f * strongest)
                    << rate << " Hz, hops laid " << eighth << " eighths on, the hit at "
                    << static_cast<double>(hit.onset) / rate << " s";
            }
        }
    }
}

TEST(OnsetTracker, ATomStruckAgainAtThePitchItStillRingsAtIsFound)
{
    // Fills of high, mid and floor toms a quarter of a second apart; the last floor stroke of each comes on the ring of
    // the one before, at most 1.6 dB under it. In the first, its onset strength has fallen to next to nothing two hops
    // after its peak, and it stands 3 dB out of the ring; in the second, it comes back as loud as the last stroke but
    // rises little over the ring's decay where the two tones beat. The hops fall elsewhere on the strokes at other
    // rates.
    struct Case {
        std::vector<test::TomStroke> fill;
        std::size_t struckAgain;
    };
    const Case cases[]{
        {test::floorTomStruckAgainFill, 5},
        {test::beatingRingsFill, 6}};
    for (const int rate : {44100, 48000, 96000}) {
        auto settings = fullTracker(rate, defaultThreshold);
        settings.playsToms = true;
        // A toms lane runs none of the level tests, which a kick's lane runs, and so keeps none of the recent
        // strengths.
        auto tomsLane = settings;
        tomsLane.levelCheck = tomsLane.levelCheckLate = false;
        const std::pair<const char*, OnsetTrackerSettings> trackers[]{{"with level tests", settings},
                                                                      {"as a toms lane", tomsLane}};
        for (const auto& [fill, struckAgain] : cases)
            for (const std::uint32_t seed : {1u, 11u, 21u, 31u, 41u}) {
                const auto atFixtureRate = test::tomFill(fill, 2.8, seed);
                const auto take = rate == 44100 ? atFixtureRate : resampleBuffer(atFixtureRate, 44100, rate);
                for (const auto& [levelTests, tracker] : trackers) {
                    const auto onsets = onsetsOf(runTracker(tracker, take).accepted);
                    const double played = std::round(fill[struckAgain].seconds * rate);
                    EXPECT_TRUE(std::ranges::any_of(onsets, [&](std::int64_t onset) {
                        return std::abs(static_cast<double>(onset) - played) < 0.01 * rate;
                    })) << "stroke at " << fill[struckAgain].seconds << " s, " << rate << " Hz, seed " << seed << ", "
                        << levelTests;
                }
            }
    }
}

TEST(OnsetTracker, ATomStruckOnAnotherTomsRingInAFillIsFound)
{
    // Two fills of sixteenths at 120 BPM, high, high, mid, mid, floor, floor, at gains from 0.62 to 0.98: each stroke
    // comes on the rings of the ones before it, of its own tom and of the others, whose tones beat. A soft stroke
    // there may hardly raise the ring in the lane's own bands, or raise it low down alone, and stand little over the
    // ring's peak.
    struct Case {
        std::vector<test::TomStroke> fill;
        std::uint32_t seed;
    };
    const auto fill = [](std::initializer_list<float> gains) {
        std::vector<test::TomStroke> strokes;
        for (const float gain : gains) {
            const auto k = strokes.size() % 6;
            const double start = strokes.size() < 6 ? 0.3 : 2.3;
            strokes.push_back({start + 0.125 * static_cast<double>(k), gain, k < 2 ? 200.0f : k < 4 ? 140.0f : 90.0f});
        }
        return strokes;
    };
    const Case cases[]{
        {fill({0.852f, 0.839f, 0.977f, 0.645f, 0.807f, 0.723f, 0.859f, 0.674f, 0.964f, 0.627f, 0.806f, 0.646f}), 18},
        {fill({0.974f, 0.715f, 0.704f, 0.962f, 0.671f, 0.625f, 0.910f, 0.800f, 0.644f, 0.911f, 0.852f, 0.852f}), 32}};
    for (const int rate : {44100, 48000}) {
        auto settings = fullTracker(rate, defaultThreshold);
        settings.playsToms = true;
        settings.levelCheck = settings.levelCheckLate = false;
        for (const auto& [strokes, seed] : cases) {
            const auto atFixtureRate = test::tomFill(strokes, 4.5, seed);
            const auto take = rate == 44100 ? atFixtureRate : resampleBuffer(atFixtureRate, 44100, rate);
            const auto onsets = onsetsOf(runTracker(settings, take).accepted);
            const auto near = [&](std::int64_t onset, const test::TomStroke& stroke) {
                return std::abs(static_cast<double>(onset) - std::round(stroke.seconds * rate)) < 0.01 * rate;
            };
            for (const auto& stroke : strokes)
                EXPECT_TRUE(std::ranges::any_of(onsets, [&](std::int64_t onset) { return near(onset, stroke); }))
                    << "stroke at " << stroke.seconds << " s, " << stroke.hz << " Hz, " << rate << " Hz, seed " << seed;
            for (const auto onset : onsets)
                EXPECT_TRUE(
                    std::ranges::any_of(strokes, [&](const test::TomStroke& stroke) { return near(onset, stroke); }))
                    << "onset at " << static_cast<double>(onset) / rate << " s, " << rate << " Hz, seed " << seed;
        }
    }
}

TEST(OnsetTracker, ATomStruckOnAnothersRingIsFoundOnItsStrokeNotWhereTheirTonesBeat)
{
    // The second high tom lacks a sharp edge over the first one's ring, depending on its tap's noise; a cycle of the
    // beat later the two tones swell out of their trough as sharply as an attack. Every stroke is found, and found
    // once.
    const auto& fill = test::beatingRingsFill;
    for (const int rate : {44100, 48000, 96000}) {
        auto settings = fullTracker(rate, defaultThreshold);
        settings.playsToms = true;
        for (std::uint32_t seed = 1; seed <= 8; ++seed) {
            const auto atFixtureRate = test::tomFill(fill, 2.8, seed);
            const auto take = rate == 44100 ? atFixtureRate : resampleBuffer(atFixtureRate, 44100, rate);
            const auto onsets = onsetsOf(runTracker(settings, take).accepted);
            EXPECT_EQ(onsets.size(), fill.size()) << rate << " Hz, seed " << seed;
            for (const auto& stroke : fill)
                EXPECT_TRUE(std::ranges::any_of(onsets, [&](std::int64_t onset) {
                    return std::abs(static_cast<double>(onset) - stroke.seconds * rate) < 0.01 * rate;
                })) << "stroke at " << stroke.seconds << " s, " << rate << " Hz, seed " << seed;
        }
    }
}

} // namespace
} // namespace bt6::dsp
