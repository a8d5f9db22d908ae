/*
 * Pins the note, controller value and tom splits that a NoteMap gives for single hits. Each test
 * starts from the defaults and changes the map as it goes, so the order of the checks matters.
 */
#include "midi/NoteMap.h"

#include <gtest/gtest.h>

namespace bt6::midi {

TEST(NoteMap, AHitPlaysItsArticulationElseItsZoneElseItsLane)
{
    // A split belongs to the zone above it: 114.9 gives 41 and 115 gives 45. An articulation beats
    // the measured value, as 300 with articulation 0 gives 41, while -1 and 255 leave the choice
    // to the value.
    const struct {
        int lane;
        float value;
        int articulation, note;
    } cases[] = {{core::Lane::Toms, 114.9f, -1, 41}, {core::Lane::Toms, 115, 255, 45}, {core::Lane::Toms, 300, 4, 50},
                 {core::Lane::Toms, 0, -1, 47},      {core::Lane::Toms, -1, -1, 45},   {core::Lane::Toms, 300, 0, 41},
                 {core::Lane::Hat, 0.5f, -1, 44},    {core::Lane::Hat, 0.9f, -1, 46},  {core::Lane::Hat, 0.1f, 3, 42},
                 {core::Lane::Hat, 0.1f, 2, 46},     {core::Lane::Crash, 0.9f, 1, 49}};
    NoteMap map;
    for (const auto& c : cases)
        EXPECT_EQ(map.noteFor(c.lane, c.value, c.articulation).note, c.note) << c.lane << " at " << c.value;
    EXPECT_EQ(map.noteFor(7, 100, 0), (LaneNote{0, 1}));

    map.tomAuto = false;
    EXPECT_EQ(map.noteFor(core::Lane::Toms, 300, 0), (LaneNote{45, 10}));
}

TEST(NoteMap, TheOpennessControllerFollowsTheArticulationAndThePreset)
{
    NoteMap map;
    // 0.6 of 127 is 76.2. An articulation replaces the measured openness, and with neither there
    // is nothing to send.
    EXPECT_EQ(map.hatControllerValue(0.6f, -1), 76);
    EXPECT_EQ(map.hatControllerValue(0.1f, 1), 80);
    EXPECT_EQ(map.hatControllerValue(-1.0f, 2), 127);
    EXPECT_EQ(map.hatControllerValue(-1.0f, -1), std::nullopt);

    map.applyPreset(NoteMapPreset::Sd3);
    EXPECT_EQ(map.hatControllerValue(0.1f, 1), 47);
    map.hatCcOn = false;
    EXPECT_EQ(map.hatControllerValue(0.6f, -1), std::nullopt);
}

TEST(NoteMap, TomSplitsAreSortedAndLimitedUntilAPresetReplacesThem)
{
    NoteMap map;
    map.setTomSplits({400, 50, 150});
    EXPECT_EQ(map.preset, NoteMapPreset::Custom);
    map.applyPreset(NoteMapPreset::Custom);
    // Sorted to 50, 150, 400, then held between 70 and 320.
    EXPECT_EQ(map.tomSplits, (std::array{70.0f, 150.0f, 320.0f}));
    map.applyPreset(NoteMapPreset::Gm);
    EXPECT_EQ(map, NoteMap());
}

} // namespace bt6::midi
