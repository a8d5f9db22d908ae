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

/// The peak of each channel of what the export of a stereo take plays, in dBFS.
std::pair<float, float> exportedPeaks(const Signal& left, const Signal& right, const std::string& name)
{
    const auto processor = makeStandaloneInstance();
    auto& context = processor->context();
    auto& workflow = processor->standalone();
    const int lane = static_cast<int>(core::Lane::Kick);
    processor->loadout().currentLane.setCurrentLane(lane);
    Signal interleaved;
    for (std::size_t i = 0; i < left.size(); ++i)
        interleaved.insert(interleaved.end(), {left[i], right[i]});
    const auto take = drums::writeWav(scratchPath(name + ".wav"), lib::WavData::fromFloat(interleaved, 2, fileRate, 24));
    EXPECT_EQ(workflow.standaloneLoadFile(juce::File(take)), "");
    EXPECT_TRUE(pumpUntil([&] { return !workflow.standaloneFileStatus().busy; }));
    {
        const juce::ScopedLock state(context.stateLock);
        const auto set = drums::writeSet(scratchPath("Kick.qub"), {.drum = drums::Drum::Kick});
        EXPECT_EQ(processor->loadout().loader.loadQubNow(lane, set).error, "");
    }
    EXPECT_TRUE(pumpUntil([&] {
        const juce::ScopedLock state(context.stateLock);
        return !context.map.plans.measuring.laneJobRunning() && context.finishPool.isIdle();
    }));
    const auto exported = exportRecording(workflow, juce::File(scratchPath(name + "-export.wav")));
    EXPECT_EQ(exported.failure, "") << name;
    EXPECT_EQ(exported.channels, 2) << name;
    std::array<float, 2> peaks{};
    for (std::size_t i = 0; i + 1 < exported.interleaved.size(); i += 2)
        for (std::size_t channel = 0; channel < 2; ++channel)
            peaks[channel] = std::max(peaks[channel], std::abs(exported.interleaved[i + channel]));
    return {dsp::gainToDb(peaks[0], -240.0f), dsp::gainToDb(peaks[1], -240.0f)};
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

} // namespace
} // namespace bt6::test
