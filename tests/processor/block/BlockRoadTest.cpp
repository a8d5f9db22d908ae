/*
 * Plays known signals through a running plugin instance, block by block, and checks the audio,
 * MIDI and latency that come back, often sample for sample. The fixture supplies the host,
 * processor and clock, new for each test; most tests prepare the host, feed it blocks and compare
 * with the input delayed by the lookahead. Where allocation matters, a guard encloses just the
 * processing call, and everything that may allocate happens before it. Time passes only as a test
 * moves the clock, and timer callbacks are called by hand.
 */
#include "processor/block/BlockRoad.h"

#include "drums/Sets.h"
#include "drums/Track.h"
#include "processor/RunningInstance.h"
#include "processor/diagnostics/AudioProbes.h"
#include "processor/host/PrepareRequest.h"
#include "support/AllocationGuard.h"
#include "support/LegacySets.h"
#include "support/MessageLoop.h"
#include "support/PrivateHome.h"
#include "support/gui/NoteOns.h"
#include "support/gui/StateBytes.h"

#include <gtest/gtest.h>

#include <map>
#include <numbers>

namespace bt6::test {

namespace {

struct BlockRoadTest : testing::Test, RunningInstance {
    void loadSnare()
    {
        host.restoreState(stateOf({laneSetsChunk({{core::Lane::Snare, drums::writeSet(scratchPath("snare.qub"))}})}));
    }

    /// Main and lane outputs, all holding `signal`.
    juce::AudioBuffer<float> blockOf(std::span<const float> signal)
    {
        juce::AudioBuffer<float> block(processor.getTotalNumOutputChannels(), static_cast<int>(signal.size()));
        // Lane channels are filled too, so a lane output that ends up silent must have been
        // cleared by the processor and was not merely left alone.
        for (int channel = 0; channel < block.getNumChannels(); ++channel)
            block.copyFrom(channel, 0, signal.data(), block.getNumSamples());
        return block;
    }

    juce::MidiBuffer midi;
};

// Stands in for both the hosted instrument and the MIDI port, and gives a constant 0.5 on both
// sides, so that a blend can be worked out by hand. It must be prepared before it renders, as
// prepare sizes the buffer that render hands out, and frames must not exceed that block size.
struct ConstantInstrument final : HostedInstrument, MidiPort {
    void prepare(double, int blockSize) override { level.assign(static_cast<std::size_t>(blockSize), 0.5f); }
    engine::ConstStereoSpan render(std::span<const midi::MidiEvent> events, int frames) noexcept override
    {
        heard += events.size();
        return {level.data(), level.data(), frames};
    }
    void decayMeters() noexcept override {}
    void setChannelGainDb(int, float) override {}
    std::uint32_t poll() override { return 0; }
    state::HostedInstrumentState captureState(bool) override { return {}; }
    void restoreState(const state::HostedInstrumentState&) override {}
    void setEnabled(bool) override {}
    void send(std::span<const midi::MidiEvent> events, double) noexcept override { sent += events.size(); }

    Signal level;
    // Both count events, not notes, so a note's start and its end add 2.
    std::size_t heard = 0, sent = 0;
};

} // namespace

TEST_F(BlockRoadTest, MonoTracksComeBackLikeStereoOnesAndLaneOutputsStaySilent)
{
    const auto input = noise(20000);
    for (const int outputs : {1, 2}) {
        auto layout = processor.getBusesLayout();
        layout.inputBuses.getReference(0) = juce::AudioChannelSet::mono();
        layout.outputBuses.getReference(0) = juce::AudioChannelSet::canonicalChannelSet(outputs);
        ASSERT_TRUE(processor.setBusesLayout(layout));
        host.prepare(rate, blockSize);

        const auto channels = host.play(input).channels;
        for (int channel = 0; channel < outputs; ++channel)
            EXPECT_LT(errorDb(channels[channel], delayed(input, lookahead)), -100.0) << outputs;

        // The main output takes the first one or two channels, so checking from `outputs` upwards
        // covers just the lanes.
        auto block = blockOf(noise(blockSize));
        processor.processBlock(block, midi);
        for (int channel = outputs; channel < block.getNumChannels(); ++channel)
            EXPECT_EQ(block.getMagnitude(channel, 0, blockSize), 0.0f) << channel;
    }
}

TEST_F(BlockRoadTest, BypassKeepsTheLatency)
{
    // The whole input goes through as one block, so the host has to be prepared for 8192 frames; a
    // larger block than prepared would pass undelayed.
    host.prepare(rate, 8192);
    const auto input = noise(8192);
    auto block = blockOf(input);
    processor.processBlockBypassed(block, midi);

    EXPECT_EQ(Signal(block.getReadPointer(1), block.getReadPointer(1) + 8192), delayed(input, lookahead));
    // Channel 13 lies beyond the main pair, and blockOf filled it with noise, so silence here
    // means that the bypass clears lane outputs.
    EXPECT_EQ(block.getMagnitude(13, 0, 8192), 0.0f);
}

struct PlayedTake {
    Signal left;
    std::vector<NoteOn> notes; ///< with the frame in the take
    int unbegunNoteOffs = 0;   ///< note-offs of a key that no note-on began
    // Note-ons not yet ended, per channel and note number; carried from block to block, so follow
    // must see the blocks in order.
    std::map<std::pair<int, int>, int> sounding;

    void follow(const juce::MidiBuffer& midi)
    {
        for (const auto event : midi) {
            const auto message = event.getMessage();
            // A note-off at count zero is tallied as unbegun and leaves the count at zero: on,
            // off, off ends with 0 sounding and 1 unbegun. JUCE takes a note-on of velocity 0 as a
            // note-off. Other messages may create an entry, but it stays zero and stillSounding
            // ignores it.
            auto& count = sounding[{message.getChannel(), message.getNoteNumber()}];
            if (message.isNoteOn())
                ++count;
            else if (message.isNoteOff() && count == 0)
                ++unbegunNoteOffs;
            else if (message.isNoteOff())
                --count;
        }
    }

    long stillSounding() const
    {
        // Counts keys, so a key begun twice and never ended counts once.
        return std::ranges::count_if(sounding, [](const auto& key) { return key.second != 0; });
    }
};

// The transport runs straight through a bypass: the lanes go on hearing the take, and the output crosses to the input
// as late as the processed sound, and back, without a gap.
TEST_F(BlockRoadTest, ABypassWhileTheTakePlaysLeavesTheLanesAsAPlainPlayAndKeepsTheSoundGoing)
{
    const auto track = drums::renderTrack(drums::rockBeat(4, 110.0), rate);
    // Plays the take from the start and bypasses the blocks that begin in [bypassFrom, bypassTo),
    // given in frames; -1, -1 bypasses none. Set and preparation are done anew each time, so that
    // two plays can be compared sample for sample. Frames after the last whole block are left out.
    const auto play = [&](std::int64_t bypassFrom, std::int64_t bypassTo) {
        loadSnare();
        // Offline, so that every tail the voices stream arrives in time in both plays.
        host.prepare(rate, blockSize, true);
        host.positionSamples = 0;
        host.playing = true;
        PlayedTake take;
        midi.ensureSize(4096);
        for (std::size_t played = 0; played + blockSize <= track.mix.size(); played += blockSize) {
            auto block = blockOf(std::span(track.mix).subspan(played, blockSize));
            midi.clear();
            const auto at = static_cast<std::int64_t>(played);
            {
                // Covers the normal and the bypassed call alike; the copying of audio and notes
                // below allocates and has to stay outside.
                const AllocationGuard guard;
                if (at >= bypassFrom && at < bypassTo)
                    processor.processBlockBypassed(block, midi);
                else
                    processor.processBlock(block, midi);
            }
            // Moves on during the bypass as well, so the plugin sees no jump when it ends.
            host.positionSamples += blockSize;
            take.left.insert(take.left.end(), block.getReadPointer(0), block.getReadPointer(0) + blockSize);
            take.follow(midi);
            for (auto note : noteOnsOf(midi))
                take.notes.push_back({note.time + static_cast<int>(played), note.channel, note.note, note.velocity});
        }
        return take;
    };

    // A whole number of blocks, so that the bypass begins exactly at a block's first frame.
    const std::int64_t on = 172 * blockSize;
    const auto plain = play(-1, -1);
    ASSERT_GE(plain.notes.size(), 8u);
    // One bypass ends in a quiet stretch; the other in the block after one that began a note, so that the note's end
    // comes after the bypass.
    const auto swallowed =
        std::ranges::find_if(plain.notes, [&](const NoteOn& note) { return note.time >= on + blockSize; });
    ASSERT_NE(swallowed, plain.notes.end());
    // Rounds up to the start of the next block: a note anywhere in block 180 gives the start of
    // block 181, which makes block 180 the last one bypassed.
    const std::int64_t justAfterANote = (swallowed->time / blockSize + 1) * blockSize;

    for (const std::int64_t off : {on + 86 * blockSize, justAfterANote}) {
        const auto bypassed = play(on, off);
        // Cut to whole frames: at 44100 Hz, 264.6 becomes 264.
        const auto fade = static_cast<std::int64_t>(0.006 * rate);
        const auto dry = delayed(track.mix, lookahead);
        const auto frames = static_cast<std::int64_t>(bypassed.left.size());
        for (std::int64_t k = 0; k < frames; ++k) {
            // Three regions are told apart. Before the bypass, and from one fade after its end,
            // the output must equal the plain play exactly, which holds only if processing went on
            // underneath. Between the fade-in and the end it must equal the delayed input. Within
            // the two fades the sample is compared with itself, so their shape is not checked
            // here.
            const auto wanted = k < on || k >= off + fade   ? plain.left[static_cast<std::size_t>(k)]
                                : k >= on + fade && k < off ? dry[static_cast<std::size_t>(k)]
                                                            : bypassed.left[static_cast<std::size_t>(k)];
            ASSERT_EQ(bypassed.left[static_cast<std::size_t>(k)], wanted) << k << " of a bypass to " << off;
        }
        // The notes expected from the bypassed play are those of the plain one less any in [on,
        // off): held back, neither delayed nor sent later.
        std::vector<NoteOn> plainOutside;
        for (const auto& note : plain.notes)
            if (note.time < on || note.time >= off)
                plainOutside.push_back(note);
        EXPECT_EQ(bypassed.notes, plainOutside) << off;
        // A note that began before the bypass ends in it; one that the bypass held back does not end, in it or after.
        EXPECT_EQ(bypassed.unbegunNoteOffs, 0) << off;
        // Compared with the plain play and not with zero, as the take may end while a note still
        // sounds.
        EXPECT_EQ(bypassed.stillSounding(), plain.stillSounding()) << off;
    }
    EXPECT_EQ(plain.unbegunNoteOffs, 0);
}

TEST_F(BlockRoadTest, ABlockThatItWasNotPreparedForPassesUntouched)
{
    // One frame more than the host is prepared for. The first pass runs before any preparation,
    // the second after it, and both must return the input exactly, without even the lookahead
    // delay.
    const auto input = noise(blockSize + 1);
    for (const bool prepared : {false, true}) {
        if (prepared)
            host.prepare(rate, blockSize);
        auto block = blockOf(input);
        processor.processBlock(block, midi);
        EXPECT_EQ(Signal(block.getReadPointer(0), block.getReadPointer(0) + input.size()), input);
    }
}

TEST_F(BlockRoadTest, NeverAllocatesEvenWhileItTraces)
{
    loadSnare();
    host.prepare(rate, blockSize);
    // The tracer and the live capture are switched on so that their work in each block falls under
    // the guard too.
    processor.probes().tracer.enabled = true;
    processor.renderer().liveCapture.setArmed(true);

    const auto track = drums::renderTrack(drums::snarePart(2, 120.0), rate);
    midi.ensureSize(4096);
    // The first block alone has the MIDI trigger on, with a note at frame 7. The blend changes
    // from block to block, so parameter changes are covered as well: blocks of 512 frames would
    // give 0, 12, 24. After the loop, `played` is the number of frames processed, not the start of
    // the last block.
    std::size_t notes = 0, played = 0;
    for (; played + blockSize <= track.mix.size(); played += blockSize) {
        auto block = blockOf(std::span(track.mix).subspan(played, blockSize));
        midi.clear();
        if (played == 0)
            midi.addEvent(juce::MidiMessage::noteOn(1, 60, 0.8f), 7);
        set("input.midiTrigger", played == 0 ? 1.0f : 0.0f);
        set("snare.blend", static_cast<float>(played % 100));
        {
            const AllocationGuard guard;
            processor.processBlock(block, midi);
        }
        host.positionSamples += blockSize;
        notes += noteOnsOf(midi).size();
    }

    EXPECT_GE(notes, 4u);
    // Shows that the tracer really recorded; otherwise the guard would have proved nothing about
    // it.
    EXPECT_GT(processor.probes().tracer.records.size(), notes);
    Signal captured;
    processor.renderer().liveCapture.drainInto(captured);
    // The capture holds the raw input with no delay, up to the last whole block.
    EXPECT_EQ(captured, Signal(track.mix.begin(), track.mix.begin() + static_cast<std::ptrdiff_t>(played)));
}

// A host that renders offline calls the block on a thread of its own, which is held to the same rule: the tails that
// the voices need are read, decoded and converted to the session's rate by the streamer.
TEST_F(BlockRoadTest, AnOfflineRenderNeverAllocatesWhileTailsStream)
{
    constexpr int setRate = 48000;
    const auto snare = lib::WavData::fromFloat(drums::render({.drum = drums::Drum::Snare}, setRate), 1, setRate, 16);
    // The same render runs with two kinds of source: a two-channel set as written now, and a
    // legacy file whose audio is FLAC, which has to be decoded as well.
    const std::string sets[] = {
        drums::writeSet(scratchPath("snare.qub"), drums::SetRecipe{.sampleRate = setRate, .channels = 2}),
        LegacyFile({"Qub_v4.0", {{.audio = snare, .flac = true}}}).save(scratchPath("legacy.qub"))};
    const auto track = drums::renderTrack(drums::snarePart(2, 120.0), rate);
    midi.ensureSize(4096);
    for (const auto& set : sets) {
        host.restoreState(stateOf({laneSetsChunk({{core::Lane::Snare, set}})}));
        // The set loads on a pool, so rendering has to wait until the pool is idle and the
        // messages still queued have run.
        ASSERT_TRUE(pumpUntil([&] { return context.loadPool.isIdle(); }));
        pumpPending();
        host.prepare(rate, blockSize, true);
        // A reference to the running counter, so that the check after the render sees its new
        // value; the next line copies the value from before.
        const auto& streamed = context.engine.sampleStreamer().counters().framesWritten;
        const std::uint64_t streamedBefore = streamed;
        for (std::size_t played = 0; played + blockSize <= track.mix.size(); played += blockSize) {
            auto block = blockOf(std::span(track.mix).subspan(played, blockSize));
            midi.clear();
            {
                const AllocationGuard guard;
                processor.processBlock(block, midi);
            }
            host.positionSamples += blockSize;
        }
        // Without any streamed frames the guard would have passed with no tail ever needed.
        EXPECT_GT(streamed, streamedBefore) << set;
    }
}

TEST_F(BlockRoadTest, ATestNoteIsSentOnlyWhileAudioRunsAndAStopEndsIt)
{
    host.prepare(rate, blockSize);
    auto& output = processor.renderer().midiOutput;
    const Signal silence(blockSize);
    host.play(silence);

    output.postTestNote(core::Lane::Toms, 1.0f, 3);
    // With 600 ms between the posting and the next block, the note is dropped, not kept: the later
    // play, after a wait of 100 ms, must bring exactly one note, the second.
    clock.advanceMs(600.0);
    EXPECT_TRUE(host.play(silence).midi.isEmpty());

    output.postTestNote(core::Lane::Toms, 1.0f, 3);
    clock.advanceMs(100.0);
    const auto notes = noteOnsOf(host.play(silence).midi);
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].note, 50);
    EXPECT_EQ(notes[0].velocity, 127);

    // The stop takes effect at the start of the next block, which carries a single event at frame
    // 0.
    host.playing = false;
    const auto ending = host.play(silence).midi;
    ASSERT_EQ(ending.getNumEvents(), 1);
    EXPECT_EQ(ending.getFirstEventTime(), 0);
}

TEST_F(BlockRoadTest, AHostThatStopsCallingNoLongerCountsAsPlaying)
{
    host.prepare(rate, blockSize);
    host.play(Signal(blockSize));
    // 499 ms after the last block the host still counts as playing; 2 ms more, 501 in all, and it
    // does not. The state is checked after a timer callback, as no block arrives to change it.
    clock.advanceMs(499.0);
    processor.timerCallback();
    EXPECT_TRUE(context.engine.hostPlaying());

    clock.advanceMs(2.0);
    processor.timerCallback();
    EXPECT_FALSE(context.engine.hostPlaying());
}

TEST_F(BlockRoadTest, LiveModeShortensTheLatencyOnceTheHostHasStopped)
{
    host.prepare(48000, blockSize);
    host.play(Signal(blockSize));
    set("input.mode", 0.0f);
    processor.timerCallback();
    // The mode has changed, but while the host plays the reported latency stays at 3840 samples,
    // 80 ms at 48000 Hz. Only after the stop does it fall to 95, about 2 ms, and the capture
    // latency stays apart from both.
    EXPECT_EQ(processor.getLatencySamples(), 3840);

    stop();
    EXPECT_EQ(processor.getLatencySamples(), 95);
    EXPECT_EQ(processor.latency().captureLatencySamples(), 4512);
}

TEST_F(BlockRoadTest, AnExportPutsTheDevicesCallsOff)
{
    host.prepare(rate, blockSize);
    processor.prepareRequest().beginExport();
    // Both calls arrive during the export, so the engine keeps its old rate. Ending the export
    // hands back the later one, the prepare with 96000 Hz and 64 frames, and not the release
    // before it.
    processor.releaseResources();
    processor.prepareToPlay(96000.0, 64);

    EXPECT_EQ(context.engine.sampleRate(), rate);
    EXPECT_EQ(processor.prepareRequest().endExport(),
              (PrepareRequest::Call{PrepareRequest::Kind::Prepare, 96000.0, 64, 2}));
}

TEST(HostedInstrument, IsPlayedByTheHitsAndBlendedInAtEqualPower)
{
    const auto instrument = std::make_shared<ConstantInstrument>();
    RunningInstance instance({.hostedInstrument = instrument, .midiPort = instrument});
    instance.set("master.xfade", 50.0f);
    instance.host.prepare(instance.rate, instance.blockSize);
    const Signal input(8192, 0.25f);
    // The crossfade is already at 50, but with the hosted instrument off the input comes through
    // at full level. The last sample is read, well after the start-up delay.
    EXPECT_FLOAT_EQ(instance.host.play(input).channels[0].back(), 0.25f);

    instance.set("master.plugin.on", 1.0f);
    instance.processor.renderer().midiOutput.postTestNote(core::Lane::Kick, 0.5f, -1);
    // Halfway at equal power, each side is scaled by 1/√2: (0.25 + 0.5) / √2 ≈ 0.530. A linear
    // blend would give 0.375.
    EXPECT_NEAR(instance.host.play(input).channels[0].back(), 0.75 / std::numbers::sqrt2, 1e-5);
    // One test note makes two events, and the instrument and the port each receive both.
    EXPECT_EQ(instrument->heard, 2u);
    EXPECT_EQ(instrument->sent, 2u);
}

} // namespace bt6::test
