/*
 * Checks how hits are spread over places from 0 to 1 and which splits apply when no toms are
 * given.
 */
#include "midi/TomRangeSong.h"

#include <gtest/gtest.h>

namespace bt6::ui::midiview::tomranges {
namespace {

TEST(TomRangeSong, PlacesHitsBetweenTheEarliestAndTheLatest)
{
    const TomHit hits[] = {{300, 90.0f}, {-100, 140.0f}, {0, 200.0f}};
    const Song song = makeSong(hits, Toms{3, {100.0f, 120.0f, 170.0f}}, true, false);
    // Places keep the order of the hits: time 0 lies 100 into the 400 from -100 to 300, hence
    // 0.25.
    EXPECT_EQ(song.hitPlaces, (std::vector{1.0f, 0.0f, 0.25f}));
    EXPECT_EQ(song.hitPitches, (std::vector{90.0f, 140.0f, 200.0f}));
    EXPECT_EQ(song.toms.count, 3);

    // A lone hit has no span to divide by and goes to the middle.
    const Song lone = makeSong({hits, 1}, std::nullopt, true, false);
    EXPECT_EQ(lone.hitPlaces, std::vector{0.5f});
    EXPECT_FALSE(lone.fitFound);
    EXPECT_EQ(lone.toms.splitsHz, (std::array{115.0f, 155.0f, 210.0f}));
    EXPECT_TRUE(makeSong({}, std::nullopt, false, true).hitPlaces.empty());
}

} // namespace
} // namespace bt6::ui::midiview::tomranges
