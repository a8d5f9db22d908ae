#include "processor/standalone/StandaloneWorkflow.h"

#include "drums/Sets.h"
#include "drums/Track.h"
#include "dsp/math/Decibels.h"
#include "processor/Loadout.h"
#include "support/MessageLoop.h"
#include "support/PrivateHome.h"
#include "support/Signals.h"
#include "support/gui/StandaloneInstance.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace bt6::test {
namespace {

constexpr int fileRate = 44100;

/// Kick strokes peaking at -16 dBFS.
drums::Track kickTake()
{
    std::vector<drums::Note> notes;
    for (const double seconds : {0.5, 1.0, 1.5, 2.0, 2.5})
        notes.push_back({seconds, {.drum = drums::Drum::Kick}, dsp::dbToGain(-16.0f) / drums::peakOf(1.0f)});
    return drums::renderTrack(notes, fileRate, 3.2);
}

/// The take as a stereo file, loaded into the standalone program with a set of `drum` on `lane`, once the map has
/// analysed it.
std::unique_ptr<Brontal6AudioProcessor> loadTake(const Signal& left, const Signal& right, const std::string& name,
                                                 int lane, const drums::SetRecipe& set)
{
    auto processor = makeStandaloneInstance();
    auto& context = processor->context();
    auto& workflow = processor->standalone();
    processor->loadout().currentLane.setCurrentLane(lane);
    Signal interleaved;
    for (std::size_t i = 0; i < left.size(); ++i)
        interleaved.insert(interleaved.end(), {left[i], right[i]});
    const auto take = drums::writeWav(scratchPath(name + ".wav"), lib::WavData::fromFloat(interleaved, 2, fileRate, 24));
    EXPECT_EQ(workflow.standaloneLoadFile(juce::File(take)), "");
    EXPECT_TRUE(pumpUntil([&] { return !workflow.standaloneFileStatus().busy; }));
    {
        const juce::ScopedLock state(context.stateLock);
        EXPECT_EQ(processor->loadout().loader.loadQubNow(lane, drums::writeSet(scratchPath(name + ".qub"), set)).error,
                  "");
    }
    EXPECT_TRUE(pumpUntil([&] {
        const juce::ScopedLock state(context.stateLock);
        return !context.map.plans.measuring.laneJobRunning() && context.finishPool.isIdle();
    }));
    return processor;
}

/// The peak of each channel of what the export of a stereo take plays, in dBFS.
std::pair<float, float> exportedPeaks(const Signal& left, const Signal& right, const std::string& name)
{
    const auto processor = loadTake(left, right, name, core::Lane::Kick, {.drum = drums::Drum::Kick});
    const auto exported = exportRecording(processor->standalone(), juce::File(scratchPath(name + "-export.wav")));
    EXPECT_EQ(exported.failure, "") << name;
    EXPECT_EQ(exported.channels, 2) << name;
    std::array<float, 2> peaks{};
    for (std::size_t i = 0; i + 1 < exported.interleaved.size(); i += 2)
        for (std::size_t channel = 0; channel < 2; ++channel)
            peaks[channel] = std::max(peaks[channel], std::abs(exported.interleaved[i + channel]));
    return {dsp::gainToDb(peaks[0], -240.0f), dsp::gainToDb(peaks[1], -240.0f)};
}

/// What the map measured of each hit of the lane: a hi-hat's openness, a tom's pitch.
std::vector<float> measuredArticulations(const Signal& left, const Signal& right, const std::string& name, int lane,
                                         const drums::SetRecipe& set)
{
    const auto processor = loadTake(left, right, name, lane, set);
    const juce::ScopedLock state(processor->context().stateLock);
    std::vector<float> measured;
    for (const auto& hit : processor->context().map.store.trackMap.hitsIn(lane))
        measured.push_back(hit.openness);
    return measured;
}

// A kick recorded to one side of a stereo file, or to both sides in opposite phase, is replaced at the level of the
// same take on both channels: not 6 dB under it, and not by silence.
TEST(StereoTake, IsReplacedAtItsDrumsLevelWhicheverChannelsCarryIt)
{
    const auto track = kickTake();
    const auto& drum = track.mix;
    const Signal silent(drum.size());
    Signal inverted(drum.size());
    std::ranges::transform(drum, inverted.begin(), std::negate{});

    const auto [expectedLeft, expectedRight] = exportedPeaks(drum, drum, "both");
    ASSERT_GT(expectedLeft, -30.0f);
    const struct {
        const char* name;
        const Signal& left;
        const Signal& right;
    } takes[] = {{"left", drum, silent}, {"right", silent, drum}, {"inverted", drum, inverted}};
    for (const auto& take : takes) {
        const auto [left, right] = exportedPeaks(take.left, take.right, take.name);
        EXPECT_NEAR(left, expectedLeft, 0.5f) << take.name;
        EXPECT_NEAR(right, expectedRight, 0.5f) << take.name;
    }
}

// The map measures a hi-hat's openness and a tom's pitch on a drum recorded to one side of a stereo file at half its
// level, or to both sides in opposite phase, as on the same take on both sides: not on the mean, which cancels.
TEST(StereoTake, ItsHitsArticulationsAreMeasuredWhicheverChannelsCarryTheDrum)
{
    const auto strokes = [](drums::Drum drum, auto&& vary) {
        std::vector<drums::Note> notes;
        for (int i = 0; i < 6; ++i) {
            drums::Note note{0.5 + 0.4 * i, {.drum = drum, .force = 0.9f}, dsp::dbToGain(-16.0f) / drums::peakOf(0.9f)};
            vary(note.stroke, i);
            notes.push_back(note);
        }
        return drums::renderTrack(notes, fileRate, 3.2).mix;
    };
    const struct {
        const char* name;
        int lane;
        drums::SetRecipe set;
        Signal drum;
        float tolerance;
    } lanes[] = {
        {"hat", core::Lane::Hat, {.drum = drums::Drum::HiHat, .articulations = drums::hiHatArticulations()},
         strokes(drums::Drum::HiHat, [](drums::Stroke& stroke, int i) { stroke.openness = i % 2 ? 1.0f : 0.0f; }),
         0.05f},
        {"toms", core::Lane::Toms, {.drum = drums::Drum::Tom, .articulations = drums::tomArticulations()},
         strokes(drums::Drum::Tom,
                 [](drums::Stroke& stroke, int i) { stroke.pitchHz = i % 2 ? drums::highTomHz : drums::floorTomHz; }),
         4.0f},
    };
    for (const auto& lane : lanes) {
        const Signal silent(lane.drum.size());
        Signal inverted(lane.drum.size()), half(lane.drum.size());
        std::ranges::transform(lane.drum, inverted.begin(), std::negate{});
        std::ranges::transform(lane.drum, half.begin(), [](float sample) { return 0.5f * sample; });
        const auto expected = measuredArticulations(lane.drum, lane.drum, std::string(lane.name) + "-both", lane.lane,
                                                    lane.set);
        ASSERT_EQ(expected.size(), 6u) << lane.name;
        ASSERT_GT(std::ranges::max(expected), std::ranges::min(expected) + 4.0f * lane.tolerance) << lane.name;
        const struct {
            const char* name;
            const Signal& left;
            const Signal& right;
        } takes[] = {{"left", half, silent}, {"inverted", lane.drum, inverted}};
        for (const auto& take : takes) {
            const auto measured = measuredArticulations(take.left, take.right, std::string(lane.name) + "-" + take.name,
                                                        lane.lane, lane.set);
            ASSERT_EQ(measured.size(), expected.size()) << lane.name << " " << take.name;
            for (std::size_t i = 0; i < expected.size(); ++i)
                EXPECT_NEAR(measured[i], expected[i], lane.tolerance) << lane.name << " " << take.name << " hit " << i;
        }
    }
}

} // namespace
} // namespace bt6::test
