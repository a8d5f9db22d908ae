#include "dsp/detect/OnsetSearch.h"
#include "dsp/detect/RingedOnset.h"

#include "drums/Stroke.h"
#include "dsp/detect/SlidingMedian.h"
#include "dsp/math/Levels.h"
#include "dsp/resample/Resampler.h"
#include "import/AudioFileReader.h"
#include "support/Results.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>
#include <string>
#include <vector>

namespace bt6::dsp {
namespace {

struct Plateau {
    int start, length;
    float level;
};

std::vector<float> windowWith(std::initializer_list<Plateau> plateaus)
{
    std::vector<float> window(2304);
    for (const auto& [start, length, level] : plateaus)
        std::fill_n(window.begin() + start, length, level);
    return window;
}

TEST(OnsetSearch, WalksBackToTheFootOfTheRise)
{
    const auto window = windowWith({{997, 1, 0.01f}, {998, 1, -0.05f}, {999, 1, 0.1f}, {1000, 50, 1.0f}});
    EXPECT_EQ(findOnsetPeak(window, 0, true, 44100.0f), 998);
    EXPECT_EQ(findOnsetPeak(window, 999, false, 44100.0f), 999);
    EXPECT_EQ(detect::findOnsetStart(window), 998);
    EXPECT_EQ(detect::findOnsetStart(windowWith({})), -1);
}

TEST(OnsetSearch, PassesOverCrossingsThatAreNoAttack)
{
    const auto blipThenHit = windowWith({{500, 10, 0.3f}, {1200, 50, 1.0f}});
    EXPECT_EQ(findOnsetPeak(blipThenHit, 0, true, 44100.0f), 1200);
    EXPECT_EQ(findOnsetPeak(blipThenHit, 0, true, 88200.0f), 500) << "the doubled window reaches the hit";
    EXPECT_EQ(findOnsetPeak(blipThenHit, 0, false, 88200.0f), 1200);

    const auto tailThenHit = windowWith({{300, 50, 0.7f}, {450, 20, 0.6f}, {1500, 50, 1.0f}});
    EXPECT_EQ(findOnsetPeak(tailThenHit, 0, false, 44100.0f), 1500);

    const auto softEdge = windowWith({{950, 50, 0.2f}, {1000, 20, 0.3f}, {1200, 50, 1.0f}});
    EXPECT_EQ(findOnsetPeak(softEdge, 0, false, 44100.0f), 999);
    EXPECT_EQ(findOnsetPeak(softEdge, 0, true, 44100.0f), 1200);
}

/// A soft stroke from `onset` on: the stick's click, if any, then a head that takes 20 ms to swell to its loudest cycle.
std::vector<float> lateBloomingStroke(int onset, double clickLevel)
{
    constexpr double rate = 44100.0, clickHz = 1500.0, clickSeconds = 0.002;
    constexpr double headHz = 190.0, swellSeconds = 0.02, ringSeconds = 0.05, softness = 0.1;
    std::vector<float> window(2304);
    for (int i = onset; i < std::ssize(window); ++i) {
        const double t = (i - onset) / rate;
        const double click = clickLevel * std::exp(-t / clickSeconds) * std::sin(2.0 * std::numbers::pi * clickHz * t);
        const double swell = std::min(t / swellSeconds, 1.0) * std::exp(-std::max(0.0, t - swellSeconds) / ringSeconds);
        window[i] = static_cast<float>(softness * (click + swell * std::sin(2.0 * std::numbers::pi * headHz * t)));
    }
    return window;
}

/// A stroke of the drum synthesizer, whose attack is its first frame.
std::vector<float> strokeAt(const drums::Stroke& stroke, int onset)
{
    const auto sound = drums::render(stroke, 44100.0);
    std::vector<float> window(2304);
    std::copy_n(sound.begin(), std::ssize(window) - onset, window.begin() + onset);
    return window;
}

TEST(OnsetSearch, BleedThatHoldsItsLevelIsNoPartOfTheStrokeAfterIt)
{
    constexpr int onset = 1300;
    auto window = strokeAt({.drum = drums::Drum::Snare, .force = 1.0f}, onset);
    const auto bleed = strokeAt({.drum = drums::Drum::Snare, .force = 0.6f, .seed = 9}, onset - 880);
    const float bleedGain = 0.3f * peakAbs(window) / peakAbs(bleed);
    for (std::size_t i = 0; i < window.size(); ++i)
        window[i] += bleedGain * bleed[i];

    for (const bool scaled : {false, true})
        EXPECT_NEAR(findOnsetPeak(window, 0, scaled, 44100.0f), onset, 4) << scaled;
}

TEST(OnsetSearch, AStrokeWhoseLoudestCycleComesLateKeepsTheAttackOfItsFirstTransient)
{
    constexpr int onset = 600;
    const auto late = lateBloomingStroke(onset, 0.3);
    ASSERT_GT(peakIndex(late) - onset, 0.017 * 44100) << "the stroke peaks late";
    ASSERT_LT(peakAbsIn(late, onset, onset + 400), 0.5f * peakAbs(late)) << "and not within 9 ms";
    ASSERT_NEAR(detect::findOnsetStart(late), onset, 1) << "its attack is the stick's";

    // Alone in a window, each stroke's onset is the attack that its own sample would be given.
    using drums::Drum;
    const std::pair<const char*, std::vector<float>> strokes[]{
        {"stick, then a swelling head", late},
        {"a swelling head", lateBloomingStroke(onset, 0.0)},
        {"kick", strokeAt({.drum = Drum::Kick, .force = 1.0f}, onset)},
        {"snare", strokeAt({.drum = Drum::Snare, .force = 1.0f}, onset)},
        {"soft snare", strokeAt({.drum = Drum::Snare, .force = 0.1f}, onset)},
        {"tom", strokeAt({.drum = Drum::Tom, .force = 1.0f}, onset)},
    };
    for (const auto& [name, window] : strokes)
        for (const bool scaled : {false, true})
            EXPECT_EQ(findOnsetPeak(window, 0, scaled, 44100.0f), detect::findOnsetStart(window))
                << name << (scaled ? ", scaled" : "");
}

TEST(OnsetSearch, AStrokeBeginsAtTheFirstRiseThatHoldsUpToItsAttack)
{
    // A stick's transient at 200 out of silence, noise that swells for 20 ms, and the loudest burst at 1100, where a
    // search that began at 378 put the attack.
    constexpr int attack = 1100;
    const auto swelling = windowWith({{200, 40, 0.4f},
                                      {240, 200, 0.45f},
                                      {440, 200, 0.55f},
                                      {640, 200, 0.65f},
                                      {840, 200, 0.75f},
                                      {1040, 60, 0.4f},
                                      {attack, 100, 1.0f}});
    // A brushed snare that holds its level from its first transient at 200 for 20 ms into its loudest burst.
    const auto brushed = windowWith({{200, 300, 0.8f}, {500, 300, 0.85f}, {800, 300, 0.82f}, {attack, 100, 1.0f}});
    // Another drum's ring at 200 that dies away before the stroke.
    const auto afterRing = windowWith({{200, 200, 0.6f}, {400, 700, 0.2f}, {attack, 100, 1.0f}});
    // A tom struck 8.6 ms after another sound a third as loud, which fades by a third before the tom's attack.
    const auto fadingBefore = windowWith({{attack - 380, 80, 0.4f}, {attack - 300, 300, 0.27f}, {attack, 100, 1.0f}});

    struct Case {
        const char* what;
        const std::vector<float>& window;
        int earliest, searchStart, expected;
    };
    const Case cases[]{
        {"a swell into the burst", swelling, 0, 378, 200},
        {"a brush stroke that holds its level into the burst", brushed, 0, 378, 200},
        {"a ring that dies away", afterRing, 0, 378, attack},
        {"a quieter sound that fades before the stroke", fadingBefore, 0, attack - 50, attack},
        {"a rise that the search has judged", swelling, 0, 150, attack},
        {"a rise before the previous hit's end", swelling, 250, 378, attack},
    };
    for (const auto& [what, window, earliest, searchStart, expected] : cases)
        for (const bool scaled : {false, true})
            EXPECT_EQ(findStrokeStart(window, attack, earliest, searchStart, scaled, 44100.0f), expected)
                << what << (scaled ? ", scaled" : "");
}

TEST(OnsetSearch, AStrokeThatSwellsOnATailBeginsWhereTheLevelStepsUp)
{
    // The last stroke's tail at 0.3, which crosses the quarter again at 260, and a brush stroke from 300 that swells
    // to its loudest burst at 1100 without ever standing out of the level before it.
    constexpr int attack = 1100;
    const auto onTail = windowWith(
        {{0, 240, 0.3f}, {260, 30, 0.3f}, {300, 300, 0.55f}, {600, 300, 0.7f}, {900, 200, 0.8f}, {attack, 100, 1.0f}});
    for (const bool scaled : {false, true})
        EXPECT_EQ(findStrokeStart(onTail, attack, 0, 378, scaled, 44100.0f), 300) << (scaled ? "scaled" : "");
}

TEST(OnsetSearch, ABrushedStrokeRisingOutOfTheLastOnesWiresBeginsThere)
{
    // The last stroke's wires, which cross the quarter again at 260, and a brush stroke from 300 that swells to its
    // loudest burst at 1100. Wires at 0.45 stand at two thirds of the stroke's first 400 samples; wires at 0.52 stand
    // too near them for the rise to be told from the wires' own ripple, and a ring that is no noise as near as 0.45
    // may be a tom's climbing into the stroke.
    constexpr int attack = 1100;
    const auto before = [](float level) {
        return windowWith({{0, 240, level}, {260, 30, level}, {300, 300, 0.55f}, {600, 300, 0.7f}, {900, 200, 0.8f},
                           {attack, 100, 1.0f}});
    };
    struct Case {
        float level;
        bool onWires;
        int expected;
    };
    for (const auto& [level, onWires, expected] :
         {Case{0.45f, true, 300}, Case{0.52f, true, attack}, Case{0.45f, false, attack}})
        for (const bool scaled : {false, true})
            EXPECT_EQ(findStrokeStart(before(level), attack, 0, 378, scaled, 44100.0f,
                                      onWires ? RingBefore::Wires : RingBefore::Any),
                      expected)
                << level << (onWires ? " on wires" : "") << (scaled ? ", scaled" : "");
}

/// A low tom's ring, `ringLevel` where the window ends, with a higher stroke of peak 1 struck at `strokeAt`.
std::vector<float> strokeOnRing(float ringLevel, int strokeAt, int length, double rate = 44100.0)
{
    constexpr double ringHz = 88.0, strokeHz = 150.0, decaySeconds = 0.15;
    std::vector<float> window(static_cast<std::size_t>(length));
    for (int n = 0; n < length; ++n) {
        const double t = n / rate;
        double x = ringLevel * std::exp((length - n) / rate / decaySeconds) * std::sin(2.0 * std::numbers::pi * ringHz * t);
        if (n >= strokeAt) {
            const double since = (n - strokeAt) / rate;
            x += std::exp(-since / 0.05) * std::sin(2.0 * std::numbers::pi * strokeHz * since);
        }
        window[static_cast<std::size_t>(n)] = static_cast<float>(x);
    }
    return window;
}

TEST(OnsetSearch, AStrokeOnARingIsPlacedWhereTheRingStopsForetellingIt)
{
    constexpr int strokeAt = 1900;
    constexpr float rate = 44100.0f;
    constexpr int halfMs = 22;
    RingedOnset ringed;
    // The sooner after the stroke the window ends, the less of the stroke's peak the level search sees, and the
    // earlier a crossing of the ring it takes; a fill's windows may end 50 samples after a stroke.
    for (const int length : {2304, strokeAt + 120, strokeAt + 50}) {
        const auto window = strokeOnRing(0.3f, strokeAt, length);
        const int level = findOnsetPeak(window, 0, true, rate);
        if (length < 2304) {
            EXPECT_LT(level, strokeAt - halfMs) << "without the predictor the ring's crossing is taken, " << length;
        }
        EXPECT_NEAR(ringed.place(window, level, 0, rate), strokeAt, 2) << length;
    }
}

TEST(OnsetSearch, AStrokeOnARingIsPlacedAtTheHighestAnalysisRate)
{
    // 768 kHz decimated by 8, where the fitted ring, the lead before the onset and the look-ahead after it span the
    // most samples: in a window as long as the tracker's, and in one that ends 2.7 ms after the stroke. There the
    // level search places the stroke a third of a millisecond late.
    constexpr float rate = 96000.0f;
    constexpr int strokeAt = 4136; // 1900 samples at 44.1 kHz
    constexpr int tolerance = 4;
    RingedOnset ringed;
    for (const int length : {5016, strokeAt + 261}) {
        const auto window = strokeOnRing(0.3f, strokeAt, length, rate);
        const int level = findOnsetPeak(window, 0, true, rate);
        EXPECT_GT(std::abs(level - strokeAt), 5 * tolerance) << "the level search alone is off, " << length;
        EXPECT_NEAR(ringed.place(window, level, 0, rate), strokeAt, tolerance) << length;
    }
}

TEST(OnsetSearch, AStrokeOnNothingThatRingsKeepsItsOnsetToTheSample)
{
    constexpr int strokeAt = 1900;
    constexpr float rate = 44100.0f;
    RingedOnset ringed;
    std::vector<float> noisy = strokeOnRing(0.0f, strokeAt, 2304);
    std::uint32_t seed = 1;
    for (int n = 0; n < strokeAt; ++n) {
        seed = seed * 1664525u + 1013904223u;
        noisy[static_cast<std::size_t>(n)] += 0.1f * (static_cast<float>(seed >> 8) / 16777216.0f - 0.5f);
    }
    for (const auto& window : {strokeOnRing(0.0f, strokeAt, 2304), noisy}) {
        const int level = findOnsetPeak(window, 0, true, rate);
        EXPECT_EQ(ringed.place(window, level, 0, rate), level);
    }
}

/// A tom's take from GMRockKit, at a peak of 1.
std::vector<float> tomTake(const std::string& name)
{
    auto take =
        test::valueOf(core::readAudioFile("/usr/share/hydrogen/data/drumkits/GMRockKit/" + name + ".wav")).toFloat();
    const float peak = peakAbs(take);
    for (float& sample : take)
        sample /= peak;
    return take;
}

TEST(OnsetSearch, ASofterTomOnALouderTomsRingIsPlacedOnItsOwnAttack)
{
    // The level search takes a crossing of the ring 5 to 7 ms before the stroke. The ring that the predictor carries
    // on from there falls away from the sound within a few dozen samples, though what sounds up to the stroke is that
    // ring, no louder than over the cycle before.
    struct Case {
        const char* ring;
        const char* stroke;
        double afterMs;
    };
    const Case cases[]{{"Tom2-Hardest", "Tom1-Hard", 110.0},
                       {"Tom2-Hardest", "Tom1-Hard", 120.0},
                       {"TomFloor-Hardest", "TomFloor-Hard", 120.0},
                       {"TomFloor-Hardest", "TomFloor-Hard", 140.0}};
    constexpr float rate = 44100.0f;
    constexpr int strokeAt = 1600;
    constexpr int halfMs = 22;
    constexpr float strokeGain = 0.355f; // 9 dB under the ringing stroke
    RingedOnset ringed;
    for (const auto& [ringName, strokeName, afterMs] : cases) {
        const auto ring = tomTake(ringName);
        const auto stroke = tomTake(strokeName);
        const int strokeStart = strokeAt - detect::findOnsetStart(stroke);
        const int ringStart = strokeAt - static_cast<int>(std::lround(afterMs * rate / 1000.0));
        std::vector<float> window(2304);
        for (int n = 0; n < std::ssize(window); ++n) {
            if (n >= ringStart && n - ringStart < std::ssize(ring))
                window[static_cast<std::size_t>(n)] += ring[static_cast<std::size_t>(n - ringStart)];
            if (n >= strokeStart && n - strokeStart < std::ssize(stroke))
                window[static_cast<std::size_t>(n)] += strokeGain * stroke[static_cast<std::size_t>(n - strokeStart)];
        }
        const int level = findOnsetPeak(window, 0, true, rate);
        EXPECT_LT(level, strokeAt - halfMs)
            << "the level search takes the ring's crossing, " << strokeName << " " << afterMs << " ms after";
        EXPECT_NEAR(ringed.place(window, level, 0, rate), strokeAt, halfMs)
            << strokeName << " " << afterMs << " ms after";
    }
}

/// A brushed stroke from `strokeAt` on, on the ring of a louder one: the ring and its wires as in
/// `strokeOnRingWithWires`, the brush touching the head at a fifth of the stroke's peak `touchLead` samples before the
/// stroke's first rise to a quarter of it, and swelling to that peak 13 ms on, in noise alone.
std::vector<float> brushOnRingWithWires(int strokeAt, int touchLead)
{
    constexpr double rate = 44100.0, ringLevel = 0.3, ringHz = 200.0, wires = 0.05, fadeSeconds = 0.06;
    constexpr double touch = 0.2, firstRise = 0.45, swellSamples = 570.0;
    std::vector<float> window(2304);
    std::uint32_t ringState = 12345u, strokeState = 7u;
    const auto uniform = [](std::uint32_t& state) {
        state = state * 1664525u + 1013904223u;
        return static_cast<double>(state >> 8) / static_cast<double>(1u << 23) - 1.0;
    };
    for (int n = 0; n < std::ssize(window); ++n) {
        const double t = (n - strokeAt) / rate;
        double x = ringLevel * std::exp(-t / fadeSeconds) *
                   (0.8 * std::sin(2.0 * std::numbers::pi * ringHz * t) +
                    0.2 * std::sin(2.0 * std::numbers::pi * 2.3 * ringHz * t) + wires * uniform(ringState));
        const int since = n - strokeAt;
        if (since >= -touchLead) {
            const double scale =
                since < 0 ? touch : firstRise + (1.0 - firstRise) * std::min(since / swellSamples, 1.0);
            x += scale * uniform(strokeState);
        }
        window[static_cast<std::size_t>(n)] = static_cast<float>(x);
    }
    return window;
}

TEST(OnsetSearch, AStrokeBegunBeforeItsSearchIsMovedOnlyByARingItSoundsOnIn)
{
    constexpr float rate = 44100.0f;
    constexpr int strokeAt = 1400;
    constexpr int halfMs = 22;
    RingedOnset ringed;
    // A brush stroke on a snare's ring: the predictor fits the ring, and the brush's noise steps out of it where it
    // first touches the head, but nothing of the stroke after its attack is foretold by that ring. Where the reach-back
    // found the stroke's rise, it stays there.
    for (const int touchLead : {100, 150, 200}) {
        const auto window = brushOnRingWithWires(strokeAt, touchLead);
        EXPECT_GT(std::abs(ringed.place(window, strokeAt, 0, rate) - strokeAt), halfMs)
            << "the ring's step moves a stroke the level search placed, " << touchLead;
        EXPECT_EQ(ringed.placeReachedBack(window, strokeAt, 0, rate), strokeAt) << touchLead;
    }
    // A floor tom struck again while it rings sounds on in the ring's modes, and a rise of the ring taken for its start
    // gives way to its own attack.
    const auto ring = tomTake("TomFloor-Hardest");
    const auto stroke = tomTake("TomFloor-Hard");
    const int strokeStart = strokeAt - detect::findOnsetStart(stroke);
    const int ringStart = strokeAt - static_cast<int>(std::lround(0.12 * rate));
    std::vector<float> window(2304);
    for (int n = 0; n < std::ssize(window); ++n) {
        if (n >= ringStart && n - ringStart < std::ssize(ring))
            window[static_cast<std::size_t>(n)] += ring[static_cast<std::size_t>(n - ringStart)];
        if (n >= strokeStart && n - strokeStart < std::ssize(stroke))
            window[static_cast<std::size_t>(n)] += 0.355f * stroke[static_cast<std::size_t>(n - strokeStart)];
    }
    const int onRing = findOnsetPeak(window, 0, true, rate);
    ASSERT_LT(onRing, strokeAt - halfMs);
    EXPECT_NEAR(ringed.placeReachedBack(window, onRing, 0, rate), strokeAt, halfMs);
}

/// A soft kick from `onset` on, after another kick's fading tail of `tailLevel`: its first cycle swells for
/// `swellSeconds`, so that its first half-wave rises slowly and stays under the next, which is the other way up.
std::vector<float> softKickOnTail(int onset, double swellSeconds, double tailLevel)
{
    constexpr double rate = 44100.0, bodyHz = 140.0, tailHz = 52.0, tailSeconds = 0.05, decaySeconds = 0.08;
    std::vector<float> window(2304);
    for (int i = 0; i < std::ssize(window); ++i) {
        double x = tailLevel * std::exp(-i / rate / tailSeconds) * std::sin(2.0 * std::numbers::pi * tailHz * i / rate);
        if (const double t = (i - onset) / rate; t >= 0.0) {
            const double swell = std::min(t / swellSeconds, 1.0) * std::exp(-std::max(0.0, t - swellSeconds) / decaySeconds);
            x += swell * std::sin(2.0 * std::numbers::pi * bodyHz * t);
        }
        window[static_cast<std::size_t>(i)] = static_cast<float>(x);
    }
    return window;
}

TEST(OnsetSearch, ASoftKickWhoseFirstHalfWaveRisesTooSlowlyForAnEdgeBeginsWithIt)
{
    // Its first half-wave comes to a quarter of the peak too slowly to stand out from the moment before it, and the
    // next, the other way up, is the first to do so. In every case the onset is the one its own sample would be given.
    constexpr int onset = 900;
    constexpr int halfMs = 22;
    for (const double swellSeconds : {0.006, 0.007, 0.008, 0.010})
        for (const double tailLevel : {0.0, 0.05, 0.1}) {
            const auto window = softKickOnTail(onset, swellSeconds, tailLevel);
            const float firstHalfWave = peakAbsIn(window, onset, onset + 158) / peakAbs(window);
            const int found = findOnsetPeak(window, 0, true, 44100.0f);
            EXPECT_EQ(found, detect::findOnsetStart(window))
                << "swell " << swellSeconds << " s, tail " << tailLevel << ", first half-wave " << firstHalfWave;
            if (firstHalfWave >= 0.25f) {
                EXPECT_NEAR(found, onset, halfMs) << "swell " << swellSeconds << " s, tail " << tailLevel;
            }
        }
}

/// A stroke from `onset` on whose first half-wave climbs for `climb` samples to `lobe` of the peak and falls back
/// as slowly, before the burst of its loudest cycles; over a ring of `ringLevel` until the stroke.
std::vector<float> strokeWithSlowFirstHalfWave(int onset, int climb, float lobe, float ringLevel)
{
    constexpr double rate = 44100.0, ringHz = 180.0, burstHz = 120.0, burstDecaySeconds = 0.03;
    std::vector<float> window(2304);
    for (int i = 0; i < std::ssize(window); ++i) {
        const int t = i - onset;
        double x = t < 0 ? ringLevel * std::sin(2.0 * std::numbers::pi * ringHz * i / rate) : 0.0;
        if (t >= 0 && t < 2 * climb)
            x += lobe * std::sin(std::numbers::pi * t / (2.0 * climb));
        if (const double burst = (t - 2 * climb) / rate; burst >= 0.0)
            x -= std::exp(-burst / burstDecaySeconds) * std::sin(2.0 * std::numbers::pi * burstHz * burst);
        window[static_cast<std::size_t>(i)] = static_cast<float>(x);
    }
    return window;
}

TEST(OnsetSearch, AStrokeWhoseFirstHalfWaveClimbsWithoutAnEdgeBeginsWithItOutOfQuiet)
{
    // Out of silence the stroke is placed as its sample alone is; a ring as loud as the half-wave before the stroke
    // does not begin it.
    constexpr int onset = 1000;
    constexpr int halfMs = 22;
    for (const int climb : {60, 90, 120})
        for (const float lobe : {0.27f, 0.32f, 0.4f}) {
            const auto alone = strokeWithSlowFirstHalfWave(onset, climb, lobe, 0.0f);
            EXPECT_EQ(findOnsetPeak(alone, 0, true, 44100.0f), detect::findOnsetStart(alone))
                << "climb " << climb << ", half-wave " << lobe;
            const auto onRing = strokeWithSlowFirstHalfWave(onset, climb, lobe, lobe);
            EXPECT_GE(findOnsetPeak(onRing, 0, true, 44100.0f), onset - halfMs)
                << "climb " << climb << ", half-wave " << lobe;
        }
}

/// A kick from `onset` on whose first half-wave climbs evenly to its peak over `quarterCycle` samples, its ramp
/// pausing at `pauseLevel` of the peak for `pauseLength` samples, under a hi-hat's bleed: high, noise-like, with peaks
/// near `bleedLevel`, before the kick and through it.
std::vector<float> slowKickUnderBleed(int onset, int quarterCycle, float bleedLevel, unsigned seed,
                                      float pauseLevel = 0.0f, int pauseLength = 0)
{
    std::vector<float> window(2304);
    int paused = 0;
    for (int i = onset; i < std::ssize(window); ++i) {
        const double phase = (i - onset - paused) / (2.0 * quarterCycle);
        double x = std::sin(std::numbers::pi * phase) * std::exp(-(i - onset) / 4000.0);
        if (paused < pauseLength && x >= pauseLevel) {
            x = pauseLevel;
            ++paused;
        }
        window[static_cast<std::size_t>(i)] = static_cast<float>(x);
    }
    std::minstd_rand noise(seed);
    std::uniform_real_distribution<float> uniform(-0.5f, 0.5f);
    float last = 0.0f;
    for (float& sample : window) {
        const float next = uniform(noise);
        sample += bleedLevel * (next - last);
        last = next;
    }
    return window;
}

TEST(OnsetSearch, ASlowKickRampUnderBleedBeginsWhereItsSampleAloneDoes)
{
    // The bleed's ripple stops a walk down the slow ramp well over its foot; the kick is placed where it would be
    // without the bleed all the same. Where the sample's own ramp pauses, its attack lies there, and stays there.
    constexpr int onset = 1000;
    constexpr int halfMs = 22;
    for (const int quarterCycle : {200, 250, 300})
        for (const float bleedLevel : {0.01f, 0.02f, 0.03f})
            for (const unsigned seed : {1U, 2U, 3U}) {
                const int alone = detect::findOnsetStart(slowKickUnderBleed(onset, quarterCycle, 0.0f, seed));
                const auto window = slowKickUnderBleed(onset, quarterCycle, bleedLevel, seed);
                EXPECT_NEAR(findOnsetPeak(window, 0, true, 44100.0f), alone, halfMs)
                    << "quarter cycle " << quarterCycle << ", bleed " << bleedLevel << ", seed " << seed;
            }
    for (const float pauseLevel : {0.16f, 0.2f})
        for (const int pauseLength : {4, 8}) {
            const int alone = detect::findOnsetStart(slowKickUnderBleed(onset, 250, 0.0f, 1U, pauseLevel, pauseLength));
            ASSERT_GT(alone, onset + halfMs) << "the pause ends the sample's own walk";
            for (const float bleedLevel : {0.0f, 0.002f}) {
                const auto window = slowKickUnderBleed(onset, 250, bleedLevel, 1U, pauseLevel, pauseLength);
                EXPECT_NEAR(findOnsetPeak(window, 0, true, 44100.0f), alone, 2)
                    << "pause at " << pauseLevel << " for " << pauseLength << ", bleed " << bleedLevel;
            }
        }
}

TEST(OnsetSearch, ASlowKickRampOnTheLastKicksTailBeginsWhereItsSampleAloneDoes)
{
    // The last kick's tail still sounds at 0.15 of this soft stroke's peak, the other way up and far slower than
    // the ramp, with a hi-hat's bleed on it: the walk down the ramp stops where the sum crosses zero, and the ramp's
    // line meets the foot level well over the tail. The stroke begins where the ramp rises out of the tail.
    constexpr int onset = 1000;
    constexpr int halfMs = 22;
    constexpr double rate = 44100.0;
    constexpr float tailLevel = 0.15f;
    for (const int quarterCycle : {200, 250, 300})
        for (const double tailHz : {30.0, 40.0})
            for (const unsigned seed : {1U, 2U, 3U}) {
                const int alone = detect::findOnsetStart(slowKickUnderBleed(onset, quarterCycle, 0.0f, seed));
                auto window = slowKickUnderBleed(onset, quarterCycle, 0.02f, seed);
                for (int i = 0; i < std::ssize(window); ++i)
                    window[static_cast<std::size_t>(i)] -=
                        tailLevel * static_cast<float>(std::cos(2.0 * std::numbers::pi * tailHz * (i - onset) / rate));
                EXPECT_NEAR(findOnsetPeak(window, 0, true, 44100.0f), alone, halfMs)
                    << "quarter cycle " << quarterCycle << ", tail at " << tailHz << " Hz, seed " << seed;
            }
}

/// A kick whose sample is cut at its attack, struck at `strokeAt` on the last kick's ring, `ringLevel` there with the
/// phase `ringPhase`: its first sample is its first half-wave's highest, at 0.26 of its peak, and its level swells on
/// to its loudest cycles over 3 ms.
std::vector<float> abruptKickOnRing(int strokeAt, double ringLevel, double ringPhase)
{
    constexpr double rate = 44100.0, ringHz = 55.0, bodyHz = 180.0, swellSeconds = 0.003, decaySeconds = 0.06;
    constexpr double start = 0.26;
    std::vector<float> window(2304);
    for (int n = 0; n < std::ssize(window); ++n) {
        const double since = (n - strokeAt) / rate;
        double x = -ringLevel * std::exp(-since / 0.1) * std::cos(2.0 * std::numbers::pi * ringHz * since + ringPhase);
        if (since >= 0.0) {
            const double rise = since / swellSeconds;
            const double envelope = since < swellSeconds ? start + (1.0 - start) * rise * rise
                                                         : std::exp(-(since - swellSeconds) / decaySeconds);
            x += envelope * std::cos(2.0 * std::numbers::pi * bodyHz * since);
        }
        window[static_cast<std::size_t>(n)] = static_cast<float>(x);
    }
    return window;
}

TEST(OnsetSearch, AKickThatBeginsAtFullStrengthOnARingBeginsWithItsFirstHalfWave)
{
    // Alone it is placed on its first sample. The ring holds that half-wave under a quarter of the sum's peak, so the
    // level search takes the next half-wave, a millisecond and more late, or the ring's own crossing before the
    // stroke; with the ring taken out, what is left of the first half-wave comes to a fifth of that peak but not to
    // the quarter.
    constexpr int strokeAt = 1700;
    constexpr float rate = 44100.0f;
    constexpr int halfMs = 22;
    ASSERT_EQ(detect::findOnsetStart(abruptKickOnRing(strokeAt, 0.0, 0.0)), strokeAt);
    RingedOnset ringed;
    for (const double ringLevel : {0.15, 0.2, 0.25})
        for (const double ringPhase : {-1.0, 0.0, 1.0, 2.0, 3.0}) {
            const auto window = abruptKickOnRing(strokeAt, ringLevel, ringPhase);
            const int level = findOnsetPeak(window, 0, true, rate);
            EXPECT_GT(std::abs(level - strokeAt), halfMs) << "ring " << ringLevel << ", phase " << ringPhase;
            EXPECT_NEAR(ringed.place(window, level, 0, rate), strokeAt, 2)
                << "ring " << ringLevel << ", phase " << ringPhase;
        }
}

/// Uniform noise in [-level, level], the same on every run and every library.
void addNoise(std::vector<float>& window, float level)
{
    std::uint32_t state = 12345u;
    for (float& x : window) {
        state = state * 1664525u + 1013904223u;
        x += level * (static_cast<float>(state >> 8) / static_cast<float>(1u << 23) - 1.0f);
    }
}

TEST(OnsetSearch, AStrokeThatBeginsAtFullStrengthWhereNoRingIsFittedBeginsWithItsFirstSample)
{
    // Under the bleed on the last kick's tail the ring is more noise than tone, so no ring is fitted, and the tail
    // holds the first half-wave under the quarter: the level search takes the next one. The step between two
    // samples to a fifth of the peak, out of a stretch that never steps like that, is the stroke's first sample.
    constexpr int strokeAt = 1700;
    constexpr float rate = 44100.0f;
    constexpr int halfMs = 22;
    RingedOnset ringed;
    for (const double ringPhase : {-0.5, 0.0, 0.5}) {
        auto window = abruptKickOnRing(strokeAt, 0.09, ringPhase);
        addNoise(window, 0.02f);
        const int level = findOnsetPeak(window, 0, true, rate);
        EXPECT_GT(level - strokeAt, halfMs) << "phase " << ringPhase;
        EXPECT_EQ(ringed.place(window, level, 0, rate), strokeAt) << "phase " << ringPhase;
    }

    // A snare's click as high, noise that steps again and again, does not begin the stroke whose burst follows it.
    constexpr int clickAt = 1600;
    auto snare = windowWith({});
    snare.resize(2304);
    addNoise(snare, 0.005f);
    std::uint32_t state = 7u;
    for (int n = clickAt; n < std::ssize(snare); ++n) {
        state = state * 1664525u + 1013904223u;
        const float noise = static_cast<float>(state >> 8) / static_cast<float>(1u << 23) - 1.0f;
        const float envelope = n < clickAt + 90 ? 0.24f : std::exp(-static_cast<float>(n - clickAt - 90) / 2000.0f);
        snare[static_cast<std::size_t>(n)] += envelope * noise;
    }
    const int level = findOnsetPeak(snare, 0, true, rate);
    EXPECT_EQ(ringed.place(snare, level, 0, rate), level);
}

/// A soft stroke of noise from `strokeAt` on, struck on the ring of a louder one: a fading tone of two modes with the
/// wires' noise fading with it, 0.3 of the stroke's scale where the stroke begins.
std::vector<float> strokeOnRingWithWires(int strokeAt, double ringHz, double ringPhase, double wires)
{
    constexpr double rate = 44100.0, ringLevel = 0.3, fadeSeconds = 0.06, strokeDecaySamples = 150.0;
    std::vector<float> window(2304);
    std::uint32_t ringState = 12345u, strokeState = 7u;
    const auto uniform = [](std::uint32_t& state) {
        state = state * 1664525u + 1013904223u;
        return static_cast<double>(state >> 8) / static_cast<double>(1u << 23) - 1.0;
    };
    for (int n = 0; n < std::ssize(window); ++n) {
        const double t = (n - strokeAt) / rate;
        const double fade = ringLevel * std::exp(-t / fadeSeconds);
        double x = fade * (0.8 * std::sin(2.0 * std::numbers::pi * (ringHz * t + ringPhase)) +
                           0.2 * std::sin(2.0 * std::numbers::pi * (2.3 * ringHz * t + ringPhase)) +
                           wires * uniform(ringState));
        if (n >= strokeAt)
            x += std::exp(-(n - strokeAt) / strokeDecaySamples) * uniform(strokeState);
        window[static_cast<std::size_t>(n)] = static_cast<float>(x);
    }
    return window;
}

TEST(OnsetSearch, ACrossingOfTheRingThatTheRingForetellsGivesWayToTheStrokeAfterIt)
{
    // The ring crosses the quarter of the stroke's peak on its last half-wave before the stroke, and the stroke's
    // burst within the 100 samples after that crossing lends it a sharp edge, so the level search takes it, 1.2 to
    // 2.1 ms early. The ring is too noisy for the predictor to place the stroke by its step out of it, but it
    // foretells its own crossing as well as it foretells itself, and that crossing comes at the ring's level and pace.
    struct Case {
        double ringHz, ringPhase, wires;
    };
    const Case cases[]{{200.0, 0.0, 0.3},  {200.0, 0.5, 0.3}, {250.0, 0.125, 0.5},
                       {250.0, 0.25, 0.5}, {250.0, 0.5, 0.5}, {250.0, 0.625, 0.5}};
    constexpr int strokeAt = 1600;
    constexpr float rate = 44100.0f;
    constexpr int halfMs = 22;
    RingedOnset ringed;
    for (const auto& [ringHz, ringPhase, wires] : cases) {
        const auto window = strokeOnRingWithWires(strokeAt, ringHz, ringPhase, wires);
        const std::string what = std::to_string(ringHz) + " Hz, phase " + std::to_string(ringPhase);
        const int level = findOnsetPeak(window, 0, true, rate);
        ASSERT_LT(level, strokeAt - 2 * halfMs) << what;
        ASSERT_EQ(ringed.place(window, level, 0, rate), level) << what;
        ASSERT_TRUE(ringed.foretellsCrossing(window, level, 0, rate)) << what;
        EXPECT_NEAR(findOnsetPastRing(window, 0, rate), strokeAt, 2) << what;
    }
}

TEST(OnsetSearch, AnswersWithItsLimitsWhenThereIsNothingToSearch)
{
    const std::vector<float> tooShort(400, 1.0f);
    EXPECT_EQ(findOnsetPeak(tooShort, 0, false, 44100.0f), 378);
    EXPECT_EQ(findOnsetPeak(tooShort, 500, false, 44100.0f), 336);
    EXPECT_EQ(findOnsetPeak(windowWith({}), 700, false, 44100.0f), 700);
}

TEST(OnsetSearch, LevelIsTheRmsOf15Milliseconds)
{
    EXPECT_FLOAT_EQ(levelNearOnset(windowWith({{800, 331, 1.0f}}), 44100.0f, 9.0f, false, -1), std::sqrt(0.5f));
    EXPECT_EQ(levelNearOnset(windowWith({}), 44100.0f, 9.0f, false, 800), 9.0f);
}

TEST(SlidingMedian, MatchesAnIndependentModelOfItsFilterAndReportsAPeakLate)
{
    // From scipy.signal.lfilter with lfiltic for the edges.
    const std::vector<float> curve{1, 1, 1, 1, 1, 1, 1, 9, 20, 4, 1, 1};
    SlidingMedian picker;
    std::vector<SlidingMedian::Result> results;
    for (const float value : curve)
        results.push_back(picker.push(value));

    EXPECT_NEAR(results[9].smoothed, 16.6868f, 1e-3f);
    EXPECT_NEAR(results[9].threshold, 7.7367f, 1e-3f);
    for (std::size_t i = 6; i < results.size(); ++i)
        EXPECT_EQ(results[i].isPeak, i == 10) << i;
    EXPECT_NEAR(results[10].strength, 2.0274f, 1e-3f);
}

TEST(OnsetSearch, AWindowBegunOnAKicksRingIsSearchedAlikeAtAnyRate)
{
    // The window begins on a loud kick's ring 80 to 86 ms after its onset, where the ring dips and swells again. The
    // search leaves the window's head out and judges the first sample it reads against that head; a head of the same
    // count of samples spans less of the ring at 48 kHz, and there the swell's first sample seemed to be an attack.
    struct Case {
        const char* take;
        int fromTenthsMs;
        int toTenthsMs;
    };
    const Case cases[]{{"bd_01", 800, 860}, {"bd_03", 840, 860}};
    for (const auto& [name, from, to] : cases) {
        const auto take = test::valueOf(core::readAudioFile(
                                            std::string("/usr/share/hydrogen/data/drumkits/Millo_MultiLayered2/") +
                                            name + ".flac"))
                              .toFloat();
        for (int tenthsMs = from; tenthsMs <= to; tenthsMs += 5) {
            std::vector<double> foundMs;
            for (const int rate : {44100, 48000}) {
                const auto stroke = resampleBuffer(take, 44100, rate);
                const int onset = detect::findOnsetStart(stroke);
                const auto start = onset + static_cast<int>(std::llround(tenthsMs / 10000.0 * rate));
                const auto window = std::span(stroke).subspan(static_cast<std::size_t>(start), captureLength);
                const int found = findOnsetPeak(window, 0, true, static_cast<float>(rate));
                foundMs.push_back(1000.0 * (start - onset + found) / rate);
            }
            EXPECT_NEAR(foundMs[1], foundMs[0], 1.0) << name << ", window from " << tenthsMs / 10.0 << " ms";
        }
    }
}


} // namespace
} // namespace bt6::dsp
