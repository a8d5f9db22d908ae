#include "drums/Track.h"
#include "dsp/resample/Resampler.h"
#include "import/AudioFileReader.h"
#include "support/EngineRig.h"
#include "support/Results.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>
#include <limits>
#include <numbers>
#include <optional>
#include <thread>
#include <utility>

namespace bt6::test {
namespace {

using drums::Drum;

/// Uneven, so that the hits fall everywhere in the tracker's hops and in the blocks.
std::vector<std::int64_t> spreadOnsets(int count, int rate, double intervalSeconds = 0.3)
{
    std::vector<std::int64_t> onsets;
    for (int i = 0; i < count; ++i)
        onsets.push_back(std::llround((0.2 + intervalSeconds * i) * rate) + 37 * i * i % 301);
    return onsets;
}

std::int64_t lastSound(std::span<const float> signal, float threshold)
{
    return signal.rend() -
           std::find_if(signal.rbegin(), signal.rend(), [=](float x) { return std::abs(x) > threshold; });
}

/// A tone with a click in front, so that it has a transient to be aligned by.
Signal struckTone(double hz, double seconds, int rate = 44100)
{
    auto tone = sine(static_cast<std::size_t>(seconds * rate), hz, rate, 0.4f);
    mixInto(tone, noise(64), 0);
    return tone;
}

const Signal snare = shortStroke(Drum::Snare);
const Signal oneHit = trackOf(snare, {8000}, 88200);
constexpr std::int64_t oneHitSounds = 8000 + 3528;

class ReplacementAt : public testing::TestWithParam<std::tuple<int, int>> {};

TEST_P(ReplacementAt, LoudHitsAreReplacedOnTimeAndSoftOnesAreNot)
{
    const auto [rate, blockSize] = GetParam();
    EngineRig rig(rate, blockSize);
    rig.load(shortStroke(Drum::Snare, rate, 0.1, 99));
    rig.set("snare.det.floor", 0.2f);

    const auto onsets = spreadOnsets(20, rate);
    Signal input(static_cast<std::size_t>(onsets.back() + rate / 2));
    for (std::uint32_t i = 0; i < onsets.size(); ++i) {
        mixInto(input, shortStroke(Drum::Snare, rate, 0.12, i + 1), onsets[i], 0.35f + 0.03f * static_cast<float>(i));
        mixInto(input, shortStroke(Drum::Snare, rate, 0.1, i + 50), onsets[i] + rate / 7, 0.12f);
    }
    const auto output = rig.render(input);

    EXPECT_EQ(rig.engine->latency(), rate * 80 / 1000);
    ASSERT_EQ(rig.played.size(), onsets.size());
    for (const auto onset : onsets) {
        const auto searchFrom = onset + rig.engine->latency() - rate / 20;
        EXPECT_NEAR(firstSound(part(output, searchFrom, rate / 10)), rate / 20, rate / 1000) << "hit at " << onset;
    }
}

TEST_P(ReplacementAt, TheTracksOwnSampleCancelsTheInput)
{
    const auto [rate, blockSize] = GetParam();
    for (const Drum drum : {Drum::Kick, Drum::Snare}) {
        EngineRig rig(rate, blockSize);
        const auto sample = shortStroke(drum, rate);
        rig.load(sample);
        const auto input = trackOf(sample, spreadOnsets(8, rate), 3 * rate, 0.7f);
        EXPECT_LT(errorDb(rig.render(input), rig.delayedByLatency(input)), -20.0) << static_cast<int>(drum);
    }
}

INSTANTIATE_TEST_SUITE_P(RatesAndBlocks, ReplacementAt,
                         testing::Combine(testing::Values(44100, 48000, 96000), testing::Values(16, 441, 4096)));

/// Where a stroke's level first reaches a fifth of its peak within `length` frames from `from`, to a fraction of a
/// frame.
double attackIn(std::span<const float> signal, std::int64_t from, std::int64_t length)
{
    const auto span = part(signal, from, length);
    const float level = 0.2f * peak(span);
    const auto first = std::ranges::find_if(span, [level](float x) { return std::abs(x) >= level; }) - span.begin();
    if (first == 0)
        return static_cast<double>(from);
    const double before = std::abs(span[first - 1]), at = std::abs(span[first]);
    return static_cast<double>(from + first - 1) + (level - before) / (at - before);
}

/// A kick take on the GM kit of Debian's hydrogen-drumkits at 44.1 kHz: four layers at levels within 6 dB, its peak
/// at -14 dBFS. Gives its onsets.
std::vector<std::int64_t> recordedKicks(Signal& take, int count)
{
    const char* layers[] = {"Med", "Hard", "Soft", "Hardest"};
    const float gainsDb[] = {0.0f, -4.0f, -1.5f, -5.5f, -2.5f, -3.0f, -0.5f};
    std::vector<Signal> strokes;
    for (const char* layer : layers)
        strokes.push_back(valueOf(core::readAudioFile(std::string("/usr/share/hydrogen/data/drumkits/GMRockKit/Kick-") +
                                                      layer + ".wav"))
                              .toFloat());
    std::vector<std::int64_t> onsets;
    take.assign(static_cast<std::size_t>((0.5 * count + 1.25) * 44100), 0.0f);
    for (int i = 0; i < count; ++i) {
        onsets.push_back(std::llround((0.25 + 0.5 * i) * 44100) + (i * 37) % 23 * 17);
        mixInto(take, strokes[static_cast<std::size_t>(i % 4)], onsets.back(), std::pow(10.0f, gainsDb[i % 7] / 20.0f));
    }
    const float gain = std::pow(10.0f, -14.0f / 20.0f) / peak(take);
    std::ranges::transform(take, take.begin(), [gain](float x) { return gain * x; });
    return onsets;
}

// The starter kick on another kit's kicks correlates about as well as it needs to be placed by the correlation rather
// than by the onsets, and the two places lie about a millisecond apart. Judged over the same stretch of time at every
// rate, a stroke goes the same way at each.
TEST(Replacement, AnotherKitsKickLandsWhereItDoesAt44kHzAtEveryRate)
{
    Signal take44;
    const auto onsets44 = recordedKicks(take44, 30);
    const auto medianOffsetMs = [&](int rate) {
        const auto take = dsp::resampleBuffer(take44, 44100, rate);
        EngineRig rig(rate, 512);
        rig.lane = core::Lane::Kick;
        rig.engine->exchangeLaneInstrument(
            rig.lane, drums::makeInstrument({.drum = Drum::Kick, .bands = 5, .takes = 3, .bits = 24,
                                             .levelling = drums::Levelling::Attack},
                                            rate));
        const auto output = rig.render(take);
        EXPECT_EQ(rig.played.size(), onsets44.size()) << rate;
        std::vector<double> offsetsMs;
        for (const auto onset44 : onsets44) {
            const auto onset = onset44 * rate / 44100;
            const double recorded = attackIn(take, onset - rate / 500, rate / 25);
            const double replaced = attackIn(output, onset + rig.engine->latency() - rate / 50, rate / 20);
            offsetsMs.push_back(1000.0 * (replaced - static_cast<double>(rig.engine->latency()) - recorded) / rate);
        }
        std::ranges::nth_element(offsetsMs, offsetsMs.begin() + std::ssize(offsetsMs) / 2);
        return offsetsMs[offsetsMs.size() / 2];
    };
    const double at44 = medianOffsetMs(44100);
    for (const int rate : {48000, 88200, 96000})
        EXPECT_NEAR(medianOffsetMs(rate), at44, 0.1) << rate;
}

// A snare of another make correlates weakly with every take of the set's loudest band, best about a millisecond past
// its onset, where the two sounds happen to fit. Every take that round robin plays lands on the stroke, as the onsets
// place it: a match that falls back lays the sample's attack on the onset, and one too weak to be sure moves it no
// further.
TEST(Replacement, EveryRoundRobinTakeOfASetThatMatchesTheStrokesWeaklyLandsOnThem)
{
    const auto stroke = otherSnare(22050);
    Signal take(static_cast<std::size_t>(16 * 44100), 0.0f);
    std::vector<std::int64_t> onsets;
    for (int i = 0; i < 30; ++i) {
        onsets.push_back(std::llround((0.25 + 0.5 * i) * 44100) + (i * 37) % 23 * 17);
        mixInto(take, stroke, onsets.back(), 0.8f + 0.02f * static_cast<float>(i * 7 % 11));
    }
    const float gain = 0.9f / peak(take);
    std::ranges::transform(take, take.begin(), [gain](float x) { return gain * x; });

    const auto played = [&](float roundRobin) {
        EngineRig rig(44100, 512);
        rig.set("snare.rr", roundRobin);
        rig.engine->exchangeLaneInstrument(rig.lane, drums::makeInstrument({.drum = Drum::Snare, .bands = 5, .takes = 3,
                                                                            .bits = 24,
                                                                            .levelling = drums::Levelling::Attack}));
        auto output = rig.render(take);
        EXPECT_EQ(rig.played.size(), onsets.size());
        output.erase(output.begin(), output.begin() + rig.engine->latency());
        return output;
    };
    const auto output = played(1.0f);
    ASSERT_NE(output, played(0.0f)) << "round robin played the same takes";
    for (std::size_t i = 0; i < onsets.size(); ++i) {
        const double recorded = attackIn(take, onsets[i] - 44100 / 500, 44100 / 25);
        const double replaced = attackIn(output, onsets[i] - 44100 / 50, 44100 / 20);
        EXPECT_NEAR(1000.0 * (replaced - recorded) / 44100, 0.0, 0.1) << "stroke " << i;
    }
}

// At 22.05 kHz the analysis window outlasts the look-ahead. A hit that no sample matches is placed by its onset in
// the window, which the budget must not push a whole shortfall later.
TEST(Replacement, AHitPlacedByItsOnsetIsOnTimeWhereTheWindowOutlastsTheLookAhead)
{
    for (const int rate : {22050, 44100}) {
        EngineRig rig(rate, 256);
        rig.load(struckTone(150.0, 0.2, rate));
        const auto onsets = spreadOnsets(6, rate);
        rig.render(trackOf(shortStroke(Drum::Snare, rate), onsets, onsets.back() + rate / 2));

        ASSERT_EQ(rig.played.size(), onsets.size()) << rate;
        for (std::size_t i = 0; i < onsets.size(); ++i)
            EXPECT_NEAR(rig.played[i].frame, onsets[i] + rig.engine->latency(), rate / 1000) << rate << " hit " << i;
    }
}

TEST(Replacement, AnInvertedInputIsFollowed)
{
    const auto input = trackOf(snare, spreadOnsets(4, 44100), 66150, -0.8f);
    EngineRig rig;
    rig.load(snare);
    EXPECT_LT(errorDb(rig.render(input), rig.delayedByLatency(input)), -20.0);
    EXPECT_EQ(rig.engine->lane(rig.lane).chain.polarity.decision(), true);
}

/// How each stroke of `flipped` compares with the same stroke of `plain`: the level of their difference when it is
/// taken the way up `turned` asks, in dB under the plain stroke.
std::vector<double> strokeErrorsDb(const Signal& flipped, const Signal& plain, const std::vector<std::int64_t>& starts,
                                   const std::function<bool(std::int64_t)>& turned, std::int64_t length)
{
    std::vector<double> errors;
    for (const auto start : starts) {
        auto expected = Signal(plain.begin() + start, plain.begin() + start + length);
        EXPECT_GT(peak(expected), 0.05f) << "stroke at " << start;
        if (turned(start))
            std::ranges::transform(expected, expected.begin(), std::negate{});
        errors.push_back(errorDb(part(flipped, start, length), expected));
    }
    return errors;
}

// The phase switch turns the replacement over and moves nothing: set before the take or while it plays, on a take
// recorded either way up, every stroke plays at the time and level it plays at without it, only the other way up;
// and the lane goes on hearing the take the way up it was recorded.
TEST(Replacement, PhaseFlipTurnsEveryStrokeOverInPlace)
{
    const auto onsets = spreadOnsets(8, 44100);
    const auto input = trackOf(snare, onsets, onsets.back() + 44100);
    for (const bool live : {false, true})
        for (const float sign : {1.0f, -1.0f})
            for (const std::int64_t switchAt : {std::int64_t{0}, onsets[4] + 1500}) {
                SCOPED_TRACE(testing::Message() << (live ? "live" : "drum") << " mode, sign " << sign
                                                << ", switched at " << switchAt);
                Signal taken = input;
                std::ranges::transform(taken, taken.begin(), [sign](float x) { return 0.8f * sign * x; });
                std::int64_t latency = 0;
                const auto render = [&](std::int64_t flipFrom) {
                    EngineRig rig;
                    if (live)
                        rig.goLive();
                    rig.load(snare);
                    auto output = rig.render(taken, [&](std::int64_t frame) {
                        rig.set("snare.phase", frame >= flipFrom ? 1.0f : 0.0f);
                    });
                    EXPECT_EQ(rig.played.size(), onsets.size());
                    EXPECT_EQ(rig.engine->lane(rig.lane).chain.polarity.decision(), sign < 0.0f);
                    latency = rig.engine->latency();
                    return output;
                };
                const auto plain = render(std::numeric_limits<std::int64_t>::max());
                const auto flipped = render(switchAt);
                std::vector<std::int64_t> starts;
                for (const auto onset : onsets)
                    starts.push_back(onset + latency - 64);
                const auto errors = strokeErrorsDb(
                    flipped, plain, starts, [&](std::int64_t start) { return start >= switchAt; }, 44100 / 5);
                for (std::size_t i = 0; i < errors.size(); ++i)
                    EXPECT_LT(errors[i], -60.0) << "stroke " << i;
            }
}

// The synthesizer's strokes are upright against its starter sets. Unlike their samples, they must not decide the
// polarity by how level-alike they are (a warping similarity) nor by a match half a cycle of the body away.
TEST(Replacement, TheStarterSetsTakeTheirSynthesizersStrokesTheWayUpTheyWereRecorded)
{
    struct Case {
        Drum drum;
        int lane;
        float force;
        float levelDb;
    };
    for (const auto [drum, lane, force, levelDb] :
         {Case{Drum::Snare, core::Lane::Snare, 0.9f, -18.0f}, Case{Drum::Snare, core::Lane::Snare, 0.9f, -30.0f},
          Case{Drum::Kick, core::Lane::Kick, 0.5f, -6.0f}, Case{Drum::Kick, core::Lane::Kick, 0.7f, -18.0f}}) {
        const auto starterSet = drums::makeSet({.drum = drum,
                                                .bands = 5,
                                                .takes = 3,
                                                .bits = 24,
                                                .name = "Starter",
                                                .levelling = drums::Levelling::Attack});
        const auto stroke = drums::render({.drum = drum, .force = force, .seed = 1}, 44100);
        for (const float sign : {1.0f, -1.0f}) {
            SCOPED_TRACE(testing::Message() << static_cast<int>(drum) << " at " << levelDb << " dB, sign " << sign);
            EngineRig rig;
            rig.lane = lane;
            rig.engine->exchangeLaneInstrument(rig.lane, drums::makeInstrument(starterSet, 44100));
            const float gain = sign * std::pow(10.0f, levelDb / 20.0f) / peak(stroke);
            rig.render(trackOf(stroke, {11025, 33075, 55125}, 88200, gain));

            ASSERT_EQ(rig.played.size(), 3u);
            EXPECT_EQ(rig.engine->lane(rig.lane).chain.polarity.decision(), sign < 0.0f);
        }
    }
}

const fmt::SetDraft& starterSnares()
{
    static const auto set = drums::makeSet({.drum = Drum::Snare,
                                            .bands = 5,
                                            .takes = 3,
                                            .bits = 24,
                                            .name = "Starter",
                                            .levelling = drums::Levelling::Attack});
    return set;
}

/// The synthesizer's snare with a body that rings at 190 Hz out of step with the starter set's, from 2 ms on: over
/// the whole hit the body fits the set about as well, or better, half a cycle away the other way up.
Signal ringingSnare()
{
    constexpr int rate = 44100;
    constexpr int bodyStart = 88;
    constexpr int fadeIn = 44;
    auto stroke = drums::render({.drum = Drum::Snare, .force = 0.8f, .seed = 2}, rate);
    const float body = 0.7f * peak(stroke);
    for (std::size_t i = bodyStart; i < stroke.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        const double fade =
            std::min(1.0, 0.5 - 0.5 * std::cos(std::numbers::pi * static_cast<double>(i - bodyStart) / fadeIn));
        stroke[i] += static_cast<float>(body * fade * std::exp(-t / 0.06) *
                                        std::sin(2.0 * std::numbers::pi * 190.0 * t + 1.35 * std::numbers::pi));
    }
    return stroke;
}

std::optional<bool> polarityAfter(const Signal& input, bool live)
{
    EngineRig rig;
    rig.lane = core::Lane::Snare;
    if (live)
        rig.goLive();
    rig.engine->exchangeLaneInstrument(rig.lane, drums::makeInstrument(starterSnares(), 44100));
    rig.render(input);
    return rig.engine->lane(rig.lane).chain.polarity.decision();
}

TEST(Replacement, AQuietSnareThatRingsIsTakenTheWayUpItsAttackIs)
{
    const auto stroke = ringingSnare();
    for (const bool live : {true, false})
        for (const float sign : {1.0f, -1.0f}) {
            SCOPED_TRACE(testing::Message() << (live ? "live" : "drum") << " mode, sign " << sign);
            const float gain = sign * std::pow(10.0f, -25.0f / 20.0f) / peak(stroke);
            EXPECT_EQ(polarityAfter(trackOf(stroke, {22050, 44100, 66150}, 88200, gain), live), sign < 0.0f);
        }
}

/// Hi-hat bleed before the first snare matches the set neither way up, so it must not decide for the snare.
TEST(Replacement, BleedBeforeTheFirstHitLeavesThePolarityToTheHit)
{
    const auto hat = drums::render({.drum = Drum::HiHat, .force = 0.5f, .seed = 3}, 44100);
    const float snareGain = -std::pow(10.0f, -25.0f / 20.0f) / peak(snare);
    const float hatGain = std::pow(10.0f, -45.0f / 20.0f) / peak(hat);
    Signal bleed(44100);
    for (const std::int64_t at : {5000, 11025, 16000, 27000})
        mixInto(bleed, hat, at, hatGain);
    EXPECT_EQ(polarityAfter(bleed, true), std::nullopt);

    auto take = bleed;
    take.resize(88200);
    for (const std::int64_t at : {33075, 55125, 77175})
        mixInto(take, snare, at, snareGain);
    EXPECT_EQ(polarityAfter(take, true), true);
}

/// A kick's attack that the snare lane takes for its first hit matches the set the other way up, but less well than the
/// lane's own strokes do: the strokes that follow decide, whichever way up the take is.
TEST(Replacement, AnotherDrumsAttackTakenForTheFirstHitLeavesThePolarityToTheStrokes)
{
    const auto kick = drums::render({.drum = Drum::Kick, .force = 0.9f, .seed = 5}, 44100);
    for (const float sign : {1.0f, -1.0f}) {
        SCOPED_TRACE(sign);
        Signal take(88200);
        mixInto(take, kick, 11025, -sign * std::pow(10.0f, -22.0f / 20.0f) / peak(kick));
        for (const std::int64_t at : {33075, 55125, 77175})
            mixInto(take, snare, at, sign * std::pow(10.0f, -25.0f / 20.0f) / peak(snare));
        EXPECT_EQ(polarityAfter(take, true), sign < 0.0f);
    }
}

/// An export between that first hit and the strokes puts the unsure decision back as it was, still to be checked.
TEST(Replacement, AnExportAfterAnUnsureDecisionLeavesItToTheStrokesThatFollow)
{
    const auto kick = drums::render({.drum = Drum::Kick, .force = 0.9f, .seed = 5}, 44100);
    constexpr std::int64_t exportAt = 22050;
    for (const float sign : {1.0f, -1.0f}) {
        SCOPED_TRACE(sign);
        Signal take(88200);
        mixInto(take, kick, 11025, -sign * std::pow(10.0f, -22.0f / 20.0f) / peak(kick));
        for (const std::int64_t at : {33075, 55125, 77175})
            mixInto(take, snare, at, sign * std::pow(10.0f, -25.0f / 20.0f) / peak(snare));

        EngineRig rig;
        rig.goLive();
        rig.engine->exchangeLaneInstrument(rig.lane, drums::makeInstrument(starterSnares(), 44100));
        const auto& polarity = rig.engine->lane(rig.lane).chain.polarity;
        rig.render(std::span(take).first(exportAt));
        const auto unsure = polarity.decision();
        ASSERT_EQ(unsure, sign > 0.0f);

        const auto position = rig.transport.position;
        rig.engine->beginExport();
        rig.transport.position = 0;
        rig.render(Signal(44100));
        rig.engine->endExport();
        EXPECT_EQ(polarity.decision(), unsure);

        rig.transport.position = position;
        rig.render(std::span(take).subspan(exportAt));
        EXPECT_EQ(polarity.decision(), sign < 0.0f);
    }
}

/// A kick lane whose input begins within a stroke, as Kit mode's stems do while they start: cut half a cycle or so into
/// its body, the stroke fits the set surely the other way up. The whole strokes that follow put the polarity right.
TEST(Replacement, AStrokeCutShortAtTheStartLeavesThePolarityToTheWholeStrokes)
{
    const auto starterKicks = drums::makeSet({.drum = Drum::Kick,
                                              .bands = 5,
                                              .takes = 3,
                                              .bits = 24,
                                              .name = "Starter",
                                              .levelling = drums::Levelling::Attack});
    const auto stroke = drums::render({.drum = Drum::Kick, .force = 0.7f, .seed = 1}, 44100);
    for (const bool live : {true, false})
        for (const int cut : {120, 200, 700})
            for (const float sign : {1.0f, -1.0f}) {
                SCOPED_TRACE(testing::Message()
                             << (live ? "live" : "drum") << " mode, cut " << cut << ", sign " << sign);
                const float gain = sign * std::pow(10.0f, -18.0f / 20.0f) / peak(stroke);
                auto take = trackOf(stroke, {33075, 55125, 77175, 99225}, 110250, gain);
                mixInto(take, Signal(stroke.begin() + cut, stroke.end()), 11025, gain);

                EngineRig rig;
                rig.lane = core::Lane::Kick;
                if (live)
                    rig.goLive();
                rig.engine->exchangeLaneInstrument(rig.lane, drums::makeInstrument(starterKicks, 44100));
                rig.render(take);
                EXPECT_EQ(rig.played.size(), 5u);
                EXPECT_EQ(rig.engine->lane(rig.lane).chain.polarity.decision(), sign < 0.0f);
            }
}

// A play that starts inside a kick's ring hears the ring at whatever phase it has reached, and in small blocks the lane
// may place an onset a few milliseconds into it. Cut there, the ring fits the set surely the other way up; were it to
// decide, every kick after it would play half a cycle out of time.
TEST(Replacement, APlayStartedInsideAKicksRingLeavesThePolarityAsTheTakesStrokesDecideIt)
{
    constexpr int rate = 48000;
    const auto starterKicks = drums::makeSet({.drum = Drum::Kick,
                                              .bands = 5,
                                              .takes = 3,
                                              .bits = 24,
                                              .name = "Starter",
                                              .levelling = drums::Levelling::Attack});
    const auto notes = drums::rockBeat(8, 100);
    const auto track = drums::renderTrack(notes, rate, 12.0);
    Signal kickMic(track.stem(Drum::Kick).begin(), track.stem(Drum::Kick).end());
    mixInto(kickMic, Signal(track.stem(Drum::Snare).begin(), track.stem(Drum::Snare).end()), 24, 0.08f);
    const float gain = 0.7f / peak(kickMic);
    std::ranges::transform(kickMic, kickMic.begin(), [gain](float x) { return gain * x; });
    const auto playedFrom = [&](std::int64_t from) {
        EngineRig rig(rate, 64);
        rig.lane = core::Lane::Kick;
        rig.engine->exchangeLaneInstrument(rig.lane, drums::makeInstrument(starterKicks, rate));
        rig.transport.position = from;
        rig.render(std::span(kickMic).subspan(static_cast<std::size_t>(from)));
        std::vector<std::int64_t> frames;
        for (const auto& hit : rig.played)
            frames.push_back(from + hit.frame);
        return std::pair(frames, rig.engine->lane(rig.lane).chain.polarity.decision());
    };
    const auto [fresh, freshPolarity] = playedFrom(0);
    // 100 ms after the kick at 7.45 s.
    const std::int64_t start = std::llround(7.55 * rate);
    const auto [started, polarity] = playedFrom(start);
    EXPECT_EQ(polarity, freshPolarity);
    // The first kick after the start decides; every one after it plays where a play from the top puts it.
    std::vector<std::int64_t> later;
    std::ranges::copy_if(fresh, std::back_inserter(later), [&](std::int64_t frame) { return frame > start + rate / 10; });
    ASSERT_GE(later.size(), 4u);
    for (const auto frame : std::span(later).subspan(1)) {
        const auto near = [&](std::int64_t at) { return std::abs(at - frame) <= 1; };
        EXPECT_TRUE(std::ranges::any_of(started, near)) << "the kick played at " << frame << " from the top";
    }
}

TEST(Replacement, RendersRepeatBitForBitAndAnExportLeavesNoTrace)
{
    const auto input = drums::renderTrack(drums::snarePart(1, 140.0), 44100, 2.5).mix;
    const auto makeRig = [] {
        auto rig = std::make_unique<EngineRig>();
        rig->engine->exchangeLaneInstrument(rig->lane, drums::makeInstrument({.takes = 4, .withRoom = true}));
        rig->set("snare.synth.on", 1.0f);
        rig->set("snare.synth.humanize", 80.0f);
        rig->set("snare.speed", 3.0f);
        return rig;
    };
    const auto restart = [&](EngineRig& rig) {
        rig.engine->resetTransport();
        rig.transport.position = 0;
        return rig.render(input);
    };
    const auto exported = [&](EngineRig& rig) {
        rig.engine->beginExport();
        auto output = restart(rig);
        rig.engine->endExport();
        return output;
    };

    const auto first = makeRig(), second = makeRig();
    const auto live = restart(*first);
    EXPECT_GT(peak(live), 0.1f);
    EXPECT_EQ(restart(*second), live);

    second->set("snare.speed", 0.0f);
    second->set("snare.synth.on", 0.0f);
    second->compiler->compileAndPublish();
    const auto bounce = exported(*second);
    restart(*second);
    EXPECT_EQ(exported(*second), bounce);
}

// Some hosts start to play with the timeline held still, to fill the plug-in's latency, in blocks of any length.
TEST(Replacement, PlaysTheSameHoweverLongTheHostHeldItsTimelineStillBeforeIt)
{
    constexpr int rate = 48000, blockSize = 1024;
    const auto input = trackOf(shortStroke(Drum::Snare, rate), spreadOnsets(5, rate), 2 * rate);
    const auto playAfter = [&](const std::vector<int>& heldBlocks) {
        EngineRig rig(rate, blockSize);
        rig.engine->exchangeLaneInstrument(rig.lane, rig.instrumentOf({shortStroke(Drum::Snare, rate, 0.2, 2)}));
        for (const int frames : heldBlocks) {
            rig.transport.position = 0;
            rig.renderBlock(Signal(static_cast<std::size_t>(frames)));
        }
        rig.transport.position = 0;
        return rig.render(input);
    };
    const auto straight = playAfter({});
    ASSERT_GT(peak(straight), 0.1f);
    for (const auto& held : std::vector<std::vector<int>>{{1024, 1024, 1024, 768, 256}, {1008, 1024, 1024, 1024}, {16}})
        EXPECT_EQ(playAfter(held), straight) << "held first for " << held.front();
}

TEST(Replacement, BlendZeroAndAnEmptyLaneGiveTheDelayedInput)
{
    EngineRig empty, blended;
    blended.load(shortStroke(Drum::Kick));
    blended.set("snare.blend", 0.0f);
    EXPECT_EQ(empty.render(oneHit), delayed(oneHit, 3528));
    EXPECT_EQ(blended.render(oneHit), delayed(oneHit, 3528));
    EXPECT_EQ(blended.played.size(), 1u);
}

// A blend moved while the original sounds glides over 5 ms instead of stepping in one sample, and then rests at the
// delayed original exactly.
TEST(Replacement, AMovedBlendGlidesToTheOriginal)
{
    EngineRig rig;
    rig.load(shortStroke(Drum::Kick));
    const auto input = sine(60000, 100.0, 44100, 0.3f);
    constexpr std::int64_t moved = 30 * 1024;
    const auto output = rig.render(input, [&](std::int64_t frame) {
        if (frame == moved)
            rig.set("snare.blend", 0.0f);
    });
    const auto original = delayed(input, 3528);
    const auto at = static_cast<std::size_t>(moved);
    ASSERT_GT(std::abs(original[at]), 0.1f);
    float largestStep = 0.0f;
    for (std::size_t i = at - 64; i < at + 512; ++i)
        largestStep = std::max(largestStep, std::abs(output[i + 1] - output[i]));
    EXPECT_LT(largestStep, 0.01f);
    const std::size_t settled = at + 221;
    EXPECT_TRUE(std::equal(output.begin() + settled, output.end(), original.begin() + settled));
}

TEST(Replacement, TrackingSetsHowFarTheLevelFollowsTheHit)
{
    for (const float tracking : {1.0f, 0.5f, 0.0f}) {
        for (const float level : {0.3f, 0.9f}) {
            EngineRig rig;
            rig.load(snare);
            rig.set("snare.tracking", 100.0f * tracking);
            const float expected = (1.0f - tracking) * 0.5f + tracking * level;
            EXPECT_NEAR(peak(rig.render(trackOf(snare, {8000}, 22050, level / peak(snare)))), expected, 0.02f);
            ASSERT_EQ(rig.played.size(), 1u);
            EXPECT_NEAR(rig.played[0].velocity, expected, 0.02f);
        }
    }
}

TEST(Replacement, AnOctaveUpKeepsTheLengthUnlessPitchIsLocked)
{
    for (const auto& [locked, seconds] : {std::pair(0.0f, 1.0), std::pair(1.0f, 0.5)}) {
        EngineRig rig;
        rig.load(struckTone(220.0, 1.0));
        rig.set("snare.pitch", 12.0f);
        rig.set("snare.pitchlock", locked);
        const auto output = rig.render(oneHit);
        const auto body = part(output, oneHitSounds + 6000, 11025);
        EXPECT_GT(amplitudeAt(body, 440.0, 44100), 10.0 * amplitudeAt(body, 220.0, 44100));
        EXPECT_NEAR((lastSound(output, 0.05f) - oneHitSounds) / 44100.0, seconds, 0.05);
    }
}

TEST(Replacement, TheSynthSoundsOnceForAHitAtItsOffset)
{
    for (const float offsetMs : {0.0f, 20.0f, -20.0f}) {
        EngineRig rig;
        rig.load(snare);
        for (const auto& [id, value] : {std::pair("on", 1.0f),
                                        {"solo", 1.0f},
                                        {"offset", offsetMs},
                                        {"noise", 0.0f},
                                        {"drop", 0.0f},
                                        {"freq", 300.0f},
                                        {"wave", 4.0f}})
            rig.set(std::string("snare.synth.") + id, value);
        const auto output = rig.render(oneHit);

        const auto start = oneHitSounds + std::lround(44.1 * offsetMs);
        EXPECT_NEAR(firstSound(output, 0.001f), start, 20) << offsetMs;
        EXPECT_GT(amplitudeAt(part(output, start, 4410), 300.0, 44100), 0.05);
        EXPECT_LT(peak(part(output, start + 900, 900)), peak(part(output, start, 900))) << "played twice";
    }
}

TEST(Replacement, StealthLeavesTheOriginalBetweenHitsAndTheReplacementOnTime)
{
    EngineRig rig;
    rig.load(snare);
    rig.set("snare.stealth", 1.0f);
    auto input = oneHit;
    mixInto(input, sine(input.size(), 5000.0, 44100, 0.01f), 0);
    const auto output = rig.render(input);

    EXPECT_LT(errorDb(part(output, oneHitSounds, 2000), part(snare, 0, 2000)), -20.0);
    EXPECT_LT(errorDb(part(output, 44100, 4410), part(rig.delayedByLatency(input), 44100, 4410)), -100.0);
    EXPECT_LT(peak(part(output, oneHitSounds - 100, 80)), 0.002f) << "the original has not faded";
}

TEST(Replacement, AMidiNotePutsTheSamplesTransientOnItsTime)
{
    Signal lateSnare(300);
    lateSnare.insert(lateSnare.end(), snare.begin(), snare.end());
    EngineRig rig;
    rig.load(lateSnare);
    rig.set("input.midiTrigger", 1.0f);
    const auto output = rig.render(oneHit, [&](std::int64_t frame) {
        if (frame == 25600) {
            rig.engine->addMidiTrigger({.lane = core::Lane::Snare, .offset = 100, .velocity = 0.5f});
            rig.engine->addMidiTrigger({.lane = core::Lane::Snare, .offset = 256, .velocity = 1.0f});
        }
    });

    EXPECT_EQ(rig.played.size(), 1u) << "neither the audio nor a note beyond the block plays";
    EXPECT_NEAR(firstSound(output), 25700 + 3528, 8);
    EXPECT_NEAR(peak(output), 0.5f, 0.01f);
}

TEST(Replacement, LiveModePlaysWithinTwoMillisecondsAndLearnsItsTiming)
{
    for (const int rate : {44100, 96000}) {
        EngineRig rig(rate, 64);
        const auto sample = shortStroke(Drum::Snare, rate);
        rig.goLive();
        rig.load(sample);
        const auto onsets = spreadOnsets(10, rate);
        const auto input = trackOf(sample, onsets, onsets.back() + rate / 3);
        const auto output = rig.render(input);

        EXPECT_EQ(rig.engine->latency(), rate * 88 / 44100);
        ASSERT_EQ(rig.played.size(), onsets.size());
        for (std::size_t i = 0; i < onsets.size(); ++i)
            EXPECT_NEAR(rig.played[i].frame, onsets[i] + rig.engine->latency(), rate / 1000);
        const auto body = [&](std::span<const float> signal) {
            return part(signal, onsets.back() + rate / 50, rate / 10);
        };
        EXPECT_LT(errorDb(body(output), body(rig.delayedByLatency(input))), -15.0) << rate;

        rig.engine->updateHitTimeline(0.0);
        EXPECT_EQ(rig.engine->hitTimeline().events().size(), onsets.size());
        EXPECT_TRUE(rig.engine->captureFeed().jobs.empty());
    }
}

TEST(Replacement, LiveModePlaysAFlamsMainStrokeAtItsLevel)
{
    // Each backbeat follows a grace note 12 dB softer by 10 to 20 ms, inside the lane's retrigger time.
    constexpr float laneRetriggerMs = 42.0f;
    const int rate = 48000;
    EngineRig rig(rate, 256);
    const auto sample = shortStroke(Drum::Snare, rate);
    rig.set("snare.det.retrigger", laneRetriggerMs);
    rig.goLive();
    rig.load(sample);
    const auto onsets = spreadOnsets(6, rate, 0.6);
    Signal input(static_cast<std::size_t>(onsets.back() + rate / 2));
    for (std::size_t i = 0; i < onsets.size(); ++i) {
        mixInto(input, sample, onsets[i] - rate * static_cast<std::int64_t>(10 + 5 * (i % 3)) / 1000, 0.25f);
        mixInto(input, sample, onsets[i]);
    }
    const auto output = rig.render(input);
    const auto delayed = rig.delayedByLatency(input);

    for (const auto onset : onsets) {
        const auto main = std::ranges::find_if(rig.played, [&](const auto& hit) {
            return std::abs(hit.frame - (onset + rig.engine->latency())) <= rate / 1000;
        });
        EXPECT_NE(main, rig.played.end()) << onset;
        const auto flam = [&](std::span<const float> signal) { return part(signal, onset - rate / 40, rate / 10); };
        EXPECT_GT(peak(flam(output)), 0.8f * peak(flam(delayed))) << onset;
    }
}

/// How many frames later than `reference` the best match of it lies in `signal`, which starts `reach` frames earlier
/// than the reference and reaches as far after it.
int lagOf(std::span<const float> signal, std::span<const float> reference, int reach)
{
    int best = 0;
    double bestScore = -1.0;
    for (int lag = -reach; lag <= reach; ++lag) {
        const auto shifted = signal.subspan(static_cast<std::size_t>(lag + reach), reference.size());
        double product = 0.0;
        for (std::size_t i = 0; i < reference.size(); ++i)
            product += static_cast<double>(shifted[i]) * reference[i];
        if (const double score = product / std::max(rms(shifted), 1e-12); score > bestScore) {
            bestScore = score;
            best = lag;
        }
    }
    return best;
}

TEST(Replacement, LiveModePlacesASoftKickAfterARestWhereItBegins)
{
    // A stroke 18 dB under the loud ones passes the kick lane's floor only with a later cycle of its tone, some 5 ms
    // after it began, and is played from there on: its sample lines up with the take's stroke, to within the timing
    // that the lane learnt from the loud ones.
    constexpr int rate = 44100;
    const auto stroke = [](float force) {
        auto sample = drums::render({.drum = Drum::Kick, .force = force, .seed = 1}, rate);
        sample.resize(rate / 4);
        return sample;
    };
    const auto soft = stroke(0.4f);
    const auto loud = stroke(1.0f);
    std::vector<std::int64_t> softOnsets;
    Signal input(static_cast<std::size_t>(9 * rate));
    for (int i = 0; i < 4; ++i)
        mixInto(input, loud, rate / 4 + i * rate * 45 / 100);
    for (const std::int64_t at : {std::int64_t{4 * rate}, std::int64_t{7 * rate}}) {
        mixInto(input, soft, at);
        mixInto(input, loud, at + rate / 2);
        softOnsets.push_back(at);
    }

    EngineRig rig(rate, 128);
    rig.lane = core::Lane::Kick;
    rig.goLive();
    auto kicks = rig.instrumentOf({soft, loud});
    kicks->drumType = lib::DrumType::Kick;
    rig.engine->exchangeLaneInstrument(rig.lane, std::move(kicks));
    const auto output = rig.render(input);
    ASSERT_EQ(rig.played.size(), 8u);
    constexpr int reach = rate / 100;
    for (const auto onset : softOnsets) {
        // The body after the first 10 ms, which every start of the sample within them plays.
        const auto body = part(input, onset + rate / 100, rate / 25);
        const auto around = part(output, onset + rig.engine->latency() + rate / 100 - reach, rate / 25 + 2 * reach);
        EXPECT_NEAR(lagOf(around, body, reach), 0, rate / 1000) << "stroke at " << onset;
    }
}

TEST(Replacement, LiveModeSoundsTheSameHoweverLongTheHostsBlocksAre)
{
    // The tracker reports these hits softer than they settle, and re-levels their voices once it has heard more.
    for (const int rate : {44100, 96000}) {
        auto kick = shortStroke(Drum::Kick, rate, 0.3);
        for (std::size_t i = 0; i < kick.size(); ++i) {
            const double seconds = static_cast<double>(i) / rate;
            kick[i] = 0.3f * kick[i] + static_cast<float>(0.8 * std::sin(2.0 * std::numbers::pi * 55.0 * seconds) *
                                                           std::exp(-seconds / 0.06));
        }
        const auto onsets = spreadOnsets(12, rate, 0.4);
        Signal input(static_cast<std::size_t>(onsets.back() + rate / 2));
        for (std::size_t i = 0; i < onsets.size(); ++i)
            mixInto(input, kick, onsets[i], 0.25f + 0.06f * static_cast<float>(i % 7));

        std::vector<Signal> outputs;
        for (const int blockSize : {32, 2048}) {
            EngineRig rig(rate, blockSize);
            rig.goLive();
            rig.load(kick);
            outputs.push_back(rig.render(input));
            ASSERT_EQ(rig.played.size(), onsets.size()) << rate << " " << blockSize;
        }
        EXPECT_LT(errorDb(outputs[1], outputs[0]), -100.0) << rate;
    }
}

/// Holds a real-time render back until the streamer has written what the one voice that streams will read by the
/// end of the next block, so that a busy machine cannot starve it. A streamer that has run whole passes without
/// writing a frame has nothing more to give, and the render goes on without waiting for it again.
class StreamedAhead {
public:
    StreamedAhead(const engine::SampleStreamer& sampleStreamer, const stream::SampleSource::HeadInfo& sample)
        : streamer(sampleStreamer), headFrames(static_cast<std::int64_t>(sample.headFramesOut)),
          tailFrames(static_cast<std::int64_t>(sample.framesOut - sample.headFramesOut))
    {}

    /// `played` is where the voice started, or empty before it has; `blockEnd` is the frame after the next block.
    void waitBefore(std::int64_t blockEnd, std::optional<std::int64_t> played)
    {
        if (!played || dry)
            return;
        const auto needed =
            std::clamp(blockEnd - *played - headFrames + interpolationReach, std::int64_t{0}, tailFrames);
        auto written = streamer.counters().framesWritten.load();
        for (auto since = streamer.epoch(); std::cmp_less(written, needed) && streamer.epoch() < since + idlePasses;) {
            std::this_thread::yield();
            if (const auto now = streamer.counters().framesWritten.load(); now != written) {
                written = now;
                since = streamer.epoch();
            }
        }
        dry = std::cmp_less(written, needed);
    }

private:
    /// Frames past its position that a voice may read to interpolate.
    static constexpr std::int64_t interpolationReach = 64;
    /// The pass that was under way when the count last rose may have ended just after; two more are whole.
    static constexpr std::uint64_t idlePasses = 3;

    const engine::SampleStreamer& streamer;
    const std::int64_t headFrames;
    const std::int64_t tailFrames;
    bool dry = false;
};

TEST(Replacement, ALongSampleAtAnotherRatePlaysToItsLastFrame)
{
    for (const bool offline : {true, false}) {
        EngineRig rig(44100, 1024, offline);
        const engine::InstrumentPtr instrument =
            drums::makeInstrument(drums::makeSetOf({struckTone(220.0, 10.0, 48000)}, 48000));
        rig.engine->exchangeLaneInstrument(rig.lane, instrument);
        StreamedAhead streamed(rig.engine->sampleStreamer(), instrument->heads.headInfo.front());
        const auto output = rig.render(trackOf(snare, {8000}, 11 * 44100), [&](std::int64_t frame) {
            if (!offline)
                streamed.waitBefore(frame + rig.blockSize,
                                    rig.played.empty() ? std::nullopt : std::optional(rig.played.front().frame));
        });

        const auto start = firstSound(output, 1e-4f);
        EXPECT_NEAR(lastSound(output, 1e-4f) - start, 441000, 4) << offline;
        EXPECT_NEAR(rms(part(output, start + 440000, 802)), rms(part(output, start + 1000, 802)), 0.005);
        EXPECT_EQ(rig.engine->lane(rig.lane).chain.voices.log().underruns, 0u);
    }
}

TEST(Replacement, InputThatIsNotFiniteDoesNotPoisonLaterBlocks)
{
    const auto renderWith = [](float spoiler) {
        EngineRig rig;
        rig.load(snare);
        for (const char* id : {"gate.on", "eq.on", "preeq.on", "shaper.on", "preshaper.on"})
            rig.set(std::string("snare.") + id, 1.0f);
        rig.set("snare.blend", 50.0f);
        rig.set("snare.eq.low", 6.0f);
        auto input = oneHit;
        input[1000] = spoiler;
        return rig.render(input);
    };
    const auto clean = renderWith(0.0f);
    EXPECT_GT(peak(clean), 0.1f);
    EXPECT_EQ(renderWith(NAN), clean);
    EXPECT_EQ(renderWith(-INFINITY), clean);
}

TEST(Replacement, AJumpCutsWhatSoundsAndALoopDoesNot)
{
    for (const bool loops : {true, false}) {
        EngineRig rig;
        rig.load(struckTone(220.0, 1.0));
        rig.transport = {.playing = true, .positionValid = true, .loopActive = loops, .loopEnd = 20000};
        const auto output = rig.render(part(oneHit, 0, 30000), [&](std::int64_t frame) {
            if (!loops && frame == 20224)
                rig.transport.position = 100000;
        });
        EXPECT_EQ(peak(part(output, 22000, 8000)) > 0.1f, loops);
    }
}

// A take's level chooses the layers it plays, on the scale that the lane's Dynamics Input range sets. With that range
// brought down as far as the take was, the take plays as it does at full scale: the same layers, each placed and
// turned as there, and as much quieter as the take is. Nothing between the stroke and its placed sample may read an
// absolute level.
TEST(Replacement, ATakeRecordedQuieterPlaysAsAtFullScaleOnceTheInputRangeFollowsIt)
{
    constexpr int rate = 48000;
    for (const Drum drum : {Drum::Kick, Drum::Snare}) {
        const auto track = drums::renderTrack(drums::crescendo({.drum = drum, .force = 1.0f}, 16, 0.37, 0.3f), rate);
        const float fullScale = 0.9f / peak(track.mix);
        const auto play = [&](float inputHigh) {
            const float gain = fullScale * inputHigh / 127.0f;
            Signal take(track.mix.size());
            std::ranges::transform(track.mix, take.begin(), [gain](float x) { return gain * x; });
            EngineRig rig(rate, 256);
            rig.lane = drum == Drum::Kick ? core::Lane::Kick : core::Lane::Snare;
            rig.engine->exchangeLaneInstrument(rig.lane, drums::makeInstrument({.drum = drum,
                                                                                .bands = 5,
                                                                                .takes = 3,
                                                                                .bits = 24,
                                                                                .levelling = drums::Levelling::Attack},
                                                                               rate));
            rig.set(drum == Drum::Kick ? "kick.dyn.inputhi" : "snare.dyn.inputhi", inputHigh);
            auto output = rig.render(take);
            std::ranges::transform(output, output.begin(), [gain](float x) { return x / gain; });
            std::vector<std::int64_t> frames;
            for (const auto& hit : rig.played)
                frames.push_back(hit.frame);
            return std::pair{output, frames};
        };
        const auto [atFullScale, hitsAtFullScale] = play(127.0f);
        ASSERT_EQ(hitsAtFullScale.size(), 16u) << static_cast<int>(drum);
        for (const float inputHigh : {64.0f, 32.0f, 16.0f, 8.0f}) {
            const auto [output, hits] = play(inputHigh);
            EXPECT_EQ(hits, hitsAtFullScale) << static_cast<int>(drum) << " at " << inputHigh;
            EXPECT_LT(errorDb(output, atFullScale), -60.0) << static_cast<int>(drum) << " at " << inputHigh;
        }
    }
}

} // namespace
} // namespace bt6::test

