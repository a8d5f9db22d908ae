#include "hosting/BTPluginHost.h"
#include "hosting/port/VirtualMidiOutputPort.h"

#include "HostingFixtures.h"
#include "processor/RunningInstance.h"
#include "processor/block/BlockRenderer.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <numbers>

namespace bt6::test {
namespace {

constexpr float toneLevel = 0.25f; ///< the test synth's, at its full gain

/// Counts the messages that reach the virtual port.
class CountingBackend final : public FeedBackend {
public:
    midi::FeedPresence open(std::string&) override { return midi::FeedPresence::Usable; }
    void send(const midi::ChannelMessage& message) override
    {
        if ((message.status & 0xF0) == midi::ChannelMessage::NoteOn)
            ++noteOns;
    }

    std::atomic<int> noteOns{0};
};

/// An instance with the test synth hosted and its Aux output silenced, so that what is heard is the note's pitch.
struct HostedInProcessor : testing::Test {
    HostedInProcessor()
    {
        auto made = std::make_unique<CountingBackend>();
        backend = made.get();
        port = std::make_shared<VirtualMidiOutputPort>(std::move(made));
        instance.emplace(Extensions{.hostedInstrument = synth, .midiPort = std::make_shared<FeedClient>(port)});
    }

    void SetUp() override
    {
        std::optional<juce::String> error;
        synth->loadAsync(toneSynthDescription(), [&](const juce::String& text) { error = text; });
        ASSERT_TRUE(pumpUntil([&] { return error.has_value(); }));
        ASSERT_TRUE(error->isEmpty()) << *error;
        synth->setOutputGain(2, -200.0f);
        synth->setOutputGain(3, -200.0f);
        instance->host.prepare(RunningInstance::rate, RunningInstance::blockSize);
        instance->set("master.plugin.on", 1.0f);
    }

    /// The main output's left channel for a snare hit, after the block in which it is played.
    Signal hitAt(float crossfadePercent)
    {
        instance->set("master.xfade", crossfadePercent);
        const Signal silence(RunningInstance::blockSize);
        instance->host.play(silence);
        instance->processor.renderer().midiOutput.postTestNote(core::Lane::Snare, 0.8f, -1);
        instance->host.play(silence);
        return instance->host.play(Signal(8 * RunningInstance::blockSize)).channels[0];
    }

    static float peakOf(const Signal& signal)
    {
        float peak = 0.0f;
        for (const float sample : signal)
            peak = std::max(peak, std::abs(sample));
        return peak;
    }

    std::shared_ptr<BTPluginHost> synth = std::make_shared<BTPluginHost>();
    CountingBackend* backend = nullptr;
    std::shared_ptr<VirtualMidiOutputPort> port;
    std::optional<RunningInstance> instance;
};

TEST_F(HostedInProcessor, TheCrossfadeGivesTheDrumsBothOrThePluginAlone)
{
    // No set is loaded, so the drums are silent and the plug-in is all there is to hear.
    EXPECT_EQ(peakOf(hitAt(0.0f)), 0.0f);
    EXPECT_NEAR(peakOf(hitAt(100.0f)), toneLevel, 0.01f);
    EXPECT_NEAR(peakOf(hitAt(50.0f)), toneLevel * std::sin(std::numbers::pi_v<float> / 4.0f), 0.01f);
}

TEST_F(HostedInProcessor, ThePortCarriesTheNotesOfRealTimeBlocksOnly)
{
    instance->processor.context().extensions.midiPort->setEnabled(true);
    hitAt(100.0f);
    for (int spins = 0; spins < 2'000'000 && backend->noteOns == 0; ++spins)
        std::this_thread::yield();
    EXPECT_EQ(backend->noteOns, 1);

    instance->processor.setNonRealtime(true);
    hitAt(100.0f);
    instance->processor.setNonRealtime(false);
    hitAt(100.0f);
    for (int spins = 0; spins < 2'000'000 && backend->noteOns < 2; ++spins)
        std::this_thread::yield();
    EXPECT_EQ(backend->noteOns, 2);
}

TEST_F(HostedInProcessor, TheFirstSixteenOutputsFollowTheirMixParameters)
{
    instance->set("pmix.ch3.gain", 16.0f);
    instance->set("pmix.ch16.gain", 72.0f);
    instance->host.play(Signal(RunningInstance::blockSize));
    instance->processor.timerCallback();
    EXPECT_EQ(synth->outputGain(2), -6.0f);
    EXPECT_EQ(synth->outputGain(15), 1.0f);
    EXPECT_EQ(synth->outputGain(0), 0.0f);
}

} // namespace
} // namespace bt6::test
