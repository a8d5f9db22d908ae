#include "drums/Sets.h"
#include "drums/Track.h"
#include "processor/RunningInstance.h"
#include "support/MessageLoop.h"
#include "support/PrivateHome.h"
#include "support/Signals.h"
#include "support/gui/NoteOns.h"
#include "support/gui/StateBytes.h"

#include <gtest/gtest.h>

namespace bt6::test {

namespace {

struct Played {
    std::vector<NoteOn> notes;
    Signal output;
};

/// An instance in Drum mode with a set in one lane, bouncing takes at the rates a host prepares it for.
struct DrumLane : RunningInstance {
    DrumLane(int lane, const std::string& set)
    {
        host.restoreState(stateOf({laneSetsChunk({{lane, set}}), currentLaneChunk(lane)}));
    }

    Played bounceAt(double sampleRate, const Signal& take)
    {
        host.prepare(sampleRate, blockSize, true);
        host.positionSamples = 0;
        auto rendered = host.bounce(take);
        stop();
        pumpUntil([&] { return !context.map.plans.measuring.laneJobRunning() && context.finishPool.isIdle(); });
        return {noteOnsOf(rendered.midi), std::move(rendered.channels.front())};
    }

    /// As a host plays in real time: a block at a time, never waiting for the measurements that the blocks set off,
    /// with the message loop and the timer every fourth block, as the timer's period comes round.
    Played playAt(double sampleRate, const Signal& take)
    {
        host.prepare(sampleRate, blockSize);
        host.positionSamples = 0;
        Rendered played{.channels = {Signal{}}};
        for (std::size_t at = 0; at + blockSize <= take.size(); at += blockSize) {
            const auto block = host.play(std::span(take).subspan(at, blockSize));
            played.channels[0].insert(played.channels[0].end(), block.channels[0].begin(), block.channels[0].end());
            played.midi.addEvents(block.midi, 0, -1, static_cast<int>(at));
            if (at / blockSize % 4 == 3) {
                pumpPending();
                processor.timerCallback();
            }
        }
        stop();
        pumpUntil([&] { return !context.map.plans.measuring.laneJobRunning() && context.finishPool.isIdle(); });
        return {noteOnsOf(played.midi), std::move(played.channels.front())};
    }
};

Signal takeAt(double bpm, double sampleRate)
{
    return drums::renderTrack(drums::rockBeat(4, bpm, 0.25 + 12.0 / bpm), sampleRate, 9.0).mix;
}

/// How many of `expected` have a note of `played` within `ms` milliseconds.
std::size_t notesNear(const std::vector<NoteOn>& played, const std::vector<NoteOn>& expected, double sampleRate,
                      double ms = 1.0)
{
    return static_cast<std::size_t>(std::ranges::count_if(expected, [&](const NoteOn& wanted) {
        return std::ranges::any_of(played, [&](const NoteOn& on) {
            return on.note == wanted.note && std::abs(on.time - wanted.time) <= ms * sampleRate / 1000.0;
        });
    }));
}

} // namespace

// Another take played after the host changed the rate is heard for itself, as it is at one rate.
TEST(NewRate, AnotherTakeAtANewRatePlaysItsOwnStrokes)
{
    for (const auto drum : {drums::Drum::Kick, drums::Drum::Snare}) {
        const int lane = static_cast<int>(drum);
        SCOPED_TRACE(lane);
        const auto set = drums::writeSet(scratchPath(std::to_string(lane) + ".qub"), {.drum = drum});
        for (const auto& [before, after] : {std::pair{44100.0, 44100.0}, {44100.0, 48000.0}, {48000.0, 44100.0}}) {
            SCOPED_TRACE(testing::Message() << before << " to " << after);
            DrumLane fresh(lane, set);
            const auto expected = fresh.bounceAt(after, takeAt(97.0, after));
            ASSERT_GT(expected.notes.size(), 8u);

            DrumLane moved(lane, set);
            moved.bounceAt(before, takeAt(112.0, before));
            DrumLane restored(lane, set);
            restored.host.restoreState(moved.host.saveState());
            for (auto* instance : {&moved, &restored}) {
                SCOPED_TRACE(instance == &moved ? "moved" : "restored");
                const auto played = instance->bounceAt(after, takeAt(97.0, after));
                // As at one rate, the first stroke comes before the take is told from the mapped one, so the mapped
                // first hit may play for it or beside it.
                EXPECT_LE(played.notes.size(), expected.notes.size() + 1);
                EXPECT_GE(notesNear(played.notes, expected.notes, after), expected.notes.size() - 1);
            }
        }
    }
}

// The same take after a change of rate plays as mapped, as it does from the state restored at that rate.
TEST(NewRate, TheSameTakeAtANewRatePlaysAsMapped)
{
    const int lane = static_cast<int>(drums::Drum::Snare);
    const auto set = drums::writeSet(scratchPath("snare.qub"), {.drum = drums::Drum::Snare});
    for (const auto& [before, after] : {std::pair{44100.0, 48000.0}, {48000.0, 44100.0}}) {
        SCOPED_TRACE(after);
        DrumLane moved(lane, set);
        moved.bounceAt(before, takeAt(112.0, before));
        DrumLane restored(lane, set);
        restored.host.restoreState(moved.host.saveState());
        const auto played = moved.bounceAt(after, takeAt(112.0, after));
        const auto expected = restored.bounceAt(after, takeAt(112.0, after));
        ASSERT_GT(expected.notes.size(), 8u);
        EXPECT_EQ(played.notes, expected.notes);
        EXPECT_LT(errorDb(played.output, expected.output), -120.0);
    }
}

// The first pass played after a change of rate measures the mapped hits afresh; each plays meanwhile, at the onset
// the lane tracked until its measure is in, so within the detector's coarser step of where a fresh instance plays it.
TEST(NewRate, ThePassAfterARateChangePlaysEveryStroke)
{
    const int lane = static_cast<int>(drums::Drum::Kick);
    const auto set = drums::writeSet(scratchPath("kick.qub"), {.drum = drums::Drum::Kick});
    DrumLane moved(lane, set);
    moved.playAt(44100.0, takeAt(112.0, 44100.0));
    for (const double rate : {48000.0, 44100.0}) {
        SCOPED_TRACE(rate);
        DrumLane fresh(lane, set);
        const auto expected = fresh.playAt(rate, takeAt(112.0, rate));
        ASSERT_GT(expected.notes.size(), 8u);
        const auto played = moved.playAt(rate, takeAt(112.0, rate));
        EXPECT_EQ(played.notes.size(), expected.notes.size());
        EXPECT_EQ(notesNear(played.notes, expected.notes, rate, 2.0), expected.notes.size());
    }
}

// A state saved after the host changed the rate, before anything played at the new one, and opened at that rate,
// tells another take from the mapped one and plays the mapped take as mapped, as the instance that saved it does.
TEST(NewRate, AStateSavedAfterTheRateChangeStillTellsTheMappedTake)
{
    const int lane = static_cast<int>(drums::Drum::Snare);
    const auto set = drums::writeSet(scratchPath("snare.qub"), {.drum = drums::Drum::Snare});
    for (const auto& [before, after] : {std::pair{44100.0, 48000.0}, {48000.0, 44100.0}}) {
        SCOPED_TRACE(after);
        DrumLane fresh(lane, set);
        const auto expected = fresh.bounceAt(after, takeAt(97.0, after));
        ASSERT_GT(expected.notes.size(), 8u);
        DrumLane moved(lane, set);
        moved.bounceAt(before, takeAt(112.0, before));
        moved.host.prepare(after, RunningInstance::blockSize, true);
        const auto saved = moved.host.saveState();

        DrumLane other(lane, set);
        other.host.restoreState(saved);
        const auto played = other.bounceAt(after, takeAt(97.0, after));
        EXPECT_LE(played.notes.size(), expected.notes.size() + 1);
        EXPECT_GE(notesNear(played.notes, expected.notes, after), expected.notes.size() - 1);

        DrumLane same(lane, set);
        same.host.restoreState(saved);
        const auto mapped = moved.bounceAt(after, takeAt(112.0, after));
        ASSERT_GT(mapped.notes.size(), 8u);
        EXPECT_EQ(same.bounceAt(after, takeAt(112.0, after)).notes, mapped.notes);
    }
}

} // namespace bt6::test
