#include "core/Lane.h"
#include "drums/Sets.h"
#include "drums/Track.h"
#include "processor/RunningInstance.h"
#include "support/MessageLoop.h"
#include "support/PrivateHome.h"
#include "support/Signals.h"
#include "support/gui/NoteOns.h"
#include "support/gui/StateBytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

namespace bt6::test {

namespace {

Signal kickTake()
{
    std::vector<drums::Note> notes;
    for (const auto& note : drums::rockBeat(8, 100.0))
        if (note.stroke.drum == drums::Drum::Kick)
            notes.push_back(note);
    auto take = drums::renderTrack(notes, RunningInstance::rate).mix;
    take.resize(take.size() + RunningInstance::rate);
    return take;
}

/// Three toms, eight strokes a bar at forces from soft to hard.
Signal tomTake(int bars)
{
    std::vector<drums::Note> notes;
    const std::array pitches{drums::highTomHz, drums::midTomHz, drums::floorTomHz};
    for (int bar = 0; bar < bars; ++bar)
        for (int i = 0; i < 8; ++i) {
            const float force = 0.35f + 0.6f * static_cast<float>((i * 5 + bar * 3) % 8) / 7.0f;
            notes.push_back({0.25 + bar * 2.0 + i * 0.15 + (i >= 4 ? 0.5 : 0.0),
                             {.drum = drums::Drum::Tom,
                              .force = force,
                              .seed = static_cast<std::uint32_t>(bar * 8 + i + 1),
                              .pitchHz = pitches[static_cast<std::size_t>((i / 3 + bar) % 3)]},
                             1.0f});
        }
    auto take = drums::renderTrack(notes, RunningInstance::rate).mix;
    const float gain = 0.2f / peak(take);
    std::ranges::for_each(take, [gain](float& sample) { sample *= gain; });
    take.resize(take.size() + RunningInstance::rate);
    return take;
}

struct Played {
    std::vector<NoteOn> notes;
    Signal output;
};

/// As a host that renders faster than real time on its message thread: the message loop, and with it the plug-in's
/// timer, comes round before the first block and then only every so often.
Played playInBlocks(RunningInstance& instance, const Signal& take)
{
    constexpr int blocksPerMessageLoop = 64;
    auto& host = instance.host;
    auto& plugin = host.plugin();
    const int frames = RunningInstance::blockSize;
    juce::AudioBuffer<float> block(std::max(plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels()),
                                   frames);
    juce::MidiBuffer midi;
    Played played;
    host.positionSamples = 0;
    for (std::size_t at = 0, count = 0; at + frames <= take.size(); at += frames, ++count) {
        if (count % blocksPerMessageLoop == 0) {
            pumpPending();
            instance.processor.timerCallback();
        }
        block.clear();
        for (int channel = 0; channel < plugin.getTotalNumInputChannels(); ++channel)
            block.copyFrom(channel, 0, take.data() + at, frames);
        midi.clear();
        {
            const juce::ScopedLock lock(plugin.getCallbackLock());
            plugin.processBlock(block, midi);
        }
        for (auto on : noteOnsOf(midi)) {
            on.time += static_cast<int>(at);
            played.notes.push_back(on);
        }
        played.output.insert(played.output.end(), block.getReadPointer(0), block.getReadPointer(0) + frames);
        host.positionSamples += frames;
    }
    return played;
}

/// What the host does once it has played `at` frames of a take that it plays from the start in a fresh instance.
struct HostTurn {
    std::int64_t at = 0;
    bool resets = false; ///< as a VST3 host does: stops processing, takes the plug-in down and prepares it as it was
    std::int64_t goesTo = -1; ///< the take's frame it then goes on from, or straight on
};

Played playTaking(const Signal& take, const HostTurn& turn)
{
    const int lane = core::Lane::Snare;
    RunningInstance instance;
    instance.host.restoreState(
        stateOf({laneSetsChunk({{lane, drums::writeSet(scratchPath("snare.qub"))}}), currentLaneChunk(lane)}));
    instance.host.prepare(RunningInstance::rate, RunningInstance::blockSize);
    auto& plugin = instance.processor;
    const int frames = RunningInstance::blockSize;
    juce::AudioBuffer<float> block(std::max(plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels()),
                                   frames);
    juce::MidiBuffer midi;
    Played played;
    instance.host.positionSamples = 0;
    for (std::int64_t at = 0, heard = 0; heard + frames <= static_cast<std::int64_t>(take.size()); at += frames) {
        if (at == turn.at && turn.resets) {
            plugin.reset();
            plugin.releaseResources();
            plugin.prepareToPlay(RunningInstance::rate, frames);
        }
        if (at == turn.at && turn.goesTo >= 0)
            heard = turn.goesTo;
        instance.host.positionSamples = heard;
        block.clear();
        for (int channel = 0; channel < plugin.getTotalNumInputChannels(); ++channel)
            block.copyFrom(channel, 0, take.data() + heard, frames);
        midi.clear();
        {
            const juce::ScopedLock lock(plugin.getCallbackLock());
            plugin.processBlock(block, midi);
        }
        for (auto on : noteOnsOf(midi)) {
            on.time += static_cast<int>(at);
            played.notes.push_back(on);
        }
        played.output.insert(played.output.end(), block.getReadPointer(0), block.getReadPointer(0) + frames);
        heard += frames;
    }
    return played;
}

} // namespace

// A host that resets the plug-in while it plays, and prepares it again as it was, leaves it playing as if nothing had
// happened: the snare lane goes on with what it heard of the take, and so plays no other drum's bleed, loses no stroke
// and cuts no sound. Where the host goes on elsewhere, that is heard as the same jump without a reset.
TEST(PrepareAgain, AResetWhileTheHostPlaysLeavesThePlayAsItWas)
{
    const auto take = drums::renderTrack(drums::rockBeat(8, 110.0), RunningInstance::rate).mix;
    const std::int64_t at = 260 * RunningInstance::blockSize, back = 130 * RunningInstance::blockSize;
    for (const std::int64_t goesTo : {std::int64_t{-1}, back}) {
        SCOPED_TRACE(goesTo < 0 ? "straight on" : "a jump back");
        const auto unreset = playTaking(take, {at, false, goesTo});
        const auto reset = playTaking(take, {at, true, goesTo});
        ASSERT_GE(unreset.notes.size(), 16u);
        EXPECT_EQ(reset.notes, unreset.notes);
        // A real-time block never waits for the streamer, which on a busy machine can fade a sample's tail; a voice
        // cut or a stroke lost would leave the error near the sound's own level.
        EXPECT_LT(errorDb(reset.output, unreset.output), -30.0);
    }
}

// A host that prepares the plug-in again between two plays of one take, and renders faster than real time on its
// message thread, hears the second play as the first: the stroke that opens it as well.
TEST(PrepareAgain, TheNextPlayOfTheTakeSoundsAsTheFirst)
{
    const int lane = static_cast<int>(drums::Drum::Kick);
    const auto set = drums::writeSet(scratchPath("kick.qub"), {.drum = drums::Drum::Kick});
    const auto take = kickTake();
    for (const bool offline : {false, true}) {
        SCOPED_TRACE(offline ? "offline" : "real time");
        RunningInstance instance;
        instance.host.restoreState(stateOf({laneSetsChunk({{lane, set}}), currentLaneChunk(lane)}));
        instance.host.prepare(RunningInstance::rate, RunningInstance::blockSize);
        const auto first = playInBlocks(instance, take);
        ASSERT_GT(first.notes.size(), 15u);

        instance.host.prepare(RunningInstance::rate, RunningInstance::blockSize, offline);
        const auto second = playInBlocks(instance, take);
        EXPECT_EQ(second.notes, first.notes);
        // Where the map has measured a stroke by then, it plays that stroke a fraction of a frame from where the lane
        // heard it; a stroke lost would leave the error near its own level. A real-time block never waits for the
        // streamer, which on a busy machine can fade a sample's tail some 40 dB down.
        EXPECT_LT(errorDb(second.output, first.output), -30.0);
    }
}

// A toms take played 30 ms late, as a user nudges it to follow the drummer, and then where it was recorded, the host
// preparing the plug-in again between the two: the map now holds the late take, and the take played where it was
// recorded plays every stroke where it is heard, its first as well, before a second stroke could tell the move.
TEST(PrepareAgain, ATakePlayedLateAndThenWhereItWasRecordedPlaysItsFirstStrokeWhereHeard)
{
    const int lane = core::Lane::Toms;
    const auto set = drums::writeSet(scratchPath("toms.qub"),
                                     {.drum = drums::Drum::Tom, .articulations = drums::tomArticulations()});
    const auto take = tomTake(2);
    constexpr std::size_t late = 1323;
    Signal nudged(late, 0.0f);
    nudged.insert(nudged.end(), take.begin(), take.end());

    RunningInstance instance;
    instance.host.restoreState(stateOf({laneSetsChunk({{lane, set}}), currentLaneChunk(lane)}));
    instance.host.prepare(RunningInstance::rate, RunningInstance::blockSize);
    const auto play = [&](const Signal& input) {
        instance.host.positionSamples = 0;
        return noteOnsOf(instance.host.play(input).midi);
    };
    const auto first = play(take);
    ASSERT_GT(first.size(), 12u);
    play(nudged);
    instance.host.prepare(RunningInstance::rate, 64);
    const auto again = play(take);
    ASSERT_EQ(again.size(), first.size());
    for (std::size_t i = 0; i < again.size(); ++i)
        EXPECT_NEAR(again[i].time, first[i].time, 0.005 * RunningInstance::rate) << "note " << i;
}

} // namespace bt6::test
