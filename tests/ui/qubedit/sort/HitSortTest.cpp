/*
 * Checks how HitSort measures samples on a worker and then moves them into bands by loudness. The
 * fixture owns the view model, the host component and the records the hooks write to, and each
 * test builds its own sorter on top of them. No message loop is involved: a test starts a run,
 * waits for the worker and polls on its own thread to finish it. Some tests cancel the run, take
 * over a background run or destroy the sorter midway.
 */
#include "ui/qubedit/sort/HitSort.h"

#include "drums/Stroke.h"

#include <gmock/gmock.h>

#include <algorithm>

namespace bt6::ui::qubedit {
namespace {

/// A new set of twelve snare samples whose forces span the synthesizer's 30 dB, added in a shuffled order into
/// one band, with nothing measured yet.
struct Sorting : testing::Test {
    logic::QubEditViewModel view;
    juce::Component host;
    std::vector<std::pair<std::string, std::string>> told;
    int refreshes = 0;
    std::map<std::uint64_t, int> strength; ///< uid to its rank in force, 0 softest

    void SetUp() override
    {
        host.setSize(1000, 700);
        view.startNew();
        // The order of adding differs from the order of force, so bands handed out in the order of
        // adding would not pass for a sort by level.
        const int order[] = {7, 2, 11, 0, 5, 9, 3, 10, 1, 6, 8, 4};
        for (const int rank : order) {
            // Rank 0 gives force 0 and rank 11 gives force 1. The shared seed leaves force as the
            // only difference between the strokes.
            const drums::Stroke stroke{.drum = drums::Drum::Snare, .force = rank / 11.0f, .seed = 5};
            const std::uint64_t uid = view.addSampleFromPcm("Hit " + std::to_string(rank), drums::render(stroke, 48000),
                                                            1, 48000, 0.1, 0, 0, {});
            ASSERT_NE(uid, 0u);
            strength[uid] = rank;
        }
    }

    HitSort::Hooks hooks()
    {
        return {.refresh = [this] { ++refreshes; },
                .tell = [this](const std::string& title, const std::string& text) { told.emplace_back(title, text); }};
    }

    /// Band positions in the order of force.
    std::vector<int> bandsByForce() const
    {
        // Ranks serve as indexes, so they must run from 0 to size - 1 without gaps, as the 0 to 11
        // from SetUp do.
        std::vector<int> bands(strength.size());
        for (const auto& [uid, rank] : strength)
            bands[static_cast<std::size_t>(rank)] = view.model.bandIndexOf(view.model.findSample(uid)->bandId);
        return bands;
    }

    static void runToEnd(HitSort& sort)
    {
        // The wait comes first, so that the poll finds the worker done and can close the run.
        sort.waitForWorker();
        sort.pollHitAnalysis();
    }
};

TEST_F(Sorting, TwelveHitsOverThirtyDecibelsLandInLevelOrder)
{
    HitSort sort(view, host, hooks());
    const std::vector<int> before = bandsByForce();
    ASSERT_EQ(std::set<int>(before.begin(), before.end()).size(), 1u) << "all start in one band";
    sort.startHitAnalysis(true, false);
    ASSERT_TRUE(sort.running());
    ASSERT_NE(sort.progressBox(), nullptr);
    EXPECT_EQ(sort.progressBox()->getBounds().getCentre(), host.getLocalBounds().getCentre());
    runToEnd(sort);
    EXPECT_FALSE(sort.running());
    EXPECT_EQ(sort.progressBox(), nullptr);
    const std::vector<int> after = bandsByForce();
    EXPECT_TRUE(std::is_sorted(after.begin(), after.end())) << testing::PrintToString(after);
    // Twelve equal band numbers would also count as sorted, so the ends are checked too: the
    // softest hit in band 0, the loudest in the last band.
    EXPECT_EQ(after.front(), 0);
    EXPECT_EQ(after.back(), static_cast<int>(view.model.bands.size()) - 1);
    EXPECT_TRUE(told.empty());
    EXPECT_GE(refreshes, 2);
}

TEST_F(Sorting, AHandMovedSampleStaysWhereItWasPut)
{
    const auto loudest = std::ranges::find_if(strength, [](const auto& entry) { return entry.second == 11; })->first;
    // The move by hand comes before the run. Rank 11 would otherwise end in the last band, as in
    // the test above.
    ASSERT_TRUE(view.model.moveSamplesToBand({loudest}, 0));
    HitSort sort(view, host, hooks());
    sort.startHitAnalysis(true, false);
    runToEnd(sort);
    EXPECT_EQ(bandsByForce().back(), 0);
}

TEST_F(Sorting, CancelMovesNothingAndAppliesNothing)
{
    const std::vector<int> before = bandsByForce();
    HitSort sort(view, host, hooks());
    sort.startHitAnalysis(true, false);
    sort.cancelRun();
    // Cancelling is a request: the box stays, with its button disabled, until the worker has
    // stopped and a poll has closed the run.
    EXPECT_EQ(sort.progressBox()->cancelButton().getButtonText(), "Canceling");
    EXPECT_FALSE(sort.progressBox()->cancelButton().isEnabled());
    runToEnd(sort);
    EXPECT_EQ(bandsByForce(), before);
    EXPECT_FALSE(view.model.pendingAnalysis.empty()) << "nothing was applied";
    // Samples are still pending here, and on a new sorter such a poll starts a background run, so
    // the sorter has to remember the cancel.
    sort.pollHitAnalysis();
    EXPECT_FALSE(sort.running()) << "a cancelled run does not restart until the samples change";
}

TEST_F(Sorting, ABackgroundRunBecomesTheUsersAndASecondSortNeedsNoMeasuring)
{
    HitSort sort(view, host, hooks());
    sort.pollHitAnalysis();
    ASSERT_TRUE(sort.running()) << "the first poll measures in the background";
    EXPECT_EQ(sort.progressBox(), nullptr);
    // Starting during a background run takes that run over, and the progress box appears now.
    sort.startHitAnalysis(true, false);
    EXPECT_NE(sort.progressBox(), nullptr);
    runToEnd(sort);
    const std::vector<int> after = bandsByForce();
    EXPECT_TRUE(std::is_sorted(after.begin(), after.end()));

    const auto steps = view.model.history.undoList().size();
    sort.startHitAnalysis(true, false);
    EXPECT_FALSE(sort.running()) << "everything is measured: it sorts at once";
    EXPECT_EQ(view.model.history.undoList().size(), steps) << "already in order: no step";
}

TEST_F(Sorting, GoingAwayMidAnalysisWaitsOnlyForTheCurrentItem)
{
    {
        // The inner scope destroys the sorter while its run is unfinished. The view and the host
        // outlive it, so the still pending samples and the removed box can be checked afterwards.
        HitSort sort(view, host, hooks());
        sort.startHitAnalysis(true, false);
    }
    EXPECT_FALSE(view.model.pendingAnalysis.empty());
    EXPECT_EQ(host.getNumChildComponents(), 0);
}

} // namespace
} // namespace bt6::ui::qubedit
