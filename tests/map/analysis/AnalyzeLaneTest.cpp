/*
 * Runs the analysis of one drum lane over rendered, recorded or synthetic audio and checks the
 * hits, feature columns, candidates and tails it returns. Most tests build an AnalysisInput with
 * inputAt, change a few fields, pass it with the audio to analyze and compare the hits with the
 * known strokes. Some also play the audio through a tracker or an engine rig, whose hits must
 * agree with the analysis. Towards the end, parts are addressed directly: the confirmer, the
 * choice of tails, the merging of columns and the render from a buffer.
 */
#include "drums/Track.h"
#include "dsp/detect/OnsetSearch.h"
#include "dsp/math/Levels.h"
#include "import/AudioFileReader.h"
#include "map/analysis/CandidateConfirmer.h"
#include "map/analysis/HitTails.h"
#include "map/analysis/LaneRender.h"
#include "map/hits/Maps.h"
#include "map/redetect/FrameDetection.h"
#include "map/windows/WindowBlocks.h"
#include "models/ModelFixtures.h"
#include "models/lanemodel/LaneModelRunner.h"
#include "support/EngineRig.h"
#include "support/Results.h"
#include "support/Signals.h"
#include "support/TrackerRuns.h"

#include <gtest/gtest.h>

namespace bt6::map {
namespace {

using core::SerialRing;

drums::Track snareTrack(double rate = 44100.0, int count = 8)
{
    return drums::renderTrack(drums::crescendo({.force = 1.0f}, count, 0.5, 0.7f), rate);
}

AnalysisInput inputAt(double rate = 44100.0)
{
    return {.detect = test::fullTracker(rate, 0.1f), .alignToStart = true};
}

LaneResults analyze(std::span<const float> audio, const AnalysisInput& input, SerialRing* ring = nullptr,
                    int lane = core::Lane::Snare)
{
    BufferPcmSource source(audio);
    return analyzeLaneSource(source, lane, input, ring);
}

// onsets count from the start of the audio, hits from the start of the timeline, so input.start is
// added. A hit's position lies behind its attack, and windowStart leads back to it. The tolerance
// is 1 ms, 44 frames at 44.1 kHz.
void expectOnsets(std::span<const Hit> hits, const std::vector<std::int64_t>& onsets, const AnalysisInput& input)
{
    ASSERT_EQ(hits.size(), onsets.size());
    for (std::size_t i = 0; i < hits.size(); ++i)
        EXPECT_NEAR(hits[i].windowStart(input.detect.decimationFactor()), input.start + onsets[i],
                    0.001 * input.detect.sampleRate);
}

TEST(AnalyzeLane, FindsEachStrokeWhereAPlayingLaneDoes)
{
    // Rate, start and block size. Three of the four starts are odd numbers, so positions must be
    // aligned to the timeline rather than to the audio's first frame.
    for (const auto& [rate, start, blockSize] :
         {std::tuple{44100.0, 0, 0}, {48000.0, 100'077, 1024}, {96000.0, 333, 100}, {192000.0, 1023, 4096}}) {
        SCOPED_TRACE(rate);
        const auto track = snareTrack(rate);
        auto input = inputAt(rate);
        input.start = start;
        input.blockSize = blockSize;
        input.capturePeaks = true;
        SerialRing ring;
        const auto results = analyze(track.mix, input, &ring);
        expectOnsets(results.hits, track.onsets(), input);

        const int factor = input.detect.decimationFactor();
        // The tracker gets the audio in blocks of 512 whatever the analysis uses; its positions,
        // unlike the hits', do not include start.
        const auto live = test::runTracker(input.detect, track.mix, 512, start).accepted;
        ASSERT_EQ(live.size(), results.hits.size());
        const WindowBlock peaks{.positions = results.peakPositions, .windows = results.peakWindows};
        for (std::size_t i = 0; i < live.size(); ++i) {
            const Hit& hit = results.hits[i];
            EXPECT_EQ(hit.position, start + live[i].position);
            EXPECT_TRUE(std::ranges::equal(ring.matchingWindow(hit.captureSerial, core::Lane::Snare, hit.position),
                                           live[i].samples));
            EXPECT_EQ(hit.position % columnFrames(factor), 0);

            // If the position is not found, peak equals the size, and the assertion stops before
            // window() is asked for it.
            const auto peak = std::ranges::find(peaks.positions, hit.position) - peaks.positions.begin();
            ASSERT_LT(peak, std::ssize(peaks.positions));
            EXPECT_TRUE(std::ranges::equal(peaks.window(peak), live[i].samples));

            // Columns count from the timeline's beginning. Two columns before the attack it must
            // still be quiet, one column after it loud.
            const auto column = (start + track.onsets()[i]) / columnFrames(factor);
            EXPECT_LT(results.columns[column - 2].level, 0.05f);
            EXPECT_GT(results.columns[column + 1].level, 0.1f);
        }
    }
}

/// A take of a recorded tom of Debian's hydrogen-drumkits, mono at 44.1 kHz.
std::vector<float> recordedTom(const char* name)
{
    const auto take = test::valueOf(
        core::readAudioFile(std::string("/usr/share/hydrogen/data/drumkits/ColomboAcousticDrumkit/") + name + ".flac"));
    const auto interleaved = take.toFloat();
    std::vector<float> mono(interleaved.size() / static_cast<std::size_t>(take.channels));
    // Averages the channels into frames: of stereo samples 6 and 7, each adds half of its value to
    // frame 3.
    for (std::size_t i = 0; i < interleaved.size(); ++i)
        mono[i / static_cast<std::size_t>(take.channels)] += interleaved[i] / static_cast<float>(take.channels);
    return mono;
}

/// Sixteenths at 100 bpm as played, a little off the grid: twice on the high tom, twice on the mid tom. The rings of
/// the first three beat together and swell to 2 dB under the last stroke's peak in the 30 ms before it.
struct TomFill {
    std::vector<float> track;
    std::vector<std::int64_t> played;
};

TomFill tomFill()
{
    const struct {
        const char* take;
        double seconds;
        float gain;
    } fill[]{{"tom-hi-1", 0.00178, 0.36f},
             {"tom-hi-1", 0.15494, 0.34f},
             {"tom-mid-1", 0.29866, 0.36f},
             {"tom-mid-1", 0.45098, 0.34f}};
    TomFill made{test::noise(2 * 44100, 1, 1e-4f), {}};
    for (const auto& [take, seconds, gain] : fill) {
        const auto stroke = recordedTom(take);
        const float scale = gain / dsp::peakAbs(stroke);
        // The first stroke falls at 0.50178 s, which is frame 22128. The take is placed earlier by
        // the length of its own lead-in, so its attack and not its first sample lands there.
        made.played.push_back(std::llround((0.5 + seconds) * 44100));
        const auto at = static_cast<std::size_t>(made.played.back() - detect::findOnsetStart(stroke));
        // Strokes are added, so the ring of one goes on under the next; what would run past the
        // end is left out.
        for (std::size_t j = 0; j < stroke.size() && at + j < made.track.size(); ++j)
            made.track[at + j] += scale * stroke[j];
    }
    return made;
}

/// As the standalone program analyses a tom recording.
AnalysisInput tomInput()
{
    auto input = inputAt();
    input.detect.levelCheck = input.detect.levelCheckLate = false;
    return input;
}

TEST(AnalyzeLane, FindsAStrokeOnceWhereTheRingBeforeItSwells)
{
    // The tracker finds the last stroke first placed on the swell, and then again at its own attack.
    const auto [track, played] = tomFill();
    auto input = tomInput();
    for (const bool soft : {false, true}) {
        input.keepSoftTriggers = soft;
        expectOnsets(analyze(track, input, nullptr, core::Lane::Toms).hits, played, input);
    }
}

TEST(AnalyzeLane, ItsColumnsDetectedAgainFindTheStrokeOnceWhereItDoes)
{
    const auto [track, played] = tomFill();
    const auto input = tomInput();
    const auto results = analyze(track, input, nullptr, core::Lane::Toms);
    // The same threshold and retrigger time as in the analysis; otherwise the two could not be
    // expected to agree.
    const auto settings = makeDetectionRunSettings(
        {.threshold = input.detect.threshold, .minGapMs = input.detect.retriggerMs},
        static_cast<int>(input.detect.sampleRate), input.detect.decimationFactor(), laneDetectionOptions);
    // Columns resolve time only to their own length, so one column is the tolerance below.
    const auto found = detectFromFrames(results.columns, wholeTimeline, settings).hits;
    ASSERT_EQ(found.size(), played.size());
    for (std::size_t i = 0; i < found.size(); ++i)
        EXPECT_NEAR(found[i].position, results.hits[i].position, columnFrames(input.detect.decimationFactor()));
}

/// A tom lane as the plug-in first plays it, before its track map holds anything: the lane's own tracker decides.
struct TomLane : test::EngineRig {
    TomLane(int blockSize, float floor, std::span<const float> sample, int stackCopies = 0)
        : EngineRig(44100, blockSize)
    {
        lane = core::Lane::Toms;
        // This local set hides the rig's set(), which is why the parameters below are set through
        // this->.
        const auto set = instrumentOf({test::Signal(sample.begin(), sample.end())});
        engine->exchangeLaneInstrument(lane, set);
        // Each slot gets the same instrument as the lane. Slots count from 0, the parameter names
        // from 1: slot 0 is toms.stack1.
        for (int slot = 0; slot < stackCopies; ++slot) {
            engine->exchangeSlotInstrument(lane, slot, set);
            this->set("toms.stack" + std::to_string(slot + 1) + ".level", 50.0f);
        }
        this->set("toms.det.floor", floor);
        this->set("toms.det.retrigger", test::laneRetriggerMs);
    }
};

TEST(AnalyzeLane, APlayingLaneFindsTheStrokeOnceWhereItDoes)
{
    // The hit that the tracker first places on the swell must not play once it finds the stroke again at its attack.
    const auto [track, played] = tomFill();
    const auto tom = recordedTom("tom-hi-1");
    for (const int blockSize : {256, 4096}) {
        for (const float floor : {-1.0f, 0.1f}) {
            SCOPED_TRACE(testing::Message() << "block " << blockSize << ", floor " << floor);
            TomLane rig(blockSize, floor, tom);
            rig.render(track);
            // A played hit comes out late by the engine's latency. Taking that off and adding the
            // hit's onset delay gives the attack in the input, which may be 2 ms or 88 frames
            // away.
            ASSERT_EQ(rig.played.size(), played.size());
            // The mid tom's strokes, matched against the high tom's sample, come up to 1.6 ms early.
            for (std::size_t i = 0; i < played.size(); ++i)
                EXPECT_NEAR(rig.played[i].frame - rig.engine->latency() + rig.played[i].onsetDelay, played[i],
                            0.002 * 44100)
                    << "stroke " << i;
        }
        // Nor in the lane's stack.
        TomLane alone(blockSize, -1.0f, tom), stacked(blockSize, -1.0f, tom, 2);
        // The stack holds copies of the lane's own sound, so both renders should be nearly the
        // same: -60 dB is a thousandth in amplitude. A stroke played once more in a slot would
        // stand out.
        EXPECT_LT(test::errorDb(stacked.render(track), alone.render(track)), -60.0) << "block " << blockSize;
    }
}

/// Twice a second a kick struck twice 36 ms apart, the second time as hard as the first, and once more 45 ms later.
drums::Track kickDoubleStrokes()
{
    std::vector<drums::Note> notes;
    for (std::uint32_t bar = 0; bar < 6; ++bar) {
        const double at = 0.3 + 0.5 * bar;
        for (const auto& [afterSeconds, force] : {std::pair{0.0, 0.9f}, {0.036, 0.9f}, {0.081, 0.7f}})
            notes.push_back({at + afterSeconds, {.drum = drums::Drum::Kick, .force = force, .seed = 3 * bar + 1}});
    }
    return drums::renderTrack(notes, 44100.0, 3.6);
}

TEST(AnalyzeLane, APlayingLaneKeepsTheRetriggerTimeThatTheUserSetsAsTheMapDoes)
{
    // Both of the tracker's paths wait out the retrigger time that the user sets, in play as in the track map. Where
    // a playing lane's strict path kept a shorter one, the second stroke of a pair played within the user's time.
    const auto track = kickDoubleStrokes().mix;
    constexpr float floor = 0.1f;
    // From the first stroke to the second it is 36 ms, from the second to the third 45 ms, from
    // the first to the third 81 ms. The settings fall around these: 30 below them all, 42 between
    // 36 and 45, 60 between 45 and 81, and 100 above them but far below the half second to the
    // next bar.
    for (const float retriggerMs : {30.0f, 42.0f, 60.0f, 100.0f}) {
        SCOPED_TRACE(testing::Message() << "retrigger " << retriggerMs << " ms");
        auto input = inputAt();
        input.detect.drum = dsp::LaneDrum::Kick;
        input.detect.threshold = floor;
        input.detect.retriggerMs = retriggerMs;
        const auto mapped = analyze(track, input, nullptr, core::Lane::Kick).hits;

        test::EngineRig rig(44100, 512);
        rig.lane = core::Lane::Kick;
        rig.load(test::shortStroke(drums::Drum::Kick));
        rig.set("kick.det.floor", floor);
        rig.set("kick.det.retrigger", retriggerMs);
        rig.render(track);

        ASSERT_EQ(rig.played.size(), mapped.size());
        for (std::size_t i = 0; i < mapped.size(); ++i) {
            const auto onset = rig.played[i].frame - rig.engine->latency() + rig.played[i].onsetDelay;
            EXPECT_NEAR(onset, mapped[i].windowStart(input.detect.decimationFactor()), 0.002 * 44100) << "hit " << i;
        }
    }
}

TEST(AnalyzeLane, ReachesAHitInTheLastFrames)
{
    const auto track = snareTrack();
    // The audio stops 200 frames, about 4.5 ms, after the last attack, yet that stroke must be
    // found. No audio at all gives no hits rather than an error.
    EXPECT_EQ(analyze(std::span(track.mix).first(track.onsets().back() + 200), inputAt()).hits.size(), 8u);
    EXPECT_TRUE(analyze({}, inputAt()).hits.empty());
}

TEST(AnalyzeLane, UsesTheTrackerWhenThereIsNoLaneModel)
{
    const auto track = snareTrack();
    auto input = inputAt();
    input.modelIndex = 3;
    expectOnsets(analyze(track.mix, input).hits, track.onsets(), input);
}

TEST(AnalyzeLane, TakesTheLaneModelsHitsWhenThereIsOne)
{
    test::Signal audio(48000);
    // The second burst is centred 500 frames before the end, where little audio is left for the
    // model.
    for (const int centre : {9600, 47500})
        test::addBurst(audio, centre, 1000.0, 48000.0);
    auto input = inputAt(48000.0);
    input.modelIndex = 2;
    input.start = 2560;

    // Static, because the hook returns its address and the lambda, having no captures, can still
    // name it.
    static const auto network = test::levelModelSet(0.9).network;
    kitsense::ModelProviderHook = [](kitsense::LaneModelRunner&, double, int) { return &network; };
    const auto results = analyze(audio, input);
    // The hook is global; left in place it would give later tests a model too.
    kitsense::ModelProviderHook = nullptr;

    ASSERT_EQ(results.hits.size(), 2u);
    // The hit lies 1024 frames behind the burst on the timeline: 2560 + 47500 + 1024 = 51084, give
    // or take 300.
    EXPECT_NEAR(results.hits[1].position, 2560 + 47500 + 1024, 300);
    // With 256 frames to a column, start 2560 is the beginning of column 10. Column 9 lies before
    // the source and stays blank.
    EXPECT_EQ(results.columns[9].marks, 0);
    EXPECT_EQ(results.columns[10].marks & FeatureColumn::Masked, FeatureColumn::Masked);
    EXPECT_EQ(results.columns[results.hits[0].position / 256].candidateValue, results.hits[0].strength);
}

TEST(AnalyzeLane, KnowsOfSilenceBeforeTheSource)
{
    // Too dull for the onset strength to pass the gate; only the silence before it makes it a hit.
    auto thud = test::sine(4000, 200.0, 44100.0, 0.02f);
    for (std::size_t i = 0; i < thud.size(); ++i)
        thud[i] *= std::exp(-static_cast<float>(i) / 300.0f);
    auto input = inputAt();
    input.detect.threshold = 0.005f;
    EXPECT_EQ(analyze(thud, input).hits.size(), 0u);

    input.guardSet = true;
    // Silence of 44100 frames is enough by itself. 100 frames are too few, unless guardInclusive
    // is set.
    for (const auto& [silence, opensTrack, hits] : {std::tuple{44100, false, 1u}, {100, false, 0u}, {100, true, 1u}}) {
        input.guardPosition = silence;
        input.guardInclusive = opensTrack;
        EXPECT_EQ(analyze(thud, input).hits.size(), hits) << silence;
    }
}

TEST(AnalyzeLane, ListensBehindThePreChain)
{
    const auto track = snareTrack();
    auto input = inputAt();
    // -6 dB is an amplitude of about 0.501, so the strokes with a peak above 0.5 are the ones to
    // expect.
    input.preChain.gate = {.on = true, .thresholdDb = -6.0f};
    const auto gated = analyze(track.mix, input);
    const auto loudEnough =
        std::ranges::count_if(track.notes, [](auto& note) { return drums::peakOf(note.stroke.force) > 0.5f; });
    EXPECT_EQ(std::ssize(gated.hits), loudEnough);
    input.streamPreChain = true;
    EXPECT_EQ(analyze(track.mix, input).hits, gated.hits);
}

TEST(AnalyzeLane, MeasuresTomPitchAndHatOpenness)
{
    // The openness field holds the pitch in Hz for a tom and the openness for a hat; a snare
    // leaves it at notMeasured. at(0) throws if the stroke was missed.
    const auto valueOf = [](drums::Stroke stroke, int lane) {
        return analyze(drums::renderTrack(drums::pulse(stroke, 1, 1.0), 44100.0).mix, inputAt(), nullptr, lane)
            .hits.at(0)
            .openness;
    };
    for (const float hz : {drums::floorTomHz, drums::highTomHz})
        EXPECT_NEAR(valueOf({.drum = drums::Drum::Tom, .pitchHz = hz}, core::Lane::Toms), hz, 0.08f * hz);
    // A high tom struck while a louder floor tom rings, at its own pitch and not at the ring's.
    const std::vector<drums::Note> floorThenHigh{
        {0.25, {.drum = drums::Drum::Tom, .force = 0.95f, .pitchHz = drums::floorTomHz}},
        {0.4, {.drum = drums::Drum::Tom, .force = 0.7f, .pitchHz = drums::highTomHz}}};
    const auto fill = analyze(drums::renderTrack(floorThenHigh, 44100.0).mix, inputAt(), nullptr, core::Lane::Toms);
    ASSERT_EQ(fill.hits.size(), 2u);
    EXPECT_NEAR(fill.hits[1].openness, drums::highTomHz, 0.08f * drums::highTomHz);
    const float closed = valueOf({.drum = drums::Drum::HiHat}, core::Lane::Hat);
    EXPECT_GE(closed, 0.0f);
    EXPECT_GT(valueOf({.drum = drums::Drum::HiHat, .openness = 1.0f}, core::Lane::Hat), closed + 0.3f);
    EXPECT_EQ(valueOf({}, core::Lane::Snare), Hit::notMeasured);
}

TEST(AnalyzeLane, ConfirmsSeedsAndKeepsARowForEach)
{
    const auto track = snareTrack(96000.0, 4);
    const auto onsets = track.onsets();
    auto input = inputAt(96000.0);
    input.start = 5000;
    // Seeds come in no order and count from the audio's start. Two lie at the fourth stroke one
    // frame apart, one at the first, one at the second with too low a probability, and one 9000
    // frames, 94 ms, before the third, where no stroke begins.
    input.seeds =
        std::make_shared<const std::vector<SeedCandidate>>(std::vector<SeedCandidate>{{onsets[3] + 400, 0.99f, 0.5f},
                                                                                      {onsets[3] + 401, 0.1f, 0.5f},
                                                                                      {onsets[0] - 400, 0.99f, 0.5f},
                                                                                      {onsets[1], 0.9f, 0.5f},
                                                                                      {onsets[2] - 9000, 0.99f, 0.5f}});
    input.seedMinStrength = 0.1f;
    input.seedSensitivity = 0.5f; // needs a probability of 0.969
    const auto results = analyze(track.mix, input);

    expectOnsets(results.hits, {onsets[0], onsets[3]}, input);
    // Five seeds give four rows in order of position, as the two at the fourth stroke share one.
    // Row 1 fails for its 0.9 against 0.969, row 2 for its strength.
    ASSERT_EQ(results.candidates.size(), 4u);
    EXPECT_EQ(results.candidates[1].probability, 0.9f);
    EXPECT_LT(results.candidates[2].hit.strength, 0.1f);
}

// A hat's stem may carry the softer attack of a snare struck a few milliseconds before the hat; the kit model's time
// lies within a few milliseconds of the hat. The map places each hat at its own stroke.
TEST(AnalyzeLane, PlacesAKitSeedAtItsOwnStrokePastAnotherDrumsAttack)
{
    constexpr int millisecond = 44;
    const test::Signal hat = test::shortStroke(drums::Drum::HiHat, 44100, 0.1);
    test::Signal bleed = test::shortStroke(drums::Drum::Snare);
    bleed.resize(3 * millisecond);
    // Fades the snare to nothing over its 3 ms, so that the cut does not make an attack of its
    // own.
    for (std::size_t i = 0; i < bleed.size(); ++i)
        bleed[i] *= 1.0f - static_cast<float>(i) / static_cast<float>(bleed.size());

    const std::vector<std::int64_t> hats{8200, 20000, 32000};
    for (const int gapMs : {4, 5, 7}) {
        SCOPED_TRACE(gapMs);
        auto track = test::trackOf(hat, hats, 40000);
        std::vector<SeedCandidate> seeds;
        // The seeds lie 2 ms before the first hat, on the second and 2 ms after the third. The
        // snare peaks at half the hat's level and begins gapMs earlier; at 4 ms it ends 1 ms
        // before the hat.
        for (std::size_t i = 0; i < hats.size(); ++i) {
            test::mixInto(track, bleed, hats[i] - gapMs * millisecond, 0.5f * test::peak(hat) / test::peak(bleed));
            seeds.push_back({hats[i] + (static_cast<std::int64_t>(i) - 1) * 2 * millisecond, 0.99f, 0.5f});
        }
        auto input = inputAt();
        input.seeds = std::make_shared<const std::vector<SeedCandidate>>(seeds);
        expectOnsets(analyze(track, input, nullptr, core::Lane::Hat).hits, hats, input);
    }
}

TEST(CandidateConfirmer, HoldsALaneModelToTheTrackersLimits)
{
    auto input = inputAt();
    input.detect.peakRatio = 0.5f + 1.86f * 0.2f;
    auto audio = test::noise(16000);
    std::fill(audio.begin() + 12000, audio.end(), 0.01f);
    BufferPcmSource source(audio);
    DetectionSignal signal(1, 0, 256);
    HitBuilder builder(source, core::Lane::Snare, input, nullptr);
    LaneResults results;
    CandidateConfirmer confirmer(input, signal, builder, results);
    // Hits are placed 1024 frames behind a detection. 3000 and 5200 pass, 2200 frames apart; 4851
    // is only 1851 frames, 42 ms, after the first and too close. 9000 has too low a probability,
    // 14000 lies where the audio is constant, and 15500 would be placed at 16524, past the end.
    for (const SeedCandidate& detection : {SeedCandidate{3000, 0.999f, 0.5f},
                                           {4851, 0.999f, 0.5f},
                                           {5200, 0.999f, 0.5f},
                                           {9000, 0.6f, 0.5f},
                                           {14000, 0.999f, 0.5f},
                                           {15500, 0.999f, 0.5f}})
        confirmer.add(detection);
    // Detections can be added before their audio; confirmDue runs once the audio has been
    // appended.
    signal.append({audio, 0});
    confirmer.confirmDue();

    EXPECT_EQ(positionsOf(results.hits), (std::vector<std::int64_t>{4024, 6224}));
    // Rejected detections are marked too, which makes five; the sixth lies past the end and has no
    // column.
    EXPECT_EQ(std::ranges::count(results.columns, FeatureColumn::Candidate, &FeatureColumn::marks), 5);
    EXPECT_EQ(results.columns[4024 / 256].candidateDetail, 65535);
    // 4024 lies in column 15, which begins at 3840, so the offset is 184.
    EXPECT_EQ(results.columns[4024 / 256].candidateOffset, 4024 % 256);
}

TEST(HitTails, ComeFromTheLoudestIsolatedHits)
{
    // 6615 frames are 150 ms and still count as far enough apart. The two loudest hits are one
    // frame closer than that and rule each other out. The rest come loudest first.
    const std::vector<Hit> hits{{0, 0.2f}, {6615, 0.5f}, {20000, 0.9f}, {26614, 0.9f}};
    EXPECT_EQ(positionsOf(chooseTailWindows(hits, 44100.0, 1)), (std::vector<std::int64_t>{6615, 0}));

    const auto track = snareTrack(44100.0, 17);
    auto input = inputAt();
    input.collectTails = true;
    const auto results = analyze(track.mix, input);
    // At most 16 tails are kept here, loudest first. In a crescendo of 17 strokes, tails[1] is
    // therefore the last hit but one, hits[15].
    ASSERT_EQ(results.tails.size(), 16u);
    const auto& tail = results.tails[1];
    EXPECT_EQ(tail.position, results.hits[15].position);
    // A tail begins 2303 frames before the hit's position and stops 88 frames, 2 ms, before the
    // next hit's window, so the next attack stays out of it.
    EXPECT_TRUE(
        std::ranges::equal(tail.values, std::ranges::subrange(&track.mix[tail.position - 2303],
                                                              &track.mix[results.hits[16].windowStart(1) - 88])));
}

TEST(HitTails, OfALaneHeardOnlyInFillsComeFromItsCrowdedHitsWhenAsked)
{
    // Hits 5000 frames apart are closer than 150 ms, so none is isolated; the crowded choice takes
    // them all, loudest first.
    const std::vector<Hit> hits{{0, 0.2f}, {5000, 0.9f}, {10000, 0.5f}};
    EXPECT_TRUE(chooseTailWindows(hits, 44100.0, 1).empty());
    EXPECT_EQ(positionsOf(crowdedTailWindows(hits, 1)), (std::vector<std::int64_t>{5000, 10000, 0}));

    // Three tom strokes 120 ms apart, the last the loudest: none lies alone.
    const auto fill = drums::renderTrack(
        drums::crescendo({.drum = drums::Drum::Tom, .pitchHz = drums::floorTomHz}, 3, 0.12, 0.5f), 44100.0, 3.0);
    auto input = inputAt();
    input.collectTails = true;
    EXPECT_TRUE(analyze(fill.mix, input, nullptr, core::Lane::Toms).tails.empty());

    input.crowdedTails = true;
    const auto results = analyze(fill.mix, input, nullptr, core::Lane::Toms);
    ASSERT_EQ(results.hits.size(), 3u);
    ASSERT_EQ(results.tails.size(), 3u);
    EXPECT_EQ(results.tails[0].position, results.hits[2].position);
    const auto& cut = results.tails[1];
    EXPECT_EQ(cut.position, results.hits[1].position);
    EXPECT_TRUE(std::ranges::equal(cut.values, std::ranges::subrange(&fill.mix[cut.position - 2303],
                                                                     &fill.mix[results.hits[2].windowStart(1) - 88])));
}

TEST(LaneResults, MergeOnlyTheColumnsThatWereWalked)
{
    // Columns 9 and 12 hold 1.0 beforehand. The results have 12 columns, and firstColumn says that
    // the walk began at 10, so just 10 and 11 may be written. With 16 bands to a column that makes
    // 32 band values.
    FeatureTrackSet set;
    set.storeColumn(0, 9, {.level = 1.0f});
    set.storeColumn(0, 12, {.level = 1.0f});
    mergeLaneFeatures(set, 0,
                      {.columns = std::vector<FeatureColumn>(12, {.level = 0.5f}),
                       .bands = std::vector<std::uint16_t>(12 * 16, 7),
                       .firstColumn = 10});
    for (const auto& [column, level] : {std::pair{9, 1.0f}, {10, 0.5f}, {11, 0.5f}, {12, 1.0f}})
        EXPECT_EQ(set.columns[0][column].level, level);
    EXPECT_EQ(std::ranges::count(set.bands[0], 7), 32);
}

TEST(LaneRender, FetchesListedWindowsFromABufferAndStopsWhenCancelled)
{
    const auto track = snareTrack(48000.0);
    juce::AudioBuffer<float> buffer(1, static_cast<int>(track.mix.size()));
    buffer.copyFrom(0, 0, track.mix.data(), buffer.getNumSamples());
    auto input = inputAt();

    PreChainResult whole, listed;
    // The buffer is at 48 kHz and the analysis at 44.1 kHz, so the hits are compared with the
    // onsets of the same track rendered at 44.1 kHz.
    ASSERT_TRUE(renderLanePreChainFromBuffer(buffer, 48000.0, 44100.0, core::Lane::Snare, input, {}, whole));
    expectOnsets(whole.lanes.hits, snareTrack().onsets(), input);

    // A reference into whole, so it must not be used once whole is passed to the cancelled render
    // below.
    const Hit& hit = whole.lanes.hits[1];
    // The position before the timeline is dropped and the repeated one is fetched once, which
    // leaves one window.
    input.captureAt = {-5, hit.position, hit.position};
    ASSERT_TRUE(
        renderLanePreChainFromBuffer(buffer, 48000.0, 44100.0, core::Lane::Snare, input, {.useList = true}, listed));
    ASSERT_EQ(listed.lanes.windowRefs.size(), 1u);
    EXPECT_TRUE(std::ranges::equal(
        listed.windowRing->matchingWindow(listed.lanes.windowRefs[0].serial, core::Lane::Snare, hit.position),
        whole.windowRing->windowOf(hit.captureSerial)));

    std::atomic<bool> cancel{false};
    // The progress callback raises the cancel flag once more than half is done. The render then
    // returns false, and its result is marked failed and has no ring.
    const RenderOptions stopHalfway{.cancel = &cancel, .progress = [&](double fraction) { cancel = fraction > 0.5; }};
    EXPECT_FALSE(renderLanePreChainFromBuffer(buffer, 48000.0, 48000.0, core::Lane::Snare, input, stopHalfway, whole));
    EXPECT_TRUE(whole.failed && !whole.windowRing);
    EXPECT_LT(whole.lanes.hits.size(), 8u);
}

} // namespace
} // namespace bt6::map
