/*
 * Checks how playback regions get a lasting identity: a fingerprint of their audio and alignment,
 * signatures over stretches of the timeline, small ids from a table, and a map from timeline
 * samples to source samples. The fixture builds a document, collects its regions into spans and
 * feeds these to the signatures or to the position map, so an edit between two calls shows as a
 * difference between the results. Its id table lives on from call to call, which lets a test
 * follow one region's id through a move.
 */
#include "ara/plan/RegionIdentity.h"

#include "core/bytes/ValueFingerprint.h"

#include <gmock/gmock.h>

namespace bt6::ara {
namespace {

using testing::ElementsAre;

/// One source at 48 kHz in a session at 48 kHz, with regions that the tests move about.
struct Track {
    Document document;
    AudioSource* source = nullptr;
    AudioModification* modification = nullptr;
    // Held beside the document and not made anew per call, since an id is only remembered by the
    // table that gave it.
    RegionIdTable ids;

    explicit Track(double rate = 48000)
    {
        source = document.sources.emplace_back(std::make_unique<AudioSource>()).get();
        source->persistentId = "src-a";
        source->sampleRate = rate;
        modification = source->modifications.emplace_back(std::make_unique<AudioModification>()).get();
        modification->source = source;
    }

    // A negative `recorded` takes the playing length, which makes the region unstretched. A
    // duration of 2.0 with 1.0 recorded plays at half speed. The reference outlives later calls,
    // because the vector holds pointers to the regions.
    PlaybackRegion& add(double start, double duration, double sourceStart, double recorded = -1)
    {
        auto& region = *modification->regions.emplace_back(std::make_unique<PlaybackRegion>());
        region.modification = modification;
        region.startInPlaybackSeconds = start;
        region.durationInPlaybackSeconds = duration;
        region.startInModificationSeconds = sourceStart;
        region.durationInModificationSeconds = recorded < 0 ? duration : recorded;
        return region;
    }

    CollectedRegions collect() const { return collectRegionSpans(document, 48000, {}); }

    std::vector<map::HostSpan> signatures() const
    {
        const auto collected = collect();
        std::vector<std::uint64_t> prints;
        // Fingerprints are matched to spans by index, so both come from one and the same
        // collection.
        for (std::size_t i = 0; i < collected.spans.size(); ++i)
            prints.push_back(regionFingerprint(*collected.regions[i], collected.spans[i].unstretched));
        return regionSignatureSegments(collected.spans, prints);
    }

    std::vector<engine::SourceSegment> positions() { return buildSourcePositionMap(collect(), 48000, ids); }
};

TEST(RegionIdentity, FingerprintsFeedTheSourceAndTheAlignment)
{
    Track track;
    auto& plain = track.add(1.0, 2.0, 2.5);
    auto& stretched = track.add(1.0, 2.0, 2.5, 1.0);
    // Literal values pin the hash itself: other inputs, or the same in another order, would fail
    // here even if the comparisons below still held.
    EXPECT_EQ(regionFingerprint(plain, true), 0x53d0e54759125f78u);
    EXPECT_EQ(regionFingerprint(stretched, false), 0xfab888dc4d502195u);

    // Trimming either end or moving with its audio keeps it; moving against the audio does not.
    const auto before = regionFingerprint(plain, true);
    // Source start minus playback start is 2.5 - 1.0 = 1.5 before and 2.75 - 1.25 = 1.5 after, so
    // the alignment holds although start and length both change.
    plain.startInPlaybackSeconds += 0.25;
    plain.startInModificationSeconds += 0.25;
    plain.durationInPlaybackSeconds = plain.durationInModificationSeconds = 1.0;
    EXPECT_EQ(regionFingerprint(plain, true), before);
    // The playback start is now 2.25 against a source start of 2.75, so the alignment drops from
    // 1.5 to 0.5.
    plain.startInPlaybackSeconds += 1.0;
    EXPECT_NE(regionFingerprint(plain, true), before);
    // A stretched region changes with its length too.
    const auto stretchedBefore = regionFingerprint(stretched, false);
    // One recorded second now fills 2.5 s instead of 2.0 s, a speed of 0.4 instead of 0.5.
    stretched.durationInPlaybackSeconds = 2.5;
    EXPECT_NE(regionFingerprint(stretched, false), stretchedBefore);
}

TEST(RegionIdentity, SignaturesChangeWhereAMovedRegionWasAndIsNow)
{
    Track track;
    track.add(0.0, 1.0, 0.0);
    auto& moved = track.add(2.0, 1.0, 5.0);
    const auto before = track.signatures();
    ASSERT_EQ(before.size(), 2u);
    EXPECT_EQ((std::pair{before[1].start, before[1].end}), (std::pair<std::int64_t, std::int64_t>{96000, 144000}));

    moved.startInPlaybackSeconds = 3.0;
    const auto after = track.signatures();
    ASSERT_EQ(after.size(), 2u);
    EXPECT_EQ(std::tuple(after[0].start, after[0].end, after[0].id),
              std::tuple(before[0].start, before[0].end, before[0].id));
    EXPECT_EQ((std::pair{after[1].start, after[1].end}), (std::pair<std::int64_t, std::int64_t>{144000, 192000}));
    // The same audio plays, but its alignment went from 5.0 - 2.0 = 3.0 to 5.0 - 3.0 = 2.0, and
    // the id follows the alignment.
    EXPECT_NE(after[1].id, before[1].id);

    // Trimming its start keeps the signature where it still plays.
    moved.startInPlaybackSeconds += 0.5;
    moved.startInModificationSeconds += 0.5;
    moved.durationInPlaybackSeconds = moved.durationInModificationSeconds = 0.5;
    const auto trimmed = track.signatures();
    // 5.5 - 3.5 is still 2.0, so the id stays while the segment now starts at 3.5 s, sample
    // 168000.
    EXPECT_EQ(trimmed[1].id, after[1].id);
    EXPECT_EQ(trimmed[1].start, 168000);
}

TEST(RegionIdentity, AnOverlapIsSignedByBothRegions)
{
    const std::vector<RegionSpan> regions{{.start = 0, .end = 100, .ordinal = 0},
                                          {.start = 50, .end = 150, .ordinal = 1}};
    const std::vector<std::uint64_t> prints{11, 22};
    const auto segments = regionSignatureSegments(regions, prints);
    ASSERT_EQ(segments.size(), 3u);
    EXPECT_EQ((std::tuple{segments[1].start, segments[1].end}), (std::tuple<std::int64_t, std::int64_t>{50, 100}));
    // The overlap's id is the sum of both ids, so the order of the regions cannot matter and a
    // change to either one shows.
    EXPECT_EQ(segments[1].id, segments[0].id + segments[2].id);
    // Nothing covered, nothing signed.
    EXPECT_TRUE(regionSignatureSegments({}, {}).empty());
}

TEST(RegionIdentity, RegionIdsLastAsLongAsTheirRegionsAndAreNeverGivenAgain)
{
    RegionIdTable table;
    // Object 0 stands for no object: it gets id 0 and no entry in the table. The repeated 7 gets
    // the id it was given first.
    EXPECT_THAT(assignRegionIds(table, std::vector<ObjectId>{7, 0, 9, 7}), ElementsAre(1, 0, 2, 1));
    // 9 is still there and keeps 2. 7 is missing from the list, so its entry goes.
    EXPECT_THAT(assignRegionIds(table, std::vector<ObjectId>{9, 4}), ElementsAre(2, 3));
    // 7 is back but gets 4, not its former 1, so an old id can't come to mean a newer region. 4
    // has left, which leaves two entries.
    EXPECT_THAT(assignRegionIds(table, std::vector<ObjectId>{7, 9}), ElementsAre(4, 2));
    EXPECT_EQ(table.ids.size(), 2u);
}

TEST(RegionIdentity, AMovedRegionKeepsItsIdAndSourceButShiftsItsOffset)
{
    Track track;
    auto& region = track.add(1.0, 2.0, 0.5);
    const auto before = track.positions();
    ASSERT_EQ(before.size(), 1u);
    EXPECT_EQ(before[0].key, 1u);
    EXPECT_EQ(before[0].sourceId, static_cast<std::uint32_t>(core::fingerprintWithValue("src-a", 48000)));
    // A timeline sample t maps to offset + scale * t. The offset is -24000 here, so the region's
    // first sample, 48000, maps to 24000, which is 0.5 s into the source.
    EXPECT_DOUBLE_EQ(before[0].offset, (0.5 - 1.0) * 48000);
    EXPECT_DOUBLE_EQ(before[0].scale, 1.0);

    region.startInPlaybackSeconds = 2.0;
    const auto after = track.positions();
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(std::tuple(after[0].start, after[0].key, after[0].sourceId),
              std::tuple(std::int64_t{96000}, before[0].key, before[0].sourceId));
    // The offset is now -72000, and -72000 + 96000 gives the same source sample 24000.
    EXPECT_DOUBLE_EQ(after[0].offset, before[0].offset - 48000);
    // The same timeline sample maps to the audio it played before the move, one second later.
    EXPECT_DOUBLE_EQ(after[0].offset + after[0].scale * 96000, before[0].offset + before[0].scale * 48000);
}

TEST(RegionIdentity, AStretchedRegionMapsAtItsSpeedAndAnUnknownRateGetsNoMapping)
{
    Track track;
    track.add(1.0, 2.0, 0.0, 1.0);
    const auto stretched = track.positions();
    ASSERT_EQ(stretched.size(), 1u);
    EXPECT_DOUBLE_EQ(stretched[0].scale, 0.5);
    // At half speed the start at sample 48000 must map to source sample 0: -24000 + 0.5 * 48000 =
    // 0.
    EXPECT_DOUBLE_EQ(stretched[0].offset, -0.5 * 48000);

    Track unknown(0.0);
    unknown.add(0.0, 1.0, 0.0);
    // Its span is still collected; it maps with the default and no id.
    const auto segments = buildSourcePositionMap(unknown.collect(), 48000, unknown.ids);
    ASSERT_EQ(segments.size(), 1u);
    EXPECT_EQ(std::tuple(segments[0].sourceId, segments[0].key), std::tuple(0u, std::uint64_t{0}));
    EXPECT_EQ(segments[0].scale, 1.0);
    // A region without a mapping uses up no id either.
    EXPECT_TRUE(unknown.ids.ids.empty());
}

} // namespace
} // namespace bt6::ara
