#include "core/log/Log.h"
#include "drums/Sets.h"
#include "drums/Track.h"
#include "processor/Loadout.h"
#include "processor/RunningInstance.h"
#include "processor/midi/ClipFolder.h"
#include "processor/midi/LaneClips.h"
#include "processor/toms/TomSplitFitter.h"
#include "processor/transport/HostTimeline.h"
#include "support/MessageLoop.h"
#include "support/PrivateHome.h"
#include "support/gui/NoteOns.h"
#include "support/gui/StateBytes.h"

#include <gmock/gmock.h>

#include <numeric>

namespace bt6::test {

namespace {

/// An instance with a snare set in its snare lane, in Drum mode.
struct SnareInstance : RunningInstance {
    SnareInstance()
    {
        host.restoreState(stateOf({laneSetsChunk({{core::Lane::Snare, drums::writeSet(scratchPath("snare.qub"))}})}));
        host.prepare(rate, blockSize);
    }

    /// The main output's left channel in `channels`.
    Rendered playFromStart(const Signal& input)
    {
        host.positionSamples = 0;
        Rendered all{{{}}};
        for (std::size_t at = 0; at + tickFrames <= input.size(); at += tickFrames) {
            const auto part = host.play(std::span(input).subspan(at, tickFrames));
            all.channels.front().insert(all.channels.front().end(), part.channels.front().begin(),
                                        part.channels.front().end());
            all.midi.addEvents(part.midi, 0, -1, static_cast<int>(at));
            processor.timerCallback();
        }
        stop();
        pumpUntil([&] { return !context.map.plans.measuring.laneJobRunning() && context.finishPool.isIdle(); });
        return all;
    }

    static constexpr std::size_t tickFrames = 3 * blockSize;
};

struct TrackMapTest : testing::Test, SnareInstance {
    const drums::Track track = drums::renderTrack(drums::pulse({}, 6, 0.5, 1.0), rate, 5.0);
};

} // namespace

TEST_F(TrackMapTest, WhatWasPlayedOnceIsPlayedFromTheMapAndCanBeDraggedOut)
{
    EXPECT_FALSE(processor.clips().hasHits());
    EXPECT_EQ(processor.clips().exportLaneMidiClip(core::Lane::Snare), juce::File());

    const auto first = noteOnsOf(playFromStart(track.mix).midi);
    const auto second = noteOnsOf(playFromStart(track.mix).midi);
    ASSERT_EQ(first.size(), 6u);
    ASSERT_EQ(second.size(), 6u) << "no hit is played both live and from the map";
    for (std::size_t i = 0; i < first.size(); ++i)
        EXPECT_NEAR(second[i].time, first[i].time, 0.001 * rate);

    const auto clip = processor.clips().exportLaneMidiClip(core::Lane::Snare);
    EXPECT_EQ(clip.getFileName(), "Snare.mid");
    juce::MidiFile file;
    ASSERT_TRUE(file.readFrom(*clip.createInputStream()));
    file.convertTimestampTicksToSeconds();
    std::vector<double> seconds;
    for (const auto* event : *file.getTrack(1))
        if (event->message.isNoteOn())
            seconds.push_back(event->message.getTimeStamp());
    EXPECT_THAT(seconds, testing::Pointwise(testing::DoubleNear(0.005), {1.0, 1.5, 2.0, 2.5, 3.0, 3.5}));

    set("snare.midi.veloff", 20.0f);
    const auto edited = processor.clips().exportLaneMidiClip(core::Lane::Snare);
    ASSERT_TRUE(edited.existsAsFile());
    EXPECT_NE(edited, clip);
    const juce::File ownFolder = edited.getParentDirectory().getParentDirectory();
    EXPECT_EQ(ownFolder.getNumberOfChildFiles(juce::File::findFilesAndDirectories), 1) << "only the newest clip stays";

    const auto deadProcess = ownFolder.getSiblingFile("Brontal6 MIDI 99999999");
    deadProcess.createDirectory();
    removeClipsOfEarlierRuns();
    EXPECT_FALSE(deadProcess.exists());
    EXPECT_TRUE(edited.exists());
}

// A take recorded the other way up, played where another was mapped: the lane judges its polarity afresh, as an
// instance that never heard the first would. The first play's samples are chosen on from the other take's, so it
// sounds like the fresh instance's stroke for stroke; once the take is mapped, the second play is the same to the bit.
TEST(NewTake, IsReplacedTheWayUpItWasRecorded)
{
    const auto first = drums::renderTrack(drums::snarePart(8, 120.0), RunningInstance::rate).mix;
    auto take = drums::renderTrack(drums::snarePart(8, 126.0, 0.4), RunningInstance::rate,
                                   static_cast<double>(first.size()) / RunningInstance::rate)
                    .mix;
    std::ranges::transform(take, take.begin(), std::negate{});
    const auto correlation = [](const Signal& a, const Signal& b) {
        return std::inner_product(a.begin(), a.end(), b.begin(), 0.0) /
               std::sqrt(std::inner_product(a.begin(), a.end(), a.begin(), 0.0) *
                         std::inner_product(b.begin(), b.end(), b.begin(), 0.0));
    };

    SnareInstance swapped, fresh;
    swapped.playFromStart(first);
    for (const bool mapped : {false, true}) {
        SCOPED_TRACE(mapped);
        const auto expected = fresh.playFromStart(take), actual = swapped.playFromStart(take);
        const auto notes = noteOnsOf(actual.midi), freshNotes = noteOnsOf(expected.midi);
        ASSERT_GT(freshNotes.size(), 20u);
        ASSERT_EQ(notes.size(), freshNotes.size());
        for (std::size_t i = 0; i < notes.size(); ++i)
            EXPECT_NEAR(notes[i].time, freshNotes[i].time, 5) << "note " << i;
        EXPECT_GT(correlation(actual.channels.front(), expected.channels.front()), 0.95);
        if (mapped) {
            EXPECT_LT(errorDb(actual.channels.front(), expected.channels.front()), -100.0);
        }
    }
}

TEST_F(TrackMapTest, TheTomSplitsFollowTheSongUntilOneIsMovedByHand)
{
    processor.loadout().currentLane.setCurrentLane(core::Lane::Toms);
    auto& toms = context.map.store.trackMap;
    std::vector<map::Hit> hits;
    for (const float hz : {100.0f, 150.0f, 100.0f, 150.0f})
        hits.push_back({.position = std::ssize(hits) * rate + rate,
                        .velocity = 0.5f,
                        .strength = 0.5f,
                        .lane = core::Lane::Toms,
                        .openness = hz});
    toms.replaceHitsInRange(core::Lane::Toms, hits, 1, map::wholeTimeline);
    context.map.rebuildMap();

    processor.timerCallback();
    processor.timerCallback();
    EXPECT_NEAR(context.rawValue("toms.split2"), 122.47f, 0.1f);
    EXPECT_NEAR(context.noteMapMailbox.latest().tomSplits[1], 122.47f, 0.1f);
    EXPECT_TRUE(processor.tomSplits().isOn());

    set("toms.split2", 130.0f);
    processor.timerCallback();
    EXPECT_FALSE(processor.tomSplits().isOn());
    EXPECT_NEAR(context.rawValue("toms.split2"), 130.0f, 0.01f);

    set("toms.art.fit", 1.0f);
    processor.timerCallback();
    EXPECT_NEAR(context.rawValue("toms.split2"), 122.47f, 0.1f);
}

TEST_F(TrackMapTest, OnlyATimelineThatSaysMoreThanTheTempoIsKept)
{
    playFromStart(Signal(rate));
    EXPECT_EQ(processor.timeline().timeMap(), nullptr);

    host.ppqAtSampleZero = 1.5;
    host.play(Signal(rate));
    processor.timerCallback();
    ASSERT_NE(processor.timeline().timeMap(), nullptr);
    EXPECT_NEAR(processor.timeline().timeMap()->ppqAt(1.5 * rate), 4.5, 1e-6);
}

TEST_F(TrackMapTest, ANewKitThresholdMakesTheLanesAnalysisStale)
{
    auto& coverage = context.map.store.kitCoverage;
    for (const int lane : {core::Lane::Kick, core::Lane::Snare}) {
        coverage.markQueued(lane, {0, 1000});
        coverage.markAnalysed(lane, {0, 1000}, 1);
    }
    processor.timerCallback();
    set("kick.kit.threshold", -24.0f);
    processor.timerCallback();

    EXPECT_EQ(coverage.stateAt(core::Lane::Kick, 500), map::CoverageState::Stale);
    EXPECT_EQ(coverage.stateAt(core::Lane::Snare, 500), map::CoverageState::Analysed);
}

TEST_F(TrackMapTest, TheLogSaysWhyALaneIsNotHeardOnceItsBlendHasSettled)
{
    processor.timerCallback();
    set("snare.mute", 1.0f);
    for (const float blend : {10.0f, 20.0f, 37.0f}) {
        set("snare.blend", blend);
        processor.timerCallback();
        clock.advanceMs(200.0);
    }
    clock.advanceMs(50.0);
    processor.timerCallback();

    EXPECT_THAT(log::recentText(), testing::HasSubstr("D 0x0530 1 37 7 1 1 1 1 0 0 0 0 0"));
    EXPECT_THAT(log::recentText(), testing::Not(testing::HasSubstr("D 0x0530 1 20")));
}

} // namespace bt6::test
