/*
 * Runs the view model against real set files in scratch folders, from opening to playback, audio
 * replacement and analysis. Opening fills the model and sets up a file source; audio is read from
 * that source until a sample gets a version in memory, and the sample's version number decides
 * which one plays. Analysis goes through three calls in order: a job is prepared from the model,
 * run on its own, then applied. Between those calls the set may change or be reopened, so a result
 * is stored only if it still fits the current set and play bounds.
 */
#include "ui/qubedit/logic/QubEditViewModel.h"
#include "ui/qubedit/logic/SavedSets.h"
#include "ui/qubedit/logic/SetFixtures.h"

#include <gmock/gmock.h>

#include <filesystem>

using namespace bt6;
using namespace bt6::test;
using namespace bt6::ui::qubedit::logic;
using testing::ElementsAre;
namespace stdfs = std::filesystem;

TEST(QubEditViewModel, EveryOpenStartsFromAFreshSource)
{
    const std::string path = writeRichSet();
    QubEditViewModel view;
    ASSERT_TRUE(view.openFile(path, standardReadLimits()));
    const QubEditDataSource* first = view.fileSource.get();
    const std::uint64_t generation = view.openGeneration;
    // Leaves the first set with an unsaved edit, so that the second open has something to discard.
    ASSERT_TRUE(view.model.renameBand(0, "Quiet"));
    ASSERT_TRUE(view.openFile(path, standardReadLimits()));
    EXPECT_EQ(view.openGeneration, generation + 1);
    EXPECT_EQ(view.model.editCounter, view.model.savedEditCounter) << "the edits of the set before are not its own";
    EXPECT_EQ(view.model.bands[0].name, "Soft");
    EXPECT_EQ(view.fileSource->readStats().sampleCount, 4u);
    (void)first;

    // A failed open does not fall back to the set before: the state, the error and the missing
    // source all describe the failed attempt.
    EXPECT_FALSE(view.openFile(path + ".missing", standardReadLimits()));
    EXPECT_EQ(view.openState, OpenState::Failed);
    EXPECT_EQ(static_cast<int>(view.openError.code), 3);
    EXPECT_FALSE(view.openError.message.empty());
    EXPECT_FALSE(view.fileSource);

    view.setSaveFolders("/cache", "/library", "Kick");
    // Starting new clears the old error but keeps the save folders set just before. Without a file
    // of its own, the set has no save target yet.
    view.startNew();
    EXPECT_EQ(view.openState, OpenState::Loaded);
    EXPECT_EQ(static_cast<int>(view.openError.code), 0);
    EXPECT_EQ(view.libraryFolder, "/library");
    EXPECT_TRUE(view.saveTargetPath.empty());

    // Opens a good file first so that there is a source to lose; the refused conversion drops it
    // before reporting its error.
    ASSERT_TRUE(view.openFile(path, standardReadLimits()));
    EXPECT_FALSE(view.openLegacy(nullptr, "old.qub"));
    EXPECT_EQ(view.openError.message, "legacy conversion unavailable for this qub");
    EXPECT_FALSE(view.fileSource) << "the previous source is gone all the same";
}

TEST(QubEditViewModel, PeakRowsComeFromTheSourcesPeakTable)
{
    const std::string path = writeRichSet();
    QubEditViewModel view;
    ASSERT_TRUE(view.openFile(path, standardReadLimits()));
    // Rows count from 0, so with four samples row 3 is the last and row 4 is out of range. The
    // refused row adds nothing to the statistics, which stay at one row of 8 bytes.
    EXPECT_EQ(view.fileSource->peakRow(3).size(), 8u);
    EXPECT_TRUE(view.fileSource->peakRow(4).empty());
    EXPECT_EQ(view.fileSource->readStats().peakRowsRead, 1u);
    EXPECT_EQ(view.fileSource->readStats().peakBytesRead, 8u);
}

TEST(QubEditViewModel, CountsSessionHitsByLevelStep)
{
    QubEditViewModel view;
    // Levels outside 0 to 1 count at the nearest end: 0, 0.003 and -0.4 fall on step 0, 1 and 1.2
    // on step 127, and 0.5 on step 64. The peak is the largest count, here 3.
    const float levels[] = {0.0f, 0.003f, 0.5f, 1.0f, 1.2f, -0.4f};
    view.setSessionHits(levels);
    EXPECT_EQ(view.sessionHits.counts[0], 3u);
    EXPECT_EQ(view.sessionHits.counts[64], 1u);
    EXPECT_EQ(view.sessionHits.counts[127], 2u);
    EXPECT_EQ(view.sessionHits.peak, 3u);
    // Each call replaces the counts, so an empty list brings the peak back to 0.
    view.setSessionHits({});
    EXPECT_EQ(view.sessionHits.peak, 0u);
}

TEST(QubEditViewModel, AudioVersionsUndoBackToTheFile)
{
    const std::string path = writeRichSet();
    QubEditViewModel view;
    ASSERT_TRUE(view.openFile(path, standardReadLimits()));
    const auto stored = valueOf(view.sampleAudio(4)).samples;
    // Empty audio and a channel count of 0 are refused without an undo step, which is why the two
    // steps reverted below are at places 0 and 1.
    EXPECT_FALSE(view.replaceSampleAudio(4, {}, 1, 44100, 0, 0));
    EXPECT_FALSE(view.replaceSampleAudio(4, tone(10, 1, 1), 0, 44100, 0, 0));
    ASSERT_TRUE(view.replaceSampleAudio(4, tone(200, 1, 1), 1, 44100, 0, 0));
    ASSERT_TRUE(view.replaceSampleAudio(4, tone(300, 1, 2), 1, 44100, 10, 250));
    // The two replacements and the file's own audio make three versions. For saving there is still
    // one payload, since just the version in use is written.
    EXPECT_EQ(view.audioVersions.at(4).size(), 3u);
    EXPECT_EQ(valueOf(view.sampleAudio(4)).samples, tone(300, 1, 2));
    EXPECT_EQ(view.model.findSample(4)->playEnd, 250u);
    EXPECT_EQ(view.inMemoryPayloads().size(), 1u);

    // Reverts the newest step first, place 1 and then place 0. Calling the commands directly
    // leaves the undo list as it is, so the place has to be counted down by hand.
    for (int i = 0; i < 2; ++i)
        view.model.history.undoList()[1 - static_cast<std::size_t>(i)].command->revert(view.model);
    // Version 0 stands for the audio the sample started with.
    EXPECT_EQ(view.model.findSample(4)->audioVersion, 0u);
    EXPECT_EQ(valueOf(view.sampleAudio(4)).samples, stored);
    EXPECT_TRUE(view.inMemoryPayloads().empty()) << "it plays from the file again";
    EXPECT_EQ(outcomeOf(view.sampleAudio(999)), "ModelInvalid: no such sample");
}

TEST(QubEditViewModel, AddedSamplesKeepTheirAudioShared)
{
    QubEditViewModel view;
    view.startNew();
    // A uid of 0 means that nothing was added. The new set has just layer 0, so layer 1 is
    // refused.
    EXPECT_EQ(view.addSampleFromPcm("x", tone(10, 1, 1), 1, 44100, 0.1, 1, 0, {}), 0u) << "no second layer";
    const std::uint64_t uid = view.addSampleFromPcm("Hit", tone(100, 2, 1), 2, 48000, 0.1, 0, 0, {});
    ASSERT_NE(uid, 0u);
    EXPECT_EQ(view.model.findSample(uid)->bandId, view.model.bandIds[2]) << "the upper middle of four bands";
    // Frames count once for all channels: the 200 values of this stereo tone are 100 frames.
    EXPECT_EQ(view.model.findSample(uid)->frames, 100u);
    EXPECT_EQ(valueOf(view.sampleAudio(uid)).samples, tone(100, 2, 1));
    ASSERT_TRUE(view.replaceSampleAudio(uid, tone(50, 2, 3), 2, 48000, 0, 0));
    EXPECT_EQ(view.audioVersions.at(uid).front(), view.addedAudio.at(uid)) << "the same shared audio";

    std::vector<float> heard;
    // The span does not own its samples, so the callback copies them to compare them later.
    view.auditionPcm = [&](std::span<const float> samples, int, int) { heard.assign(samples.begin(), samples.end()); };
    EXPECT_TRUE(view.auditionSample(uid));
    EXPECT_EQ(heard, tone(50, 2, 3));
}

TEST(QubEditViewModel, AuditionPlaysUnchangedSamplesFromTheFile)
{
    const std::string path = writeRichSet();
    QubEditViewModel view;
    ASSERT_TRUE(view.openFile(path, standardReadLimits()));
    std::string played;
    view.auditionFile = [&](const std::string& file, std::uint64_t uid) { played = file + "#" + std::to_string(uid); };
    // An untouched sample is handed over as path and uid, without decoding it here.
    EXPECT_TRUE(view.auditionSample(4));
    EXPECT_EQ(played, path + "#4");

    std::size_t heard = 0;
    view.auditionPcm = [&](std::span<const float> samples, int, int) { heard = samples.size(); };
    // Bounds cannot be expressed by path and uid, so the sample now goes through the PCM callback,
    // cut to 300 - 100 = 200 values of mono audio.
    ASSERT_TRUE(view.model.setPlayBounds(4, 100, 300));
    EXPECT_TRUE(view.auditionSample(4));
    EXPECT_EQ(heard, 200u);
}

TEST(QubEditViewModel, AnalysisMeasuresOnceAndOnlyForTheSetItWasMadeFor)
{
    const std::string path = writeRichSet();
    QubEditViewModel view;
    ASSERT_TRUE(view.openFile(path, standardReadLimits()));
    AnalysisJob job = view.prepareAnalysis();
    ASSERT_EQ(job.items.size(), 4u);
    // Both callbacks, for cancelling and for progress, may be empty.
    job.run({}, {});
    for (const AnalysisItem& item : job.items)
        EXPECT_EQ(item.error, "") << item.uid;
    EXPECT_EQ(view.applyAnalysis(job), 4);
    EXPECT_TRUE(view.model.pendingAnalysis.empty());
    EXPECT_TRUE(view.prepareAnalysis().items.empty());

    // Cleared while its audio stays the same: the cache answers without a worker.
    Analysis cleared;
    view.model.findSample(4)->analysis = cleared;
    // The analysis was overwritten behind the model's back, so the pending list has to be updated
    // by hand before the next job is prepared.
    view.model.updatePending(*view.model.findSample(4));
    EXPECT_TRUE(view.prepareAnalysis().items.empty());
    EXPECT_TRUE(view.model.pendingAnalysis.empty());

    // New bounds are measured again, and a result made for the old ones is not stored.
    ASSERT_TRUE(view.model.setPlayBounds(4, 50, 400));
    AnalysisJob stale = view.prepareAnalysis();
    ASSERT_EQ(stale.items.size(), 1u);
    stale.run({}, {});
    // The bounds change between running and applying, so the result for 50 to 400 no longer
    // describes the sample and none is stored.
    ASSERT_TRUE(view.model.setPlayBounds(4, 60, 400));
    EXPECT_EQ(view.applyAnalysis(stale), 0);

    // This job is prepared before the reopen and run after it. The path and the uids are the same,
    // but the job belongs to the earlier open.
    AnalysisJob replaced = view.prepareAnalysis();
    ASSERT_TRUE(view.openFile(path, standardReadLimits()));
    replaced.run({}, {});
    EXPECT_EQ(view.applyAnalysis(replaced), 0) << "another open";
}

TEST(QubEditViewModel, AnalysisRefusesAudioThatIsNotWhatTheModelSays)
{
    const std::string path = writeRichSet();
    QubEditViewModel view;
    ASSERT_TRUE(view.openFile(path, standardReadLimits()));
    AnalysisJob job = view.prepareAnalysis();
    // Errors belong to the single item: the first keeps its uid but has the wrong channel count,
    // the second names a uid that the file does not hold. Each gets its own text.
    job.items[0].channels = 1; // a stereo sample described as mono
    job.items[1].uid = 12345;
    job.run({}, {});
    EXPECT_EQ(job.items[0].error, mismatchedAudioText);
    EXPECT_EQ(job.items[1].error, identityChangedText);

    AnalysisJob rewritten = view.prepareAnalysis();
    // Other content is written to the same path after the job was prepared, so a matching path
    // alone must not be enough to accept the results.
    valueOf(SampleSet::everything(900).writeTo(path));
    rewritten.run({}, {});
    EXPECT_EQ(view.applyAnalysis(rewritten), 0) << "the file changed since the job was made";

    int reported = 0;
    AnalysisJob cancelled = view.prepareAnalysis();
    cancelled.path = path;
    // Cancelling takes effect between items: the first progress report makes the condition true,
    // and no second item is reported.
    cancelled.run([&] { return reported > 0; }, [&](std::size_t, std::size_t) { ++reported; });
    EXPECT_EQ(reported, 1);
}
