#include "processor/standalone/StandaloneWorkflow.h"

#include "drums/Track.h"
#include "dsp/math/Decibels.h"
#include "dsp/math/Levels.h"
#include "processor/Loadout.h"
#include "support/MessageLoop.h"
#include "support/PrivateHome.h"
#include "support/Signals.h"
#include "support/gui/StandaloneInstance.h"

#include <gtest/gtest.h>

namespace bt6::test {
namespace {

constexpr int fileRate = 44100;

std::int64_t frames(double ms)
{
    return std::llround(ms * fileRate / 1000.0);
}

drums::Note strokeAt(double seconds, drums::Drum drum, float force, float peakDb)
{
    return {seconds, {.drum = drum, .force = force}, dsp::dbToGain(peakDb) / drums::peakOf(force)};
}

/// A snare take recorded with headroom: backbeats peaking at -14 dBFS, ghost notes 12 dB under them, and the kick
/// bleeding in 18.5 dB under the backbeats, just under the floor that follows the lane. The first kick comes alone,
/// after silence, before the snare has played.
drums::Track snareTakeWithHeadroom()
{
    std::vector<drums::Note> notes;
    for (const double seconds : {0.75, 1.6, 2.6, 3.6})
        notes.push_back(strokeAt(seconds, drums::Drum::Kick, 1.0f, -32.5f));
    for (const double seconds : {1.1, 2.1, 3.1})
        notes.push_back(strokeAt(seconds, drums::Drum::Snare, 1.0f, -14.0f));
    for (const double seconds : {1.35, 2.35, 3.35})
        notes.push_back(strokeAt(seconds, drums::Drum::Snare, 0.6f, -26.0f));
    std::ranges::sort(notes, {}, &drums::Note::seconds);
    return drums::renderTrack(notes, fileRate, 4.2);
}

/// Whether a sound begins at `onset` in the first channel of an interleaved signal.
bool soundsAt(const Signal& interleaved, int channels, std::int64_t onset)
{
    const auto peakOver = [&](std::int64_t from, std::int64_t to) {
        float peak = 0.0f;
        for (auto frame = std::max<std::int64_t>(from, 0); frame < to && frame * channels < std::ssize(interleaved);
             ++frame)
            peak = std::max(peak, std::abs(interleaved[static_cast<std::size_t>(frame * channels)]));
        return peak;
    };
    const float after = peakOver(onset - frames(2.0), onset + frames(20.0));
    return after > dsp::dbToGain(-60.0f) && after > 4.0f * peakOver(onset - frames(30.0), onset - frames(5.0));
}

// The analysis of a stored take judges each hit against the floor of the lane as a whole, as the map plays it and
// as the threshold line shows it: the kick's bleed at the start, heard before any snare stroke, is no hit, and
// every hit that the editor and the MIDI page list is one that the export plays.
TEST(AnalysedHits, AreTheHitsThatTheExportPlays)
{
    const drums::Track track = snareTakeWithHeadroom();
    const auto processor = makeStandaloneInstance();
    auto& context = processor->context();
    auto& workflow = processor->standalone();
    const int lane = static_cast<int>(core::Lane::Snare);
    processor->loadout().currentLane.setCurrentLane(lane);
    ASSERT_EQ(workflow.standaloneLoadFile(writeRecording(scratchPath("take.wav"), track.mix, fileRate, 1)), "");
    ASSERT_TRUE(pumpUntil([&] { return !workflow.standaloneFileStatus().busy; }));
    {
        const juce::ScopedLock state(context.stateLock);
        ASSERT_EQ(processor->loadout().loader.loadQubNow(lane, drums::writeSet(scratchPath("Snare.qub"))).error, "");
    }
    ASSERT_TRUE(pumpUntil([&] {
        const juce::ScopedLock state(context.stateLock);
        return !context.map.plans.measuring.laneJobRunning() && context.finishPool.isIdle();
    }));

    std::vector<std::int64_t> listed;
    {
        const juce::ScopedLock state(context.stateLock);
        const auto hits = context.map.store.trackMap.hitsIn(lane);
        for (const auto onset : track.onsets())
            if (std::ranges::any_of(hits, [&](const map::Hit& hit) {
                    return hit.position >= onset && hit.position < onset + frames(60.0);
                }))
                listed.push_back(onset);
    }
    const auto exported = exportRecording(workflow, juce::File(scratchPath("export.wav")));
    ASSERT_EQ(exported.failure, "");
    std::vector<std::int64_t> played;
    for (const auto onset : track.onsets())
        if (soundsAt(exported.interleaved, exported.channels, onset))
            played.push_back(onset);

    EXPECT_EQ(listed, track.onsets(drums::Drum::Snare));
    EXPECT_EQ(played, listed);
}

} // namespace
} // namespace bt6::test
