/*
 * Drives a plug-in host with a real test synth, from loading and rendering to metering, saving,
 * restoring, its window and its removal. Loads finish through the message loop, so a test starts
 * one and then pumps the loop until the callback or the new instance shows up. The fixture gives
 * each test a prepared host with the synth already in it, and a second host is built where a state
 * is restored or a host is deleted. Sound is judged by measuring the pitch and peak of the left
 * channel. The threaded tests keep the loop running on the test's own thread while another thread
 * saves or deletes.
 */
#include "hosting/BTPluginHost.h"

#include "HostingFixtures.h"
#include "support/AllocationGuard.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <bit>
#include <numbers>
#include <thread>

namespace bt6 {
namespace {

constexpr double rate = 44100.0;
constexpr int blockFrames = 128;
constexpr int snareNote = 38;
// A factor of 10^-10, far too little for a muted pair to disturb the pitch or peak measured on the
// other one.
constexpr float silentDb = -200.0f;

/// A host with the test synth loaded and its outputs set apart: Main is channels 0 and 1, Aux 2 and 3.
class HostedSynth : public ::testing::Test {
protected:
    void SetUp() override
    {
        host.prepare(rate, blockFrames);
        load(host);
    }

    static void load(BTPluginHost& into)
    {
        // Static and given its host, so that tests can also fill a host other than the fixture's.
        const auto description = test::toneSynthDescription();
        ASSERT_TRUE(description.name.isNotEmpty()) << test::toneSynthBundle().getFullPathName();
        // Unset means no answer yet, an empty text means success, and any other text is the reason
        // for a failure.
        std::optional<juce::String> error;
        into.loadAsync(description, [&](const juce::String& text) { error = text; });
        ASSERT_TRUE(test::pumpUntil([&] { return error.has_value(); }));
        ASSERT_TRUE(error->isEmpty()) << *error;
    }

    void setGains(float mainDb, float auxDb)
    {
        for (int channel = 0; channel < 4; ++channel)
            host.setOutputGain(channel, channel < 2 ? mainDb : auxDb);
    }

    /// Plays the note at the start and renders `blocks` blocks; the left channel of all of them.
    std::vector<float> play(int blocks)
    {
        std::vector<float> left;
        // A note-on at frame 0 with velocity 100. No note-off follows, so the note is held through
        // all the blocks.
        const midi::MidiEvent noteOn{0, {0x90, snareNote, 100}};
        for (int block = 0; block < blocks; ++block) {
            const auto events = block == 0 ? std::span(&noteOn, 1) : std::span<const midi::MidiEvent>();
            engine::ConstStereoSpan out;
            {
                // Only the render is under the guard. The vector's growth below may allocate, so
                // the result is declared outside and copied once the guard is gone.
                const test::AllocationGuard guard;
                out = host.render(events, blockFrames);
            }
            EXPECT_FALSE(out.empty());
            left.insert(left.end(), out.left.begin(), out.left.end());
        }
        return left;
    }

    BTPluginHost host;
};

/// From the first to the last upward zero crossing, each placed between its two samples.
double pitchHz(std::span<const float> signal)
{
    std::vector<double> crossings;
    // A straight line between the two samples gives the fraction: -0.1 at index 7 followed by 0.3
    // at index 8 crosses at 7 + 0.1 / 0.4 = 7.25.
    for (std::size_t i = 1; i < signal.size(); ++i)
        if (signal[i - 1] < 0.0f && signal[i] >= 0.0f)
            crossings.push_back(static_cast<double>(i - 1) + signal[i - 1] / (signal[i - 1] - signal[i]));
    if (crossings.size() < 2)
        return 0.0;
    // N crossings enclose N - 1 whole periods. Their distance is in samples, and dividing by the
    // rate makes it seconds.
    return static_cast<double>(crossings.size() - 1) / ((crossings.back() - crossings.front()) / rate);
}

float peakOf(std::span<const float> signal)
{
    float peak = 0.0f;
    for (const float sample : signal)
        peak = std::max(peak, std::abs(sample));
    return peak;
}

TEST_F(HostedSynth, NamesItsOutputsAndPairsThem)
{
    EXPECT_EQ(host.outputNames(), (std::vector<std::string>{"Main L", "Main R", "Aux L", "Aux R"}));
    // The left channel of a pair answers 1 and the right one 2. Channel 4 lies past the synth's
    // four outputs and answers 0.
    EXPECT_EQ(host.outputRole(0), 1);
    EXPECT_EQ(host.outputRole(1), 2);
    EXPECT_EQ(host.outputRole(3), 2);
    EXPECT_EQ(host.outputRole(4), 0);
    EXPECT_EQ(host.pluginName(), "Test Tone Synth");
    EXPECT_EQ(host.loaderState(), 1u | 3u << 8);
}

TEST_F(HostedSynth, PlaysTheNoteAtItsPitchOnMain)
{
    // Both pairs end up in the same stereo output, so Aux is muted to leave Main's tone alone in
    // the measurement.
    setGains(0.0f, silentDb);
    const auto main = play(80);
    // The note starts with the block.
    EXPECT_GT(std::abs(main[3]), 0.0f);
    // After the first block, over which the gains ramp to where they were set.
    const auto steady = std::span(main).subspan(blockFrames);
    // Note 38 is 440 * 2^((38 - 69) / 12) = 73.42 Hz. The 79 blocks left are 10112 frames, about
    // 16 periods to average over.
    EXPECT_NEAR(pitchHz(steady), 73.42, 0.05);
    EXPECT_NEAR(peakOf(steady), 0.25f, 0.002f);
    EXPECT_GT(host.outputLevel(0), 0.2f);
    EXPECT_LE(host.outputLevel(0), 0.25f);
}

TEST_F(HostedSynth, PlaysTheOctaveOnAuxAtItsGain)
{
    setGains(silentDb, -6.0f);
    const auto aux = play(80);
    const auto afterRamp = std::span(aux).subspan(blockFrames);
    EXPECT_NEAR(pitchHz(afterRamp), 146.83, 0.1);
    // -6 dB is a factor of 10^(-6 / 20) = 0.501, so the synth's peak of 0.25 comes out near 0.125.
    EXPECT_NEAR(peakOf(afterRamp), 0.25f * 0.501f, 0.002f);
    EXPECT_GT(host.outputLevel(2), 0.1f);
    EXPECT_LE(host.outputLevel(2), 0.25f * 0.502f);
    // The synth still plays on Main, but the meters read the level after the gain, so a muted
    // channel shows next to nothing.
    EXPECT_LT(host.outputLevel(0), 0.01f);
}

TEST_F(HostedSynth, MetersDecayWhileItIsNotHeard)
{
    setGains(0.0f, 0.0f);
    // From rest, and after it the meters that a block raised.
    host.decayMeters();
    EXPECT_EQ(host.outputLevel(1), 0.0f);
    play(4);
    // Nothing is rendered between the two readings, so the fall is that of exactly one decay step.
    const float before = host.outputLevel(1);
    ASSERT_GT(before, 0.0f);
    host.decayMeters();
    EXPECT_FLOAT_EQ(host.outputLevel(1), before * OutputMixer::meterDecay);
}

TEST_F(HostedSynth, RefusesABlockLongerThanItWasPreparedFor)
{
    // The synth is loaded here, so only the length, 256 frames against 128, can be the cause.
    // After the unload the length is right and only the instance is lacking.
    EXPECT_TRUE(host.render({}, blockFrames * 2).empty());
    host.unload();
    EXPECT_TRUE(host.render({}, blockFrames).empty());
    EXPECT_FALSE(host.hasInstance());
    EXPECT_TRUE(host.pluginName().isEmpty());
}

TEST_F(HostedSynth, ANewHostRestoresThePluginItsParameterAndTheGains)
{
    host.currentInstance()->getParameters()[0]->setValueNotifyingHost(0.5f);
    host.setOutputGain(2, -6.0f);
    // Channel 20 is beyond the synth's outputs. Its gain must be kept and saved all the same.
    host.setOutputGain(20, 1.5f);
    const auto saved = host.captureState(true);
    EXPECT_TRUE(saved.loaded);
    EXPECT_TRUE(saved.switchedOn);
    EXPECT_EQ(saved.formatFlag, 1);
    EXPECT_EQ(saved.name, "Test Tone Synth");
    ASSERT_EQ(saved.values.size(), 24u);
    // The gains are saved as the bit patterns of floats, and the word at index 2 belongs to
    // channel 2.
    EXPECT_EQ(std::bit_cast<float>(saved.values[2]), -6.0f);
    EXPECT_NE(host.poll() & BTPluginHost::PluginParameterChanged, 0u);

    BTPluginHost restored;
    restored.prepare(rate, blockFrames);
    restored.restoreState(saved);
    // The instance is made later by the message loop. A save in the meantime must hand back the
    // state being restored, or the user's settings would be lost.
    EXPECT_EQ(restored.captureState(true), saved) << "saved again before the plug-in has been made";
    ASSERT_TRUE(test::pumpUntil([&] { return restored.hasInstance(); }));
    EXPECT_FLOAT_EQ(restored.currentInstance()->getParameters()[0]->getValue(), 0.5f);
    EXPECT_EQ(restored.outputGain(2), -6.0f);
    EXPECT_EQ(restored.outputGain(20), 1.5f);
    EXPECT_EQ(restored.captureState(true), saved);
}

TEST_F(HostedSynth, AMissingPluginIsKeptAsSavedWithItsNameAndTheFlagRaised)
{
    auto saved = host.captureState(false);
    // Only the path is changed, so the name expected below can come from nowhere but the saved
    // state.
    saved.fileOrIdentifier = test::scratchPath("gone/Test Tone Synth.vst3");

    BTPluginHost restored;
    restored.restoreState(saved);
    test::pumpPending();
    EXPECT_FALSE(restored.hasInstance());
    EXPECT_TRUE(restored.pluginMissing());
    EXPECT_TRUE(restored.statusFlag());
    EXPECT_EQ(restored.pluginName(), "Test Tone Synth");
    EXPECT_EQ(restored.captureState(true), saved);
    EXPECT_EQ(restored.captureState(false), saved);

    // An explicit unload gives up the kept state too, so the next save no longer carries the
    // missing plug-in.
    restored.unload();
    EXPECT_FALSE(restored.pluginMissing());
    EXPECT_FALSE(restored.statusFlag());
    EXPECT_FALSE(restored.captureState(false).loaded);
}

TEST_F(HostedSynth, ASaveFromAnotherThreadWaitsForTheMessageThread)
{
    std::optional<state::HostedInstrumentState> saved;
    std::atomic<bool> done = false;
    std::thread saving([&] {
        saved = host.captureState(true);
        done = true;
    });
    // The save needs this thread to serve messages. Joining before pumping would leave each thread
    // waiting for the other.
    EXPECT_TRUE(test::pumpUntil([&] { return done.load(); }));
    saving.join();
    EXPECT_EQ(saved->name, "Test Tone Synth");
}

// A plug-in wrapper deletes its processor, and the host with it, on the host's own thread while that thread holds the
// message manager's lock. The synth, built on JUCE, takes its own lock as it goes, which only our message thread can
// grant: deleted there and then, neither would ever go on.
TEST_F(HostedSynth, AHostDeletedUnderTheMessageLockLetsItsPluginGoOnTheMessageThread)
{
    auto doomed = std::make_unique<BTPluginHost>();
    doomed->prepare(rate, blockFrames);
    load(*doomed);
    ASSERT_TRUE(doomed->hasInstance());
    std::atomic<bool> deleted = false;
    std::thread wrapper([&] {
        // The lock is granted only by a running message loop, which is why the test pumps before
        // it joins.
        const juce::MessageManagerLock lock;
        doomed.reset();
        deleted = true;
    });
    EXPECT_TRUE(test::pumpUntil([&] { return deleted.load(); }));
    wrapper.join();
    // Lets whatever the deletion handed over to this thread run before the test ends.
    test::pumpPending();
}

TEST_F(HostedSynth, ALaterLoadWinsOverAnEarlierOne)
{
    const auto description = test::toneSynthDescription();
    std::vector<juce::String> answers;
    int calls = 0;
    // This callback must never run: it counts calls, and one answer in all is expected. The extra
    // pump below gives a late one its chance to show.
    host.loadAsync(description, [&](const juce::String&) { ++calls; });
    host.unload();
    host.loadAsync(description, [&](const juce::String& error) {
        ++calls;
        answers.push_back(error);
    });
    ASSERT_TRUE(test::pumpUntil([&] { return !answers.empty(); }));
    test::pumpPending();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(host.hasInstance());
}

TEST_F(HostedSynth, TheWindowOpensWithThePluginsNameAndClosesWithItsOwner)
{
    juce::Component owner;
    host.setOwnerComponent(&owner);
    for (int round = 0; round < 3; ++round) {
        ASSERT_TRUE(host.openEditorWindow(true));
        EXPECT_TRUE(host.isEditorWindowOpen());
        host.releaseOwner(&owner);
        EXPECT_FALSE(host.isEditorWindowOpen());
        host.setOwnerComponent(&owner);
    }
    // Releasing a component that is not the owner must leave the window alone.
    juce::Component stranger;
    host.openEditorWindow(true);
    host.releaseOwner(&stranger);
    EXPECT_TRUE(host.isEditorWindowOpen());
}

// While its window is open the plug-in's editor keeps waking our run loop. Removed in the midst of that, the plug-in
// must not take the run loop with it.
TEST_F(HostedSynth, RemovedWithItsWindowOpenItGoesAndTheProgramGoesOn)
{
    juce::Component owner;
    host.setOwnerComponent(&owner);
    for (int round = 0; round < 10; ++round) {
        ASSERT_TRUE(host.openEditorWindow(true));
        // The condition never holds, so the loop simply runs for the whole time given, with the
        // editor active.
        test::pumpUntil([] { return false; }, 150);
        bool removed = false;
        // Posted as a message, so that the unload happens inside the run loop's dispatch and not
        // between two pumps.
        juce::MessageManager::callAsync([&] {
            host.unload();
            removed = true;
        });
        ASSERT_TRUE(test::pumpUntil([&] { return removed; }));
        test::pumpUntil([] { return false; }, 50);
        EXPECT_FALSE(host.isEditorWindowOpen());
        EXPECT_FALSE(host.hasInstance());
        load(host);
    }
}

TEST(BTPluginHost, ALoadThatFailsSaysWhyAndRaisesTheFlag)
{
    // No fixture and no prepare: a load may fail on a bare host, and must still call back.
    BTPluginHost host;
    juce::PluginDescription nowhere;
    nowhere.pluginFormatName = "VST3";
    nowhere.fileOrIdentifier = test::scratchPath("none.vst3");
    std::optional<juce::String> error;
    host.loadAsync(nowhere, [&](const juce::String& text) { error = text; });
    ASSERT_TRUE(test::pumpUntil([&] { return error.has_value(); }));
    EXPECT_TRUE(error->isNotEmpty());
    EXPECT_TRUE(host.statusFlag());
    EXPECT_FALSE(host.hasInstance());
}

} // namespace
} // namespace bt6
