/*
 * Checks the size plan for packed curves, and the round trip of feature columns and bands through
 * compressed records. tracksOn() fills one lane, CurvePacker makes a record of each filled lane of
 * the track and the kit, and unpackCurveSet() reads the records back.
 */
#include "map/format/CurvePacker.h"

#include <gtest/gtest.h>

namespace bt6::state {
namespace {

map::FeatureTrackSet tracksOn(int lane)
{
    map::FeatureTrackSet set;
    for (int column = 0; column < 500; ++column)
        set.storeColumn(lane, column, {1.0f * column, 0.5f, 0.25f, 0.125f, 40000, 17, map::FeatureColumn::Quiet});
    set.storeBands(lane, 0, {65535, 16384});
    return set;
}

TEST(CurveBudget, DropsTheFinePeaksBeforeAnyColumn)
{
    // A column costs 36 bytes with its 16 fine peaks and 20 without: 1,500,000 columns would need
    // 54,000,000, so the peaks go and 30,000,000 remain.
    EXPECT_EQ(planCurveBudget({1'000'000}).totalBytes, 36'000'000u);

    const auto bare = planCurveBudget({1'500'000});
    EXPECT_TRUE(bare.spectraDropped && !bare.truncated);
    EXPECT_EQ(bare.totalBytes, 30'000'000u);

    // The largest 64-bit count would wrap round if multiplied by a column's size, and must still
    // end in a truncated plan.
    const auto cut = planCurveBudget({16'582, ~std::uint64_t{0}, 5});
    EXPECT_TRUE(cut.truncated && cut.format == CurveFormat::Points);
    EXPECT_EQ(cut.counts, (CurveCounts{16'582, 2'500'000}));
}

TEST(CurveCodec, PacksEachLaneAsAZlibStreamAndReadsItBack)
{
    const auto track = tracksOn(1), kit = tracksOn(4);
    const auto set = map::CurvePacker().pack(track, kit, false, 1, 48000);
    ASSERT_EQ(set.records.size(), 2u);
    EXPECT_EQ(set.records[0].decodedSize, 500u * 36);
    EXPECT_EQ(fmt::readU16(set.records[0].data.data()), 0x9C78) << "zlib at the default level";

    const auto tracks = map::unpackCurveSet(set, false).value();
    EXPECT_EQ(tracks[1].set, map::MapKind::Kit);
    EXPECT_EQ(tracks[1].lane, 4);
    EXPECT_EQ(tracks[1].columns, kit.columns[4]);
    // A peak is kept as the square root of its level in 255 steps: 16384 gives 127.5, stored as
    // 128, which reads back as 16513.
    std::vector<std::uint16_t> peaks{65535, 16513}; // (128 / 255)^2 of full scale
    peaks.resize(500 * 16);
    EXPECT_EQ(tracks[1].bands, peaks);

    EXPECT_EQ(map::unpackCurveSet(set, true)->size(), 1u);
    EXPECT_EQ(map::CurvePacker().pack(track, kit, true, 1, 48000).records, std::vector{set.records[1]});
}

TEST(CurveCodec, PacksAgainOnlyAfterAChange)
{
    auto track = tracksOn(0);
    map::CurvePacker packer;
    const auto first = packer.pack(track, {}, false, 1, 48000);
    // Only the fourth argument tells the packer of a change: with the level altered but the number
    // still 1, it returns the earlier set.
    track.columns[0][3].level = 0.9f;
    EXPECT_EQ(packer.pack(track, {}, false, 1, 48000), first);
    EXPECT_NE(packer.pack(track, {}, false, 2, 48000), first);
}

TEST(CurveCodec, GivesNothingOfASetWithADamagedRecord)
{
    using Damage = void (*)(CurveRecord&);
    const Damage cases[] = {[](CurveRecord& r) { ++r.decodedSize; }, [](CurveRecord& r) { --r.decodedSize; },
                            [](CurveRecord& r) { --r.pointCount; }, [](CurveRecord& r) { r.format = CurveFormat{3}; },
                            [](CurveRecord& r) { r.data.resize(r.data.size() / 2); }};
    for (const auto damage : cases) {
        auto set = map::CurvePacker().pack(tracksOn(0), tracksOn(0), false, 1, 48000);
        // The first record stays intact, yet nothing of it may be returned.
        damage(set.records[1]);
        EXPECT_FALSE(map::unpackCurveSet(set, false));
    }
}

} // namespace
} // namespace bt6::state
