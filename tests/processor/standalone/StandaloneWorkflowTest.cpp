#include "processor/standalone/StandaloneWorkflow.h"

#include "drums/Sets.h"
#include "drums/Track.h"
#include "library/ranking/LaneSpectra.h"
#include "processor/Loadout.h"
#include "processor/session/StateKeeper.h"
#include "processor/standalone/StandaloneFilePlayer.h"
#include "sources/instrument/Instrument.h"
#include "support/MessageLoop.h"
#include "support/PrivateHome.h"
#include "support/Signals.h"
#include "support/gui/StandaloneInstance.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <numeric>
#include <set>

namespace bt6::test {
namespace {

constexpr int fileRate = 44100, deviceRate = 48000, deviceBlock = 256;

struct StrokeComparison {
    double shiftSamples; ///< how much later the stroke comes in `actual`
    double gainDb;
};

/// Compares the 40 ms from just before `onset` by cross-correlation, to a fraction of a sample.
StrokeComparison compareStroke(std::span<const float> actual, std::span<const float> expected, std::int64_t onset)
{
    constexpr std::int64_t lead = fileRate / 500, length = fileRate / 25, widest = 32;
    const auto reference = expected.subspan(static_cast<std::size_t>(onset - lead), length);
    std::vector<double> correlation;
    for (std::int64_t lag = -widest; lag <= widest; ++lag) {
        const auto moved = actual.subspan(static_cast<std::size_t>(onset - lead + lag), length);
        correlation.push_back(std::inner_product(reference.begin(), reference.end(), moved.begin(), 0.0));
    }
    const auto best = std::clamp<std::ptrdiff_t>(std::ranges::max_element(correlation) - correlation.begin(), 1,
                                                 std::ssize(correlation) - 2);
    // The peak of the parabola through the best lag and its neighbours.
    const double left = correlation[best - 1], middle = correlation[best], right = correlation[best + 1];
    const double curvature = left - 2.0 * middle + right;
    const double offset = curvature < 0.0 ? 0.5 * (left - right) / curvature : 0.0;
    return {static_cast<double>(best - widest) + offset,
            rmsDb(actual.subspan(static_cast<std::size_t>(onset - lead), length)) - rmsDb(reference)};
}

/// The standalone program with a snare recording loaded and a snare set on its lane, and no audio device yet.
struct StandaloneRecording : testing::Test {
    void SetUp() override
    {
        const auto file = writeRecording(scratchPath("take.wav"), track.mix, fileRate, 1);
        ASSERT_EQ(workflow.standaloneLoadFile(file), "");
        ASSERT_TRUE(pumpUntil([&] { return !workflow.standaloneFileStatus().busy; }));
        const juce::ScopedLock state(context.stateLock);
        ASSERT_EQ(processor->loadout().loader.loadQubNow(lane, drums::writeSet(scratchPath("Snare.qub"))).error, "");
    }

    std::vector<std::int64_t> hitPositions() const { return positionsOn(lane); }

    std::vector<std::int64_t> positionsOn(int hitLane) const
    {
        std::vector<std::int64_t> positions;
        for (const auto& hit : context.map.store.trackMap.hitsIn(hitLane))
            positions.push_back(hit.position);
        return positions;
    }

    /// What a program just started saves once the user has chosen `chosenLane`, with no recording open.
    static juce::MemoryBlock stateOfAFreshProgramOn(int chosenLane)
    {
        const auto fresh = makeStandaloneInstance();
        fresh->loadout().currentLane.setCurrentLane(chosenLane);
        juce::MemoryBlock state;
        fresh->getStateInformation(state);
        return state;
    }

    /// Until every hit of the lane has an alignment measured under another signature than `stale`, and no measuring
    /// runs.
    bool measuringSettles(std::uint32_t stale = 0) const
    {
        return pumpUntil([&] {
            const juce::ScopedLock state(context.stateLock);
            return !context.map.plans.measuring.laneJobRunning() && context.finishPool.isIdle() &&
                   std::ranges::all_of(context.map.store.trackMap.hitsIn(lane), [&](const map::Hit& hit) {
                       return hit.cachedSignature != 0 && hit.cachedSignature != stale;
                   });
        });
    }

    std::vector<std::int64_t> uncapturedHits() const
    {
        return context.map.store.refiner.collectUncapturedHits(lane, {0, std::numeric_limits<std::int64_t>::max()});
    }

    /// Ticks the standalone program's timer until every hit of the lane has a capture window again.
    bool everyHitCaptured()
    {
        return pumpUntil([&] {
            workflow.poll();
            const juce::ScopedLock state(context.stateLock);
            return uncapturedHits().empty();
        });
    }

    /// Of each hit of the lane, in order.
    std::vector<std::pair<int, float>> alignments() const
    {
        std::vector<std::pair<int, float>> measured;
        for (const auto& hit : context.map.store.trackMap.hitsIn(lane))
            measured.emplace_back(hit.cachedOffset, hit.cachedFraction);
        return measured;
    }

    std::uint32_t firstSignature() const
    {
        const auto hits = context.map.store.trackMap.hitsIn(lane);
        return hits.empty() ? 0 : hits.front().cachedSignature;
    }

    /// An export of the mono recording; empty when it failed or came out at another rate than the file's.
    Signal exported()
    {
        auto exported =
            exportRecording(workflow, juce::File(scratchPath("export" + std::to_string(++exports) + ".wav")));
        EXPECT_EQ(exported.failure, "");
        return exported.sampleRate == fileRate ? std::move(exported.interleaved) : Signal();
    }

    /// A set of one snare stroke, "Own.qub", and "Fresh.qub" of the same stroke a few samples later: what the first
    /// becomes when `writeOwnAgain` writes the later stroke over it.
    struct RewrittenSet {
        const Signal stroke = drums::render({.drum = drums::Drum::Snare}, fileRate);
        const Signal later = laterBy(stroke, 6);
        const std::string own = drums::writeSet(scratchPath("Own.qub"), drums::makeSetOf({stroke}));
        const std::string fresh = drums::writeSet(scratchPath("Fresh.qub"), drums::makeSetOf({later}));

        void writeOwnAgain() const { drums::writeSet(own, drums::makeSetOf({later})); }

        static Signal laterBy(std::span<const float> signal, std::size_t samples)
        {
            Signal moved(samples, 0.0f);
            moved.insert(moved.end(), signal.begin(), signal.end() - static_cast<std::ptrdiff_t>(samples));
            return moved;
        }
    };

    const drums::Track track = drums::renderTrack(drums::pulse({.drum = drums::Drum::Snare}, 6, 0.5), fileRate, 3.4);
    const std::unique_ptr<Brontal6AudioProcessor> processor = makeStandaloneInstance();
    ProcessorContext& context = processor->context();
    StandaloneWorkflow& workflow = processor->standalone();
    const int lane = context.currentLane;
    int exports = 0;
};

// Each hit is measured against its own stroke in the background, after the load and again at a new rate, where its
// capture window has gone with the old one. Once that has settled, the export plays the same replacement as before.
TEST_F(StandaloneRecording, ADeviceAtAnotherRateKeepsItsAnalysisItsMarkersAndItsExport)
{
    ASSERT_TRUE(measuringSettles());
    const auto analysed = hitPositions();
    ASSERT_EQ(analysed.size(), track.notes.size());
    const auto before = exported();
    ASSERT_FALSE(before.empty());

    processor->setRateAndBufferSizeDetails(deviceRate, deviceBlock);
    processor->prepareToPlay(deviceRate, deviceBlock);
    processor->timerCallback();
    // The set is built again for the new rate in the background, as it would be without a file.
    ASSERT_TRUE(pumpUntil([&] {
        const auto set = context.engine.laneInstrument(lane);
        return set && set->rate == deviceRate;
    }));

    const auto status = workflow.standaloneFileStatus();
    EXPECT_FALSE(status.rateMismatch);
    EXPECT_TRUE(status.exportReady);
    // The hits and the audio under them are both at the device's rate now, so each marker stays on its stroke.
    constexpr double ratio = static_cast<double>(deviceRate) / fileRate;
    ASSERT_NE(processor->filePlayer().audio(), nullptr);
    EXPECT_NEAR(processor->filePlayer().audio()->getNumSamples(), std::ssize(track.mix) * ratio, 2.0);
    const auto moved = hitPositions();
    ASSERT_EQ(moved.size(), analysed.size());
    for (std::size_t i = 0; i < moved.size(); ++i)
        EXPECT_NEAR(static_cast<double>(moved[i]) / deviceRate, static_cast<double>(analysed[i]) / fileRate, 0.005)
            << i;

    EXPECT_TRUE(measuringSettles()) << "the hits are measured again at the new rate";
    const auto after = exported();
    ASSERT_GE(after.size(), track.mix.size());
    // Each stroke is measured at each rate to a fraction of a sample; a hit played from its onset alone lies several
    // samples away.
    for (const auto onset : track.onsets()) {
        const auto [shift, gainDb] = compareStroke(after, before, onset);
        EXPECT_LT(std::abs(shift), 1.0) << "samples, at " << onset;
        EXPECT_NEAR(gainDb, 0.0, 0.1) << "at " << onset;
    }
}

// The window fill that a new rate starts is stopped by the user's stop before it delivers; it is asked for again.
TEST_F(StandaloneRecording, AWindowFillStoppedBeforeItDeliversIsAskedForAgain)
{
    ASSERT_TRUE(measuringSettles());
    processor->setRateAndBufferSizeDetails(deviceRate, deviceBlock);
    processor->prepareToPlay(deviceRate, deviceBlock);
    {
        const juce::ScopedLock state(context.stateLock);
        ASSERT_FALSE(uncapturedHits().empty());
    }
    workflow.poll();
    workflow.cancelStandaloneJobs();
    EXPECT_TRUE(everyHitCaptured());
}

// A state of this recording loaded again brings its hits without their capture windows, under the pass counter that
// the last window fill ran for; they are fetched again.
TEST_F(StandaloneRecording, HitsOfAStateLoadedAgainGetTheirCaptureWindows)
{
    ASSERT_TRUE(measuringSettles());
    ASSERT_TRUE(everyHitCaptured());
    juce::MemoryBlock state;
    processor->getStateInformation(state);
    processor->setStateInformation(state.getData(), static_cast<int>(state.getSize()));
    {
        const juce::ScopedLock lock(context.stateLock);
        ASSERT_EQ(hitPositions().size(), track.notes.size());
        ASSERT_FALSE(uncapturedHits().empty());
    }
    EXPECT_TRUE(everyHitCaptured());
}

// A set written again in place keeps its name and its number of samples, under which the hits' alignments are
// cached; the lane that reloads it measures them again, as a fresh load of the same audio does.
TEST_F(StandaloneRecording, ASetWrittenAgainInPlaceIsAlignedAsAFreshLoadOfItIs)
{
    const RewrittenSet set;
    {
        const juce::ScopedLock state(context.stateLock);
        ASSERT_EQ(processor->loadout().loader.loadQubNow(lane, set.own).error, "");
    }
    ASSERT_TRUE(measuringSettles());
    const auto before = alignments();
    ASSERT_EQ(before.size(), track.notes.size());

    set.writeOwnAgain();
    std::optional<std::string> reloaded;
    {
        const juce::ScopedLock state(context.stateLock);
        processor->loadout().loader.reloadQubAsync(lane, set.own,
                                                   [&](const auto& outcome) { reloaded = outcome.error; });
    }
    ASSERT_TRUE(pumpUntil([&] { return reloaded.has_value(); }));
    ASSERT_EQ(*reloaded, "");
    ASSERT_TRUE(measuringSettles());
    const auto afterReload = alignments();
    const auto ownSignature = firstSignature();

    {
        const juce::ScopedLock state(context.stateLock);
        ASSERT_EQ(processor->loadout().loader.loadQubNow(lane, set.fresh).error, "");
    }
    ASSERT_TRUE(measuringSettles(ownSignature));
    const auto expected = alignments();
    EXPECT_NE(expected, before) << "the audio that the hits line up with starts later";
    EXPECT_EQ(afterReload, expected);
}

// A stack slot measures each hit against its own set as the hit plays and caches nothing under the set's identity, so
// one that reloads its set written again in place plays as a fresh load of the same audio does.
TEST_F(StandaloneRecording, AStackedSetWrittenAgainInPlacePlaysAsAFreshLoadOfItDoes)
{
    const RewrittenSet set;
    ASSERT_TRUE(measuringSettles());
    auto& stacks = processor->loadout().stacks;
    const auto intoSlot = [&](const std::string& path) {
        const juce::ScopedLock state(context.stateLock);
        return stacks.loadIntoStackSlot(lane, 0, path);
    };
    ASSERT_EQ(intoSlot(set.own), "");
    const auto before = exported();
    ASSERT_FALSE(before.empty());

    set.writeOwnAgain();
    std::optional<std::string> reloaded;
    {
        const juce::ScopedLock state(context.stateLock);
        stacks.reloadStackSlotAsync(lane, 0, set.own, [&](std::string error) { reloaded = std::move(error); });
    }
    ASSERT_TRUE(pumpUntil([&] { return reloaded.has_value(); }));
    ASSERT_EQ(*reloaded, "");
    const auto afterReload = exported();

    ASSERT_EQ(intoSlot(set.fresh), "");
    const auto expected = exported();
    EXPECT_NE(expected, before) << "the stacked stroke starts later";
    EXPECT_EQ(afterReload, expected);
}

// The load's result reaches the message thread only after the device has been prepared there.
TEST_F(StandaloneRecording, AFileReadAtTheOldRateIsReadAgainAtTheNewOne)
{
    ASSERT_EQ(workflow.standaloneLoadFile(writeRecording(scratchPath("next.wav"), track.mix, fileRate, 1)), "");
    processor->setRateAndBufferSizeDetails(deviceRate, deviceBlock);
    processor->prepareToPlay(deviceRate, deviceBlock);
    ASSERT_TRUE(pumpUntil([&] { return !workflow.standaloneFileStatus().busy; }));

    const auto status = workflow.standaloneFileStatus();
    EXPECT_EQ(status.fileName, "next.wav");
    EXPECT_FALSE(status.rateMismatch);
    EXPECT_TRUE(status.exportReady);
    ASSERT_NE(processor->filePlayer().audio(), nullptr);
    EXPECT_NEAR(processor->filePlayer().audio()->getNumSamples(), std::ssize(track.mix) * deviceRate / fileRate, 2.0);
    EXPECT_EQ(hitPositions().size(), track.notes.size());
}

// A state saved with another recording holds that recording's hits and edits. Loaded over this one, it brings its
// sound but leaves this recording's hits as they are; a state of this recording brings its hits and edits back.
TEST_F(StandaloneRecording, AStateOfAnotherRecordingLeavesThisOnesHitsAlone)
{
    const auto otherTake = drums::renderTrack(drums::pulse({.drum = drums::Drum::Snare}, 4, 0.6), fileRate, 2.9);
    const auto other = makeStandaloneInstance();
    ASSERT_EQ(other->standalone().standaloneLoadFile(
                  writeRecording(scratchPath("other.wav"), otherTake.mix, fileRate, 1)),
              "");
    ASSERT_TRUE(pumpUntil([&] { return !other->standalone().standaloneFileStatus().busy; }));
    juce::MemoryBlock otherState, ownState;
    other->getStateInformation(otherState);

    const auto own = hitPositions();
    ASSERT_EQ(own.size(), track.notes.size());
    {
        const juce::ScopedLock lock(context.stateLock);
        context.map.edits.removeExactHitEdit(lane, own[2]);
    }
    processor->getStateInformation(ownState);
    const auto edited = context.map.store.trackMap.edits;
    ASSERT_FALSE(edited.empty());

    processor->setStateInformation(otherState.getData(), static_cast<int>(otherState.getSize()));
    EXPECT_EQ(hitPositions(), own);
    EXPECT_EQ(context.map.store.trackMap.edits, edited);
    EXPECT_EQ(context.map.store.trackMap.timelineLength, static_cast<std::int64_t>(track.mix.size()));

    {
        const juce::ScopedLock lock(context.stateLock);
        context.map.store.trackMap.edits.clear();
    }
    processor->setStateInformation(ownState.getData(), static_cast<int>(ownState.getSize()));
    EXPECT_EQ(context.map.store.trackMap.edits, edited);
}

// Each recording finds out for itself which way up its drum was recorded: a take recorded upside down, opened after
// one the right way up, is replaced upside down, and the first take opened again plays as it did.
TEST_F(StandaloneRecording, EachRecordingIsReplacedTheWayUpItWasRecordedWhateverWasOpenBefore)
{
    ASSERT_TRUE(measuringSettles());
    const auto upright = exported();
    ASSERT_GE(upright.size(), track.mix.size());

    Signal inverted = track.mix;
    for (float& sample : inverted)
        sample = -sample;
    ASSERT_EQ(workflow.standaloneLoadFile(writeRecording(scratchPath("inverted.wav"), inverted, fileRate, 1)), "");
    ASSERT_TRUE(pumpUntil([&] { return !workflow.standaloneFileStatus().busy; }));
    ASSERT_TRUE(measuringSettles());
    const auto flipped = exported();
    ASSERT_GE(flipped.size(), track.mix.size());

    ASSERT_EQ(workflow.standaloneLoadFile(writeRecording(scratchPath("take.wav"), track.mix, fileRate, 1)), "");
    ASSERT_TRUE(pumpUntil([&] { return !workflow.standaloneFileStatus().busy; }));
    ASSERT_TRUE(measuringSettles());
    const auto again = exported();
    ASSERT_GE(again.size(), track.mix.size());

    // Normalised correlation of the 40 ms from just before each stroke.
    const auto likeness = [](std::span<const float> a, std::span<const float> b, std::int64_t onset) {
        constexpr std::int64_t lead = fileRate / 500, length = fileRate / 25;
        const auto x = a.subspan(static_cast<std::size_t>(onset - lead), length);
        const auto y = b.subspan(static_cast<std::size_t>(onset - lead), length);
        const double xy = std::inner_product(x.begin(), x.end(), y.begin(), 0.0);
        const double xx = std::inner_product(x.begin(), x.end(), x.begin(), 0.0);
        const double yy = std::inner_product(y.begin(), y.end(), y.begin(), 0.0);
        return xy / std::sqrt(xx * yy + 1e-30);
    };
    for (const auto onset : track.onsets()) {
        EXPECT_GT(likeness(upright, track.mix, onset), 0.5) << "at " << onset;
        EXPECT_LT(likeness(flipped, upright, onset), -0.999) << "at " << onset;
        EXPECT_GT(likeness(again, upright, onset), 0.999) << "at " << onset;
    }
}

// A state saved on another drum's lane brings that lane and its set; the open recording's hits move to that lane with
// it, as they do when the lane is chosen by hand, and its edits stay.
TEST_F(StandaloneRecording, AStateOfAnotherDrumTakesThisRecordingsHitsToItsLane)
{
    const auto kickTake = drums::renderTrack(drums::pulse({.drum = drums::Drum::Kick}, 4, 0.6), fileRate, 2.9);
    const auto other = makeStandaloneInstance();
    auto& otherContext = other->context();
    constexpr int kick = core::Lane::Kick;
    other->loadout().currentLane.setCurrentLane(kick);
    ASSERT_EQ(
        other->standalone().standaloneLoadFile(writeRecording(scratchPath("kick.wav"), kickTake.mix, fileRate, 1)), "");
    ASSERT_TRUE(pumpUntil([&] { return !other->standalone().standaloneFileStatus().busy; }));
    {
        const juce::ScopedLock state(otherContext.stateLock);
        ASSERT_EQ(other->loadout()
                      .loader.loadQubNow(kick, drums::writeSet(scratchPath("Kick.qub"), {.drum = drums::Drum::Kick}))
                      .error,
                  "");
    }
    juce::MemoryBlock kickState;
    other->getStateInformation(kickState);

    const auto own = hitPositions();
    ASSERT_EQ(own.size(), track.notes.size());
    {
        const juce::ScopedLock lock(context.stateLock);
        context.map.edits.removeExactHitEdit(lane, own[2]);
    }
    const auto edited = context.map.store.trackMap.edits;
    ASSERT_FALSE(edited.empty());

    processor->setStateInformation(kickState.getData(), static_cast<int>(kickState.getSize()));
    ASSERT_EQ(context.currentLane, kick);
    EXPECT_NE(context.engine.laneInstrument(kick), nullptr) << "the state brings its sound";
    std::vector<std::int64_t> onKick;
    for (const auto& hit : context.map.store.trackMap.hitsIn(kick))
        onKick.push_back(hit.position);
    EXPECT_EQ(onKick, own);
    EXPECT_TRUE(context.map.store.trackMap.laneEnabled[kick]);
    const auto& edits = context.map.store.trackMap.edits;
    EXPECT_EQ(edits.size(), edited.size());
    EXPECT_TRUE(std::ranges::all_of(edits, [](const map::HitEdit& edit) { return edit.lane == kick; }));
    EXPECT_EQ(context.map.store.trackMap.timelineLength, static_cast<std::int64_t>(track.mix.size()));
}

// A state of this recording saved on its snare lane, loaded after the recording has moved to the kick, takes the
// recording back to the snare with its analysis, so that the waveform is drawn under the hits again.
TEST_F(StandaloneRecording, AStateOfThisRecordingOnAnotherDrumTakesItsAnalysisAlong)
{
    juce::MemoryBlock snareState;
    processor->getStateInformation(snareState);
    const auto own = hitPositions();
    const auto& features = context.map.store.trackFeatures;
    const auto analysed = std::vector(features.columnView(lane).begin(), features.columnView(lane).end());
    ASSERT_FALSE(analysed.empty());

    constexpr int kick = core::Lane::Kick;
    ASSERT_NE(lane, kick);
    {
        const juce::ScopedLock state(context.stateLock);
        processor->loadout().currentLane.setCurrentLane(kick);
    }
    ASSERT_EQ(features.columnView(kick).size(), analysed.size());

    processor->setStateInformation(snareState.getData(), static_cast<int>(snareState.getSize()));
    ASSERT_EQ(context.currentLane, lane);
    EXPECT_EQ(hitPositions(), own);
    EXPECT_TRUE(std::ranges::equal(features.columnView(lane), analysed)) << "the waveform goes with the hits";
    EXPECT_TRUE(features.columnView(kick).empty());
}

// A program that had no recording open saves a map with nothing in it. Loaded here, its state brings its drum and the
// recording keeps its hits, which go to that drum's lane.
TEST_F(StandaloneRecording, AStateSavedWithNoRecordingOpenKeepsThisRecordingsHits)
{
    constexpr int kick = core::Lane::Kick;
    const auto own = hitPositions();
    ASSERT_EQ(own.size(), track.notes.size());
    const auto state = stateOfAFreshProgramOn(kick);

    processor->setStateInformation(state.getData(), static_cast<int>(state.getSize()));
    ASSERT_EQ(context.currentLane, kick);
    EXPECT_EQ(positionsOn(kick), own);
    EXPECT_EQ(context.map.store.trackMap.timelineLength, static_cast<std::int64_t>(track.mix.size()));
}

// The standalone program is its own host: a state file that the user loads and that cannot be read leaves the session
// that goes on, which is what the program then keeps, not the bytes that it could not read.
TEST_F(StandaloneRecording, AStateThatCannotBeReadLeavesTheSessionToBeSavedAsItWas)
{
    const auto own = hitPositions();
    juce::MemoryBlock before;
    processor->getStateInformation(before);
    auto flipped = before;
    static_cast<char*>(flipped.getData())[before.getSize() - 1] ^= 0x5A;
    const std::pair<juce::MemoryBlock, std::string> unreadable[]{
        {juce::MemoryBlock("not a saved session at all", 26), "not a BT6S state block"},
        {flipped, "crc32c mismatch"},
    };
    for (const auto& [bytes, reason] : unreadable) {
        processor->setStateInformation(bytes.getData(), static_cast<int>(bytes.getSize()));
        juce::MemoryBlock saved;
        processor->getStateInformation(saved);
        EXPECT_EQ(saved, before) << reason;
        EXPECT_EQ(hitPositions(), own) << reason;
        const auto text = processor->stateKeeper().refusal().text.toStdString();
        EXPECT_TRUE(text.starts_with("Brontal could not read that saved session (")) << text;
        EXPECT_NE(text.find(reason + "). The session goes on as it was."), std::string::npos) << text;
    }
}

// A session that could not be read whose recording has gone too: the editor shows one notice at a time, so the second
// finding must not hide the first, which names where the unreadable session was kept.
TEST(SessionNotice, TellsEveryFindingOfTheStartInOneNotice)
{
    const PrivateHome home;
    const auto instance = makeStandaloneInstance();
    auto& workflow = instance->standalone();
    workflow.tellOfSession("The saved session could not be read", "Kept as Brontal 6.settings.damaged.");
    workflow.tellOfSession("Cannot load that file", "That file is gone: /takes/Take.wav");

    const auto told = workflow.standaloneFileStatus().sessionNotice;
    EXPECT_EQ(told.title, "The saved session could not be read");
    EXPECT_EQ(told.body, "Kept as Brontal 6.settings.damaged.\n\nThat file is gone: /takes/Take.wav");
    EXPECT_EQ(told.serial, 2);
}

// A pass over the recording that still runs when a state is loaded: its hits are dropped when the state's replace the
// recording's, and follow the recording's to the state's lane when they are kept.
TEST_F(StandaloneRecording, APassStillRunningWhenAStateIsLoadedLeavesNoHitsOnAnotherLane)
{
    constexpr int kick = core::Lane::Kick;
    const auto own = hitPositions();
    const auto& features = context.map.store.trackFeatures;
    juce::MemoryBlock snareState;
    processor->getStateInformation(snareState);
    {
        const juce::ScopedLock state(context.stateLock);
        processor->loadout().currentLane.setCurrentLane(kick);
        processor->loadout().detectionWatch.analyseAgain(kick);
    }
    ASSERT_TRUE(workflow.standaloneFileStatus().busy);
    processor->setStateInformation(snareState.getData(), static_cast<int>(snareState.getSize()));
    ASSERT_TRUE(pumpUntil([&] { return !workflow.standaloneFileStatus().busy; }));
    ASSERT_EQ(context.currentLane, lane);
    EXPECT_EQ(hitPositions(), own);
    EXPECT_TRUE(positionsOn(kick).empty());
    EXPECT_FALSE(features.columnView(lane).empty());
    EXPECT_TRUE(features.columnView(kick).empty());

    const auto kickState = stateOfAFreshProgramOn(kick);
    {
        const juce::ScopedLock state(context.stateLock);
        processor->loadout().detectionWatch.analyseAgain(lane);
    }
    ASSERT_TRUE(workflow.standaloneFileStatus().busy);
    processor->setStateInformation(kickState.getData(), static_cast<int>(kickState.getSize()));
    ASSERT_TRUE(pumpUntil([&] { return !workflow.standaloneFileStatus().busy; }));
    ASSERT_EQ(context.currentLane, kick);
    EXPECT_EQ(positionsOn(kick), own);
    EXPECT_TRUE(hitPositions().empty());
    EXPECT_FALSE(features.columnView(kick).empty());
    EXPECT_TRUE(features.columnView(lane).empty());
}

// The program keeps the session and the recording's path; started again with or without the device, it restores the
// one, loads the other at the rate it runs at now and analyses it afresh. A hit taken out by the similar-hit commands
// stays out, as one taken out near a position does.
TEST_F(StandaloneRecording, HitsTakenOutExactlyStayOutWhenTheProgramStartsAgainAtAnotherRate)
{
    const auto file = juce::File(scratchPath("take.wav"));
    for (const bool deviceBefore : {false, true}) {
        SCOPED_TRACE(deviceBefore ? "48 kHz, then no device" : "no device, then 48 kHz");
        auto before = makeStandaloneInstance();
        auto& first = before->context();
        if (deviceBefore) {
            before->setRateAndBufferSizeDetails(deviceRate, deviceBlock);
            before->prepareToPlay(deviceRate, deviceBlock);
        }
        ASSERT_EQ(before->standalone().standaloneLoadFile(file), "");
        ASSERT_TRUE(pumpUntil([&] { return !before->standalone().standaloneFileStatus().busy; }));
        const auto firstRate = first.map.store.trackMap.rate;
        constexpr std::size_t ghosts[] = {1, 4};
        juce::MemoryBlock state;
        {
            const juce::ScopedLock lock(first.stateLock);
            const auto hits = first.map.store.trackMap.hitsIn(lane);
            ASSERT_EQ(hits.size(), track.notes.size());
            for (const auto ghost : ghosts)
                first.map.edits.removeExactHitEdit(lane, hits[ghost].position);
        }
        before->getStateInformation(state);
        before.reset();

        auto after = makeStandaloneInstance();
        auto& second = after->context();
        after->setStateInformation(state.getData(), static_cast<int>(state.getSize()));
        if (!deviceBefore) {
            after->setRateAndBufferSizeDetails(deviceRate, deviceBlock);
            after->prepareToPlay(deviceRate, deviceBlock);
        }
        ASSERT_EQ(after->standalone().standaloneLoadFile(file), "");
        ASSERT_TRUE(pumpUntil([&] { return !after->standalone().standaloneFileStatus().busy; }));

        const juce::ScopedLock lock(second.stateLock);
        const auto& map = second.map.store.trackMap;
        ASSERT_NE(map.rate, firstRate);
        const auto hits = map.hitsIn(lane);
        ASSERT_EQ(hits.size(), track.notes.size());
        // Each removal is on its stroke again, so that the hit editor shows that stroke as taken out.
        std::vector<std::pair<std::int64_t, std::int64_t>> removed, anchored;
        for (const auto ghost : ghosts)
            removed.emplace_back(hits[ghost].position, hits[ghost].position);
        for (const auto& edit : map.edits)
            if (edit.kind == map::HitEditKind::RemoveExact && !edit.anchorMissing)
                anchored.emplace_back(edit.anchor, edit.position);
        EXPECT_EQ(anchored, removed);
    }
}

// The edits that a recording keeps while another is loaded follow it to the rate of a device started meanwhile: the
// exact removal is on its stroke again when the recording comes back.
TEST_F(StandaloneRecording, EditsKeptWhileAnotherRecordingPlaysComeBackAtANewRate)
{
    const auto own = hitPositions();
    ASSERT_EQ(own.size(), track.notes.size());
    {
        const juce::ScopedLock lock(context.stateLock);
        context.map.edits.removeExactHitEdit(lane, own[2]);
    }
    const auto idle = [&] { return !workflow.standaloneFileStatus().busy; };
    const auto otherTake = drums::renderTrack(drums::pulse({.drum = drums::Drum::Snare}, 4, 0.6), fileRate, 2.9);
    ASSERT_EQ(workflow.standaloneLoadFile(writeRecording(scratchPath("other.wav"), otherTake.mix, fileRate, 1)), "");
    ASSERT_TRUE(pumpUntil(idle));
    processor->setRateAndBufferSizeDetails(deviceRate, deviceBlock);
    processor->prepareToPlay(deviceRate, deviceBlock);
    ASSERT_TRUE(pumpUntil(idle));

    ASSERT_EQ(workflow.standaloneLoadFile(juce::File(scratchPath("take.wav"))), "");
    ASSERT_TRUE(pumpUntil(idle));
    const juce::ScopedLock lock(context.stateLock);
    const auto& map = context.map.store.trackMap;
    ASSERT_EQ(map.rate, deviceRate);
    const auto hits = hitPositions();
    ASSERT_EQ(hits.size(), track.notes.size());
    ASSERT_EQ(map.edits.size(), 1u);
    EXPECT_FALSE(map.edits[0].anchorMissing);
    EXPECT_EQ(map.edits[0].anchor, hits[2]);
}

// A recording at a rate that the first session did not run at is read by the second a frame shorter or longer than
// its map carried to that rate: the edits of the session come back all the same.
TEST(RestartedSession, KeepsTheEditsOfARecordingReadAFrameLongerOrShorter)
{
    const PrivateHome home;
    constexpr int recordingRate = 48000;
    // Read at 44.1 kHz, its map carried to 48 kHz is a frame longer than the recording read at 48 kHz.
    constexpr std::size_t frames = 163206;
    auto take = drums::renderTrack(drums::pulse({.drum = drums::Drum::Snare}, 6, 0.5), recordingRate, 3.4).mix;
    take.resize(frames, 0.0f);
    const auto file = writeRecording(scratchPath("odd.wav"), take, recordingRate, 1);
    const auto analysed = [](Brontal6AudioProcessor& instance) {
        return pumpUntil([&] { return !instance.standalone().standaloneFileStatus().busy; });
    };

    juce::MemoryBlock state;
    {
        const auto first = makeStandaloneInstance();
        auto& context = first->context();
        ASSERT_EQ(first->standalone().standaloneLoadFile(file), "");
        ASSERT_TRUE(analysed(*first));
        {
            const juce::ScopedLock lock(context.stateLock);
            const auto hits = context.map.store.trackMap.hitsIn(context.currentLane);
            ASSERT_EQ(hits.size(), 6u);
            context.map.edits.removeExactHitEdit(context.currentLane, hits[3].position);
        }
        first->getStateInformation(state);
    }

    const auto again = makeStandaloneInstance();
    auto& context = again->context();
    again->setStateInformation(state.getData(), static_cast<int>(state.getSize()));
    again->setRateAndBufferSizeDetails(recordingRate, 256);
    again->prepareToPlay(recordingRate, 256);
    ASSERT_EQ(again->standalone().standaloneLoadFile(file), "");
    ASSERT_TRUE(analysed(*again));
    const juce::ScopedLock lock(context.stateLock);
    const auto& map = context.map.store.trackMap;
    ASSERT_EQ(map.timelineLength, static_cast<std::int64_t>(frames));
    const auto hits = map.hitsIn(context.currentLane);
    ASSERT_EQ(hits.size(), 6u);
    ASSERT_EQ(map.edits.size(), 1u);
    EXPECT_FALSE(map.edits[0].anchorMissing);
    EXPECT_EQ(map.edits[0].anchor, hits[3].position);
}

// The program started again restores the session and reopens its recording. The hits that the analysis finds again
// play where the first session placed them: that session measured the strokes of one round robin take again on their
// own (round robin turned off and on), so the eight strokes before them that match no sample did not latch its
// detector, as they do when the whole lane is measured at once.
TEST(RestartedSession, PlaysItsHitsWhereTheFirstSessionPlacedThem)
{
    const PrivateHome home;
    constexpr int toms = core::Lane::Toms;
    std::vector<drums::Note> notes;
    for (int i = 0; i < 14; ++i)
        notes.push_back({0.3 + 0.45 * i,
                         {.drum = drums::Drum::Tom, .force = 0.8f, .seed = 1u + i,
                          .pitchHz = i < 8 ? 0.4f * drums::floorTomHz : drums::midTomHz}});
    const auto track = drums::renderTrack(notes, fileRate, 7.0);
    const auto file = writeRecording(scratchPath("toms.wav"), track.mix, fileRate, 1);
    const auto set = drums::writeSet(scratchPath("Toms.qub"), {.drum = drums::Drum::Tom});

    int exports = 0;
    const auto exported = [&](Brontal6AudioProcessor& instance) {
        auto out = exportRecording(instance.standalone(),
                                   juce::File(scratchPath("toms" + std::to_string(++exports) + ".wav")));
        EXPECT_EQ(out.failure, "");
        return out.interleaved;
    };
    const auto analysed = [](Brontal6AudioProcessor& instance) {
        auto& context = instance.context();
        return pumpUntil([&] {
            instance.standalone().poll();
            const juce::ScopedLock lock(context.stateLock);
            return !instance.standalone().standaloneFileStatus().busy &&
                   !context.map.plans.measuring.laneJobRunning() && context.finishPool.isIdle();
        });
    };
    const auto setRoundRobin = [&](Brontal6AudioProcessor& instance, bool on) {
        params::setValueNotifying(instance.context().parameters, "toms.rr", on ? 1.0f : 0.0f);
        instance.timerCallback();
        return analysed(instance);
    };

    auto first = makeStandaloneInstance();
    first->loadout().currentLane.setCurrentLane(toms);
    {
        const juce::ScopedLock lock(first->context().stateLock);
        ASSERT_EQ(first->loadout().loader.loadQubNow(toms, set).error, "");
    }
    ASSERT_EQ(first->standalone().standaloneLoadFile(file), "");
    ASSERT_TRUE(analysed(*first));
    ASSERT_TRUE(setRoundRobin(*first, false));
    ASSERT_TRUE(setRoundRobin(*first, true));
    const auto before = exported(*first);
    ASSERT_FALSE(before.empty());
    juce::MemoryBlock state;
    first->getStateInformation(state);
    first.reset();

    auto again = makeStandaloneInstance();
    again->setStateInformation(state.getData(), static_cast<int>(state.getSize()));
    ASSERT_EQ(again->standalone().standaloneLoadFile(file), "");
    ASSERT_TRUE(analysed(*again));
    const auto after = exported(*again);
    ASSERT_EQ(after.size(), before.size());
    EXPECT_TRUE(after == before);
}

// A tom take analysed on the snare's lane and moved to the toms with a set that the user chooses for them: its first
// export plays each tom the sample of its own zone, and so does every later one and one after a restart, alike.
TEST(MovedTake, PlaysEachTomItsOwnSampleFromTheFirstExportOnAsAfterARestart)
{
    const PrivateHome home;
    const std::array pitches{drums::highTomHz, drums::midTomHz, drums::floorTomHz};
    std::vector<drums::Note> notes;
    for (int i = 0; i < 18; ++i)
        notes.push_back({0.25 + 0.45 * i,
                         {.drum = drums::Drum::Tom,
                          .force = 0.5f + 0.2f * static_cast<float>(i % 3),
                          .seed = 1u + i,
                          .pitchHz = pitches[static_cast<std::size_t>(i / 2 % 3)]}});
    const auto track = drums::renderTrack(notes, fileRate, 9.0);
    const auto file = writeRecording(scratchPath("toms.wav"), track.mix, fileRate, 1);

    int exports = 0;
    const auto analysed = [](Brontal6AudioProcessor& instance) {
        auto& context = instance.context();
        return pumpUntil([&] {
            instance.standalone().poll();
            instance.timerCallback();
            const juce::ScopedLock lock(context.stateLock);
            return !instance.standalone().standaloneFileStatus().busy &&
                   !context.map.plans.measuring.laneJobRunning() && context.finishPool.isIdle();
        });
    };
    const auto exported = [&](Brontal6AudioProcessor& instance) {
        auto out = exportRecording(instance.standalone(),
                                   juce::File(scratchPath("toms" + std::to_string(++exports) + ".wav")));
        EXPECT_EQ(out.failure, "");
        return out.interleaved;
    };
    // Zero crossings from 20 to 70 ms after each stroke tell which sample it played; the middle one of each tom's.
    const auto playedByTom = [&](const Signal& out) {
        std::map<float, std::vector<int>> crossings;
        for (std::size_t i = 0; i < notes.size(); ++i) {
            const auto from = static_cast<std::size_t>(track.onsets()[i] + fileRate / 50);
            auto& count = crossings[notes[i].stroke.pitchHz].emplace_back(0);
            for (auto k = from; k < from + fileRate / 20 && k + 1 < out.size(); ++k)
                count += (out[k] < 0.0f) != (out[k + 1] < 0.0f);
        }
        std::set<int> played;
        for (auto& [tom, counts] : crossings) {
            std::ranges::nth_element(counts, counts.begin() + std::ssize(counts) / 2);
            played.insert(counts[counts.size() / 2]);
        }
        return played;
    };

    auto first = makeStandaloneInstance();
    ASSERT_NE(first->context().currentLane, core::Lane::Toms);
    ASSERT_EQ(first->standalone().standaloneLoadFile(file), "");
    ASSERT_TRUE(analysed(*first));
    bool loaded = false;
    first->loadout().loader.loadQubAsync({.lane = core::Lane::Toms,
                                          .path = buildPath("Resources/Qub Files/Toms/Starter Toms.qub"),
                                          .origin = QubLoadOrigin::User},
                                         [&](const QubLoadOutcome&) { loaded = true; });
    ASSERT_TRUE(pumpUntil([&] { return loaded; }));
    ASSERT_EQ(first->context().currentLane, core::Lane::Toms);
    const auto once = exported(*first);
    ASSERT_FALSE(once.empty());
    EXPECT_EQ(playedByTom(once).size(), pitches.size());
    ASSERT_TRUE(analysed(*first));
    EXPECT_TRUE(exported(*first) == once);
    juce::MemoryBlock state;
    first->getStateInformation(state);
    first.reset();

    auto again = makeStandaloneInstance();
    again->setStateInformation(state.getData(), static_cast<int>(state.getSize()));
    ASSERT_EQ(again->standalone().standaloneLoadFile(file), "");
    ASSERT_TRUE(analysed(*again));
    EXPECT_TRUE(exported(*again) == once);
}

// The library is ranked by how like its sets are to the lane's recorded strokes, each measured over as much of it as
// a set's sample is. Exporting the recording plays it, which hears only the start of each stroke, also of the loudest
// one, which a ghost note keeps from being analysed on its own: the ranking stays as the analysis made it, and the
// program started again, analysing the recording anew, ranks the library the same.
TEST(RestartedSession, RanksTheLibraryByTheSameStrokesAsTheFirstSessionAfterItsExport)
{
    const PrivateHome home;
    auto notes = drums::pulse({.drum = drums::Drum::Snare, .force = 0.7f}, 6, 0.5);
    notes[3].stroke.force = 1.0f;
    notes.push_back({notes[3].seconds - 0.08, {.drum = drums::Drum::Snare, .force = 0.3f}});
    const auto track = drums::renderTrack(notes, fileRate, 3.4);
    const auto file = writeRecording(scratchPath("snare.wav"), track.mix, fileRate, 1);
    const auto measuredStrokes = [](Brontal6AudioProcessor& instance) {
        auto& context = instance.context();
        EXPECT_TRUE(pumpUntil([&] { return !instance.standalone().standaloneFileStatus().busy; }));
        const juce::ScopedLock lock(context.stateLock);
        lib::LaneSpectra strokes(context.map.store);
        const auto hits = strokes.summary(context.currentLane, map::MapKind::Track).hits;
        EXPECT_TRUE(hits != nullptr && hits->size() > 1);
        return lib::measureHits(hits, lib::DrumType::Snare);
    };

    auto first = makeStandaloneInstance();
    ASSERT_EQ(first->standalone().standaloneLoadFile(file), "");
    const auto loaded = measuredStrokes(*first);
    {
        const juce::ScopedLock lock(first->context().stateLock);
        const int lane = first->context().currentLane;
        ASSERT_EQ(first->loadout().loader.loadQubNow(lane, drums::writeSet(scratchPath("Snare.qub"))).error, "");
    }
    ASSERT_TRUE(loaded);
    EXPECT_EQ(exportRecording(first->standalone(), juce::File(scratchPath("snare export.wav"))).failure, "");
    EXPECT_EQ(measuredStrokes(*first), loaded);
    juce::MemoryBlock state;
    first->getStateInformation(state);
    first.reset();

    auto again = makeStandaloneInstance();
    again->setStateInformation(state.getData(), static_cast<int>(state.getSize()));
    ASSERT_EQ(again->standalone().standaloneLoadFile(file), "");
    EXPECT_EQ(measuredStrokes(*again), loaded);
}

} // namespace
} // namespace bt6::test
