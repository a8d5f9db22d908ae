/*
 * Checks that a synth hosted in the standalone program is heard in an export from the first drum
 * hit on, with pure silence before it. The fixture switches the synth in, loads a snare set and
 * offers steps to load a recording, host the synth and export. The test plays the recording
 * through the audio callback first, then exports it twice, so that anything left sounding by an
 * earlier pass would show up in the silence.
 */
#include "hosting/BTPluginHost.h"

#include "HostingFixtures.h"
#include "drums/Track.h"
#include "processor/Loadout.h"
#include "processor/block/BlockRenderer.h"
#include "processor/standalone/StandaloneWorkflow.h"
#include "support/MessageLoop.h"
#include "support/gui/StandaloneInstance.h"

#include <gtest/gtest.h>

namespace bt6::test {
namespace {

constexpr int rate = 44100;
constexpr double firstHitSeconds = 0.5;

float peakOf(std::span<const float> samples)
{
    float peak = 0.0f;
    for (const float sample : samples)
        peak = std::max(peak, std::abs(sample));
    return peak;
}

/// The standalone program with the test synth hosted on the master strip and heard alone, as the user sets it up
/// before an export.
struct HostedExport : testing::Test {
    void hostSynth()
    {
        // Stays unset until the loader answers; an empty text is success.
        std::optional<juce::String> error;
        synth->loadAsync(toneSynthDescription(), [&](const juce::String& text) { error = text; });
        ASSERT_TRUE(pumpUntil([&] { return error.has_value(); }));
        ASSERT_TRUE(error->isEmpty()) << *error;
    }

    void SetUp() override
    {
        auto& context = processor->context();
        params::setValueNotifying(context.parameters, "master.plugin.on", 1.0f);
        params::setValueNotifying(context.parameters, "master.xfade", 100.0f);
        // Taken after the parameters are set and held while the set is loaded into the snare lane.
        const juce::ScopedLock state(context.stateLock);
        const auto set = drums::writeSet(scratchPath("Snare.qub"));
        ASSERT_EQ(processor->loadout().loader.loadQubNow(core::Lane::Snare, set).error, "");
    }

    void load(const drums::Track& track)
    {
        const auto file = writeRecording(scratchPath("take.wav"), track.mix, rate, 1);
        ASSERT_EQ(workflow.standaloneLoadFile(file), "");
        // Loading goes on after the call returns, so the loop is pumped until the status is no
        // longer busy.
        ASSERT_TRUE(pumpUntil([&] { return !workflow.standaloneFileStatus().busy; }));
        ASSERT_TRUE(workflow.standaloneFileStatus().exportReady);
    }

    /// An export of the mono recording.
    Signal exported()
    {
        // The counter gives every export a file of its own: export1.wav, then export2.wav.
        auto exported = exportRecording(workflow, juce::File(scratchPath("export" + std::to_string(++exports) + ".wav")));
        EXPECT_EQ(exported.failure, "");
        return std::move(exported.interleaved);
    }

    // Members are built in this order and destroyed in reverse: the processor needs the synth, and
    // the workflow reference needs the processor.
    std::shared_ptr<BTPluginHost> synth = std::make_shared<BTPluginHost>();
    std::unique_ptr<Brontal6AudioProcessor> processor =
        makeStandaloneInstance(core::systemClock(), {.hostedInstrument = synth});
    StandaloneWorkflow& workflow = processor->standalone();
    int exports = 0;
};

TEST_F(HostedExport, TheInstrumentSoundsFromTheFirstHitAndNotBefore)
{
    const auto track =
        drums::renderTrack(drums::pulse({.drum = drums::Drum::Snare}, 4, 0.5, firstHitSeconds), rate, 2.5);
    load(track);
    hostSynth();
    // The user plays the recording through the device to its end, then exports it.
    juce::AudioBuffer<float> block(processor->getTotalNumOutputChannels(), 512);
    juce::MidiBuffer midi;
    block.clear();
    processor->processBlock(block, midi);
    workflow.togglePlayback();
    float heard = 0.0f;
    // Runs one second past the end of the recording.
    for (int at = 0; at < std::ssize(track.mix) + rate; at += 512) {
        block.clear();
        processor->processBlock(block, midi);
        heard = std::max(heard, block.getMagnitude(0, 0, 512));
    }
    EXPECT_GT(heard, 0.1f);

    for (int round = 0; round < 2; ++round) {
        const auto left = exported();
        const auto firstHit = static_cast<std::size_t>(track.onsets().front());
        // Keeps the windows below inside the export. A hit at 0.5 s is frame 22050, so more than
        // 26460 samples are needed.
        ASSERT_GT(left.size(), firstHit + rate / 10);
        // Exactly zero up to 10 ms before the hit, frames 0 to 21608 for a hit at 22050.
        EXPECT_EQ(peakOf(std::span(left).first(firstHit - rate / 100)), 0.0f) << round;
        EXPECT_GT(peakOf(std::span(left).subspan(firstHit, rate / 50)), 0.1f) << round;
    }
}

} // namespace
} // namespace bt6::test
