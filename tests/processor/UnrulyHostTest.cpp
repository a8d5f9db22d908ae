/*
 * Drives one plugin instance as a rough host would: an audio thread renders random blocks while a
 * second thread saves and restores state and the test's own thread pumps messages. UnrulyCallback
 * plays both the audio device and the play head, so the transport that the plugin reads is the one
 * the callback has just disturbed. Tallies build up over all bus set-ups and are read once at the
 * end, after the threads have joined.
 */
#include "drums/Track.h"
#include "processor/Brontal6AudioProcessor.h"
#include "support/AllocationGuard.h"
#include "support/MessageLoop.h"
#include "support/gui/KitSession.h"

#include <gtest/gtest.h>

#include <random>
#include <thread>

namespace bt6::test {
namespace {

constexpr int largestBlock = 1024;

/// An audio callback that does all that a host may: any block size, jumps, stops, notes and wild automation.
class UnrulyCallback final : private juce::AudioPlayHead {
public:
    UnrulyCallback(juce::AudioProcessor& target, unsigned seed) : plugin(target), random(seed)
    {
        plugin.setPlayHead(this);
        // Reserved up front because processBlock may add events to this buffer, and growing it
        // there would count as an allocation. Clearing the buffer keeps the storage.
        midi.ensureSize(1 << 16);
    }

    ~UnrulyCallback() override { plugin.setPlayHead(nullptr); }

    void run(int blocks)
    {
        for (int block = 0; block < blocks; ++block) {
            misbehave();
            // One block in ten has 0 or 1 frames; the others have anything from 0 to 1024.
            renderBlock(oneIn(10) ? below(2) : below(largestBlock + 1));
        }
    }

    std::size_t allocations = 0;
    // Goes up once per bad channel, so a block with three bad channels adds 3.
    int blocksNotFinite = 0;
    float loudest = 0.0f;

private:
    // The limit must be above zero, since it is a divisor.
    int below(int limit) { return static_cast<int>(random() % static_cast<unsigned>(limit)); }
    bool oneIn(int chances) { return below(chances) == 0; }

    void misbehave()
    {
        if (oneIn(playing ? 150 : 10))
            playing = !playing;
        // Jumps can land up to 5000 samples before zero, so the input lookup takes the absolute
        // position: -3 reads sample 3.
        if (oneIn(200))
            position = below(static_cast<int>(track.size())) - 5000;

        const auto& parameters = plugin.getParameters();
        for (int change = 0; change < 4; ++change)
            parameters[below(parameters.size())]->setValueNotifyingHost(oneIn(3) ? below(2) : below(1001) / 1000.0f);
    }

    void renderBlock(int frames)
    {
        // Wraps the storage without clearing it, so channels beyond the inputs still hold what
        // earlier blocks left there.
        juce::AudioBuffer<float> block(storage.getArrayOfWritePointers(), plugin.getTotalNumOutputChannels(), frames);
        for (int channel = 0; channel < plugin.getTotalNumInputChannels(); ++channel)
            for (int frame = 0; frame < frames; ++frame)
                block.setSample(channel, frame,
                                track[static_cast<std::size_t>(std::abs(position + frame)) % track.size()]);
        midi.clear();
        // An empty block has no frame to put a note on, and below(0) would divide by zero.
        if (frames > 0 && oneIn(20))
            midi.addEvent(juce::MidiMessage::noteOn(10, 35 + below(17), 0.8f), below(frames));

        {
            const juce::ScopedLock lock(plugin.getCallbackLock());
            // Counts around processBlock alone, so the parameter changes and buffer set-up of the
            // test stay out of the tally.
            const auto callsBefore = allocatorCalls;
            plugin.processBlock(block, midi);
            allocations += allocatorCalls - callsBefore;
        }

        for (int channel = 0; channel < block.getNumChannels(); ++channel)
            blocksNotFinite += !allFinite({block.getReadPointer(channel), static_cast<std::size_t>(frames)});
        loudest = std::max(loudest, block.getMagnitude(0, frames));
        // A stopped transport holds its position, yet the input goes on sounding from that same
        // place.
        position += playing ? frames : 0;
    }

    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setIsPlaying(playing);
        info.setTimeInSamples(position);
        info.setBpm(120.0);
        return info;
    }

    juce::AudioProcessor& plugin;
    std::mt19937 random;
    const Signal track = drums::renderTrack(drums::snarePart(2, 160.0), 44100).mix;
    juce::AudioBuffer<float> storage{2 + 2 * core::laneCount, largestBlock};
    juce::MidiBuffer midi;
    std::int64_t position = 0;
    bool playing = true;
};

/// A rate and the buses that a host chose for it: a stereo or mono track, with every lane output or none.
struct HostSetup {
    double sampleRate;
    juce::AudioChannelSet track;
    // Gives the main output the track's own channel set instead of stereo: the third set-up is
    // mono to stereo, the fourth mono to mono.
    bool mainPairOnly;
    bool laneOutputs;
};

const std::array hostSetups{
    HostSetup{44100.0, juce::AudioChannelSet::stereo(), false, false},
    HostSetup{96000.0, juce::AudioChannelSet::stereo(), false, true},
    HostSetup{22050.0, juce::AudioChannelSet::mono(), false, true},
    HostSetup{48000.0, juce::AudioChannelSet::mono(), true, false},
};

// A failed assertion here returns from this function only, so the caller has to check for fatal
// failures itself.
void prepareFor(juce::AudioProcessor& plugin, const HostSetup& setup)
{
    plugin.releaseResources();
    auto layout = plugin.getBusesLayout();
    layout.inputBuses.getReference(0) = setup.track;
    layout.outputBuses.getReference(0) = setup.mainPairOnly ? setup.track : juce::AudioChannelSet::stereo();
    for (int bus = 1; bus < layout.outputBuses.size(); ++bus)
        layout.outputBuses.getReference(bus) =
            setup.laneOutputs ? juce::AudioChannelSet::stereo() : juce::AudioChannelSet::disabled();
    ASSERT_TRUE(plugin.setBusesLayout(layout));
    plugin.setRateAndBufferSizeDetails(setup.sampleRate, largestBlock);
    plugin.prepareToPlay(setup.sampleRate, largestBlock);
}

class UnrulyHost : public testing::TestWithParam<params::InputMode> {};

TEST_P(UnrulyHost, GetsFiniteAudioFromAnAudioThreadThatNeverAllocates)
{
    const auto plugin = std::make_unique<Brontal6AudioProcessor>();
    const auto start = starterKitState({{"input.mode", static_cast<float>(GetParam())}});
    plugin->setStateInformation(start.getData(), static_cast<int>(start.getSize()));
    // The seed is the mode, so each mode repeats its own random choices on every run; the timing
    // between threads still varies.
    UnrulyCallback callback(*plugin, static_cast<unsigned>(GetParam()));

    for (const auto& setup : hostSetups) {
        ASSERT_NO_FATAL_FAILURE(prepareFor(*plugin, setup));

        for (int round = 0; round < 3; ++round) {
            // Declared before the threads, so that it outlives them: they join first when the
            // round's scope ends.
            std::atomic<int> running = 2;
            const std::jthread audio([&] {
                callback.run(300);
                --running;
            });
            const std::jthread project([&] {
                juce::MemoryBlock saved;
                plugin->getStateInformation(saved);
                // Only the middle round restores state under running audio; the others just save
                // it.
                if (round == 1)
                    plugin->setStateInformation(saved.getData(), static_cast<int>(saved.getSize()));
                --running;
            });
            ASSERT_TRUE(pumpUntil([&] { return running == 0; }, 1'000'000));
        }
    }

    EXPECT_EQ(callback.allocations, 0u);
    EXPECT_EQ(callback.blocksNotFinite, 0);
    // Silence would also be finite, so this shows that sound came through.
    EXPECT_GT(callback.loudest, 0.1f);
}

INSTANTIATE_TEST_SUITE_P(StartingIn, UnrulyHost, testing::Values(params::InputMode::Live, params::InputMode::Drum, params::InputMode::Kit));

} // namespace
} // namespace bt6::test
