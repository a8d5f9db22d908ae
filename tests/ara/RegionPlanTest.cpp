/*
 * Checks the way from a document to an analysis plan: regions are collected as sample spans,
 * flattened into a timeline where one region is heard at a time, and turned into plan entries that
 * say which source samples to analyse and what leads into them. Most tests hand-build spans to
 * reach the later steps directly; the last one starts from a document and checks the collecting.
 * Timeline positions are in session samples, while source positions are in samples of the source's
 * own rate.
 */
#include "ara/plan/DocumentPlan.h"

#include <gmock/gmock.h>

namespace bt6::ara {
namespace {

using testing::ElementsAre;

// With one lane on, each planned stretch gives one entry, so entries can be counted by region.
constexpr core::PerLane<bool> kickOnly{true, false, false, false, false, false};

// The values are passed on by position, so a change to the order of the fields in `RegionSpan` has
// to be followed here. The ordinal comes early among the parameters because it is what the overlap
// tests vary.
RegionSpan span(std::int64_t start, std::int64_t end, std::int64_t ordinal, std::int32_t source = 0,
                std::int64_t sourceStart = 0, double ratio = 1.0, bool unstretched = true)
{
    return {source, start, end, sourceStart, ratio, unstretched, ordinal};
}

struct Seg {
    std::int64_t start;
    std::int64_t end;
    std::int64_t ordinal; ///< -1 for none
    bool operator==(const Seg&) const = default;
};

// A gap has a null region, shown as -1, so that the segments can be compared by value.
std::vector<Seg> flatten(const std::vector<RegionSpan>& regions, std::int64_t extent)
{
    std::vector<Seg> out;
    for (const auto& segment : flattenRegions(regions, extent))
        out.push_back({segment.start, segment.end, segment.region ? segment.region->ordinal : -1});
    return out;
}

TEST(RegionTimeline, TheRegionCollectedLaterIsHeardWhereTwoOverlap)
{
    const std::vector regions{span(100, 300, 0), span(200, 400, 1), span(250, 260, 2, 0, 0, 1.0, true)};
    // The highest ordinal is heard: 2 cuts into 1 at 250, and 1 resumes at 260 because it runs on
    // to 400.
    EXPECT_THAT(flatten(regions, 500), ElementsAre(Seg{0, 100, -1}, Seg{100, 200, 0}, Seg{200, 250, 1},
                                                   Seg{250, 260, 2}, Seg{260, 400, 1}, Seg{400, 500, -1}));
    // The earlier one comes back when the later one ends inside it.
    const std::vector inside{span(0, 100, 1), span(40, 60, 0)};
    // The ordinal decides, not the place in the list. Ordinal 0 lies wholly under 1, so it isn't
    // heard and doesn't split the segment.
    EXPECT_THAT(flatten(inside, 100), ElementsAre(Seg{0, 100, 1}));
    // A timeline of no length has no segments, not even a gap.
    EXPECT_TRUE(flattenRegions(regions, 0).empty());
}

TEST(RegionTimeline, ClampsRegionsIntoTheTimeline)
{
    const std::vector regions{span(-50, 100, 0), span(150, 900, 1), span(300, 200, 2)};
    // The start at -50 becomes 0 and the end at 900 becomes 200. The third region ends before it
    // starts and adds nothing.
    EXPECT_THAT(flatten(regions, 200), ElementsAre(Seg{0, 100, 0}, Seg{100, 150, -1}, Seg{150, 200, 1}));
    // The extent is the furthest end before any clamping.
    EXPECT_EQ(regionsExtent(regions), 900);
}

TEST(DocumentPlan, PlansEachUnstretchedStretchWithTheAudioBeforeIt)
{
    const std::vector regions{
        span(1000, 2000, 0, 0, 5000), span(3000, 4000, 1, 1, 0, 1.000000001), // within 1e-9 of 1: plain offsets
        span(5000, 6000, 2, 0, 0, 1.0, false),                                // time-stretched: in no list
        span(6000, 7000, 3, 2, 100, 48000.0 / 44100.0)                        // another rate
    };
    const auto plan = planDocumentAnalysis(regions, kickOnly);
    EXPECT_EQ(plan.extent, 7000);
    // The stretched region at 5000 to 6000 has no entry, yet it is not listed as uncovered: a
    // region does play there.
    EXPECT_THAT(plan.uncoveredRanges,
                ElementsAre(core::Range{0, 1000}, core::Range{2000, 3000}, core::Range{4000, 5000}));
    ASSERT_EQ(plan.entries.size(), 3u);

    // No region comes before this one, so its lead-in is the gap from the start of the timeline,
    // which `leadFromStart` marks.
    const PlanEntry first{.sourceIndex = 0,
                          .sourceStart = 5000,
                          .sourceEnd = 6000,
                          .timelineStart = 1000,
                          .timelineEnd = 2000,
                          .leadGap = 1000,
                          .leadFromStart = 1};
    // The lead-in is the region heard before, source 0 from 5000 to 6000, followed by the gap from
    // 2000 to 3000.
    const PlanEntry second{.sourceIndex = 1,
                           .sourceStart = 0,
                           .sourceEnd = 1000,
                           .timelineStart = 3000,
                           .timelineEnd = 4000,
                           .leadGap = 1000,
                           .leadSourceIndex = 0,
                           .leadSourceStart = 5000,
                           .leadSourceEnd = 6000};
    // Right after a stretched region the lead-in has no source and no gap.
    const PlanEntry third{
        .sourceIndex = 2, .sourceStart = 100, .sourceEnd = 100 + 1088, .timelineStart = 6000, .timelineEnd = 7000};
    // The third entry's 1000 session samples cover 1000 * 48000 / 44100 = 1088.4 source samples,
    // kept as a whole 1088.
    EXPECT_THAT(plan.entries, ElementsAre(first, second, third));
}

TEST(DocumentPlan, OrdersEntriesBySourceThenPositionThenLane)
{
    // Region 1 of source 0 is later on the timeline but earlier in its source.
    const std::vector regions{span(0, 100, 0, 1, 0), span(200, 300, 1, 0, 900), span(400, 500, 2, 0, 10)};
    // Lanes 0 and 2 are on, so the three regions give six entries.
    const core::PerLane<bool> kickAndHat{true, false, true, false, false, false};
    std::vector<std::tuple<int, std::int64_t, int>> keys;
    for (const auto& entry : planDocumentAnalysis(regions, kickAndHat).entries)
        keys.emplace_back(entry.sourceIndex, entry.sourceStart, entry.lane);
    // Source 1 plays first on the timeline but sorts last, as the source index outranks the
    // position.
    EXPECT_THAT(keys, ElementsAre(std::tuple{0, 10, 0}, std::tuple{0, 10, 2}, std::tuple{0, 900, 0},
                                  std::tuple{0, 900, 2}, std::tuple{1, 0, 0}, std::tuple{1, 0, 2}));
}

TEST(DocumentPlan, AnOverlapIsPlannedFromTheRegionHeard)
{
    const std::vector regions{span(0, 1000, 0, 0, 0), span(500, 1500, 1, 1, 20000)};
    const auto plan = planDocumentAnalysis(regions, kickOnly);
    ASSERT_EQ(plan.entries.size(), 2u);
    // Region 1 takes over at 500, so the first entry stops there although its region runs to 1000.
    EXPECT_EQ(plan.entries[0].timelineEnd, 500);
    EXPECT_EQ(plan.entries[1].sourceStart, 20000);
    // The lead-in holds just what was heard of source 0, which ends at 500 and not at 1000.
    EXPECT_EQ(plan.entries[1].leadSourceEnd, 500);
    EXPECT_TRUE(plan.uncoveredRanges.empty());
    EXPECT_TRUE(planDocumentAnalysis({}, kickOnly).entries.empty());
}

struct SmallDocument {
    Document document;

    // `stretch` is playing length over recorded length: a duration of 1.0 at stretch 2.0 takes 0.5
    // s of recording. Regions of a source share its last modification. Tests may compare the
    // returned reference by address, as the region itself stays put when the vector grows.
    PlaybackRegion& add(AudioSource& source, double start, double duration, double stretch = 1.0)
    {
        if (source.modifications.empty())
            source.modifications.push_back(std::make_unique<AudioModification>());
        auto& modification = *source.modifications.back();
        modification.source = &source;
        auto region = std::make_unique<PlaybackRegion>();
        region->modification = &modification;
        region->startInPlaybackSeconds = start;
        region->durationInPlaybackSeconds = duration;
        region->startInModificationSeconds = 0.5;
        region->durationInModificationSeconds = duration / stretch;
        modification.regions.push_back(std::move(region));
        return *modification.regions.back();
    }

    AudioSource& source(double rate, bool active = true)
    {
        auto& made = *document.sources.emplace_back(std::make_unique<AudioSource>());
        made.sampleRate = rate;
        made.deactivated = !active;
        return made;
    }
};

TEST(RegionTimeline, CollectsTheCoveredRegionsOfActiveSourcesAtTheSessionRate)
{
    SmallDocument doc;
    auto& first = doc.source(48000);
    auto& gone = doc.source(44100, false);
    auto& third = doc.source(44100);
    doc.add(first, 1.0, 2.0);
    const auto& skipped = doc.add(first, 4.0, 1.0);
    doc.add(gone, 0.0, 1.0);
    doc.add(third, 2.0, 1.0, 2.0);

    const auto collected =
        collectRegionSpans(doc.document, 44100.0, [&](const PlaybackRegion& region) { return &region != &skipped; });
    // Two of the four regions remain: one is turned down by the filter, another belongs to a
    // deactivated source.
    ASSERT_EQ(collected.spans.size(), 2u);
    EXPECT_EQ(collected.sources.size(), 2u);
    const RegionSpan& a = collected.spans[0];
    // Timeline positions use the session rate, 1.0 s * 44100 = 44100, but the source start uses
    // the source's own, 0.5 s * 48000 = 24000.
    EXPECT_EQ(std::tuple(a.sourceIndex, a.start, a.end, a.sourceStart, a.unstretched, a.ordinal),
              std::tuple(0, 44100, 132300, 24000, true, 0));
    EXPECT_DOUBLE_EQ(a.rateRatio, 48000.0 / 44100.0);
    const RegionSpan& b = collected.spans[1];
    // Source index and ordinal count only what was collected, so the third source gets index 1 and
    // its region ordinal 1.
    EXPECT_EQ(std::tuple(b.sourceIndex, b.start, b.unstretched, b.ordinal), std::tuple(1, 88200, false, 1));
    EXPECT_EQ(collected.regions[1], third.modifications[0]->regions[0].get());
}

} // namespace
} // namespace bt6::ara
