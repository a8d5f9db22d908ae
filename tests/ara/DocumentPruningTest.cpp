#include "ara/plan/DocumentPruning.h"
#include "support/SessionRig.h"

#include <gmock/gmock.h>

namespace bt6::ara {
namespace {

using core::Range;
using testing::ElementsAre;

constexpr core::PerLane<bool> kickOnly{true, false, false, false, false, false};

/// A session whose track map holds hits, edits and feature columns that the tests place by hand.
struct PruneRig : test::SessionRig {
    map::HitMap& hits = store.trackMap;

    PruneRig() { session.setTimelineLength(100'000); }

    void addHits(int lane, std::initializer_list<std::int64_t> positions)
    {
        std::vector<map::Hit> made;
        for (const auto position : positions)
            made.push_back({.position = position, .velocity = 0.5f, .strength = 0.5f});
        hits.replaceHitsInRange(lane, made, 1, {*positions.begin(), std::data(positions)[positions.size() - 1] + 1});
        for (const auto position : positions)
            hits.lanes[lane].onsetMemory[position] = 10;
    }

    void addEdit(int lane, std::int64_t position)
    {
        hits.edits.push_back({.id = static_cast<std::uint32_t>(hits.edits.size() + 1),
                              .lane = std::uint8_t(lane),
                              .position = position});
    }

    std::vector<std::int64_t> positions(int lane) const
    {
        std::vector<std::int64_t> out;
        for (const auto& hit : hits.lanes[lane].hits)
            out.push_back(hit.position);
        return out;
    }

    std::vector<std::uint32_t> tags(int lane) const
    {
        std::vector<std::uint32_t> out;
        for (const auto& hit : hits.lanes[lane].hits)
            out.push_back(hit.tag);
        return out;
    }

    void fillColumns(int lane, std::int64_t count)
    {
        for (std::int64_t column = 0; column < count; ++column) {
            map::FeatureColumn value{};
            value.level = 1.0f;
            store.trackFeatures.storeColumn(lane, column, value);
        }
    }
};

DocumentPlan planOf(std::vector<RegionSpan> regions)
{
    for (std::size_t i = 0; i < regions.size(); ++i)
        regions[i].ordinal = static_cast<std::int64_t>(i);
    return planDocumentAnalysis(regions, kickOnly);
}

TEST(DocumentPruning, ForgetsWhatTheDocumentNoLongerHolds)
{
    PruneRig rig;
    // Analysed [10000, 20000), stretched over [30000, 40000), nothing between, and hits far beyond the end.
    const auto plan = planOf({{.sourceIndex = 0, .start = 10'000, .end = 20'000},
                              {.sourceIndex = 0, .start = 30'000, .end = 40'000, .unstretched = false}});
    rig.addHits(0, {15'000, 25'000, 35'000, 150'000});
    rig.addEdit(0, 15'000);
    rig.addEdit(0, 35'000);

    const auto report = pruneOutsideDocument(rig.session, plan, 7);
    EXPECT_THAT(rig.positions(0), ElementsAre(15'000));
    EXPECT_THAT(rig.tags(0), ElementsAre(1u));
    EXPECT_EQ(report.extent, 150'001);
    EXPECT_EQ(report.hitsRemoved, 2);    // under the stretched region and past the end
    EXPECT_EQ(report.gapHitsRemoved, 1); // in the stretch that no region covers
    EXPECT_EQ(report.editsDetached, 1);
    // Kick: the stretched region and what lies past the end are one range. The other lanes have no entries, so
    // they lose the planned stretch too.
    EXPECT_EQ(report.rangesCleared, 1 + 5 * 2);
    EXPECT_FALSE(rig.hits.edits[0].has(map::HitEdit::Detached));
    EXPECT_TRUE(rig.hits.edits[1].has(map::HitEdit::Detached));
    EXPECT_THAT(rig.session.layout.documentSpans().ranges(), ElementsAre(Range{0, 10'000}, Range{20'000, 30'000}));
    EXPECT_EQ(rig.hits.lanes[0].onsetMemory.size(), 1u);
}

TEST(DocumentPruning, ALaneOutsideThePlanLosesItsResultsUnderTheRegionsButADisabledOneKeepsThem)
{
    PruneRig rig;
    const auto plan = planOf({{.sourceIndex = 0, .start = 0, .end = 50'000}});
    rig.addHits(1, {1'000, 2'000}); // the plan has no snare entries
    rig.addHits(2, {1'000});
    rig.hits.laneEnabled[2] = false;
    pruneOutsideDocument(rig.session, plan, 3);
    EXPECT_TRUE(rig.positions(1).empty());
    EXPECT_THAT(rig.positions(2), ElementsAre(1'000));
    EXPECT_EQ(rig.hits.lanes[2].onsetMemory.size(), 1u);

    // A changed region drops the caches of every lane, enabled or not.
    invalidateAnalysedRange(rig.session, {0, 5'000});
    EXPECT_TRUE(rig.hits.lanes[2].onsetMemory.empty());
}

TEST(DocumentPruning, ShortensTheCurvesAtTheEndAndZeroesThemInside)
{
    PruneRig rig;
    const std::int64_t frames = map::columnFrames(rig.store.decimation);
    rig.fillColumns(0, 100);
    const auto plan = planOf({{.sourceIndex = 0, .start = 10 * frames, .end = 60 * frames}});
    rig.session.setTimelineLength(100 * frames);
    pruneOutsideDocument(rig.session, plan, 2);

    const auto& columns = rig.store.trackFeatures.columns[0];
    EXPECT_EQ(std::ssize(columns), 60);
    // The uncovered start keeps its coverage and loses its curve.
    EXPECT_EQ(columns[5].level, 0.0f);
    EXPECT_EQ(columns[30].level, 1.0f);

    // A range from before 0 clears from the first column on, and not a column past its end.
    PruneReport report;
    const std::vector<Range> gap{{-5 * frames, 20 * frames}};
    invalidateRanges(rig.session, gap, report);
    EXPECT_EQ(columns[15].level, 0.0f);
    EXPECT_EQ(columns[25].level, 1.0f);
    EXPECT_EQ(std::ssize(columns), 60);
    EXPECT_EQ(report.gapRangesCleared, core::laneCount);
}

TEST(DocumentPruning, AnEmptyDocumentOnlyStoresItsEmptyGaps)
{
    PruneRig rig;
    rig.session.setTimelineLength(0);
    rig.session.layout.setDocumentSpans(core::RangeSet{Range{0, 10}});
    const auto generation = rig.store.liveGeneration;
    EXPECT_EQ(pruneOutsideDocument(rig.session, {}, 1), PruneReport{});
    EXPECT_TRUE(rig.session.layout.documentSpans().empty());
    EXPECT_EQ(rig.store.liveGeneration, generation);
}

TEST(DocumentPruning, AChangedRegionDetachesTheEditsOfItsAnalysedParts)
{
    PruneRig rig;
    rig.addHits(0, {1'000, 9'000});
    rig.addEdit(0, 1'000);
    rig.addEdit(0, 9'000);
    rig.store.trackCoverage.markQueued(0, {0, 5'000});
    rig.store.trackCoverage.markAnalysed(0, {0, 5'000}, 1);

    std::int64_t detached = -1;
    const auto analysed = invalidateAnalysedRange(rig.session, {500, 20'000}, &detached);
    EXPECT_THAT(analysed.ranges(), ElementsAre(Range{500, 5'000}));
    EXPECT_EQ(detached, 1);
    EXPECT_TRUE(rig.hits.edits[0].has(map::HitEdit::Detached));
    EXPECT_FALSE(rig.hits.edits[1].has(map::HitEdit::Detached));
    EXPECT_THAT(rig.positions(0), ElementsAre(1'000, 9'000)); // hits stay; only their caches go
    EXPECT_TRUE(rig.hits.lanes[0].onsetMemory.empty());
}

} // namespace
} // namespace bt6::ara
