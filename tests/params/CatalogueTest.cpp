/*
 * Pins the parameter catalogue and the types built on it. A few rows are compared field by field
 * and the whole table by a hash, then ids are looked up and must lead back to their rows. The
 * later tests hold the row index, the synth state's starting values and the bounding of engine
 * settings to expected ids and numbers.
 */
#include "params/Catalogue.h"

#include "core/bytes/Fnv1a.h"
#include "params/EngineSettings.h"
#include "params/ParamIndex.h"
#include "params/lane/LaneSynthState.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace bt6::params {

TEST(Catalogue, RowsKeepTheirPlacesNamesAndRanges)
{
    // Rows 0 to 1211 are six blocks of 202, one per lane, so a snare row is written as 202 + 39
    // and a hat row as 404 + 69. Rows that one lane has to itself, such as toms.split2 at 1224,
    // come after the blocks, among rows of lane -1 that belong to no lane.
    const struct {
        int row;
        std::string_view id, name;
        int lane;
        float min, max, initial;
    } cases[] = {
        {0, "kick.blend", "Kick Blend", 0, 0, 100, 100},
        {202 + 39, "snare.stack2.hi", "Snare Stack 2 Vel Hi", 1, 0, 127, 127},
        {404 + 69, "hat.layer6.vcurve", "Hi-Hat Layer 6 Velocity Curve", 2, 0.25f, 4, 1},
        {102, "kick.eq.pre.b3.freq", "Kick Pre EQ Band 3 Freq", 0, 20, 20000, 8000},
        {131, "kick.eq.post.b1.type", "Kick Post EQ Band 1 Type", 0, 0, 5, 1},
        {136, "kick.eq.post.b2.q", "Kick Post EQ Band 2 Q", 0, 0.1f, 20, 0.9f},
        {166, "kick.phase", "Kick Phase Flip", 0, 0, 1, 0},
        {1211, "crash.synth.noisewidth", "Crash Synth Noise Width", 5, 0, 100, 100},
        {1217, "input.midiChannel", "MIDI Channel", -1, 0, 16, 0},
        {1224, "toms.split2", "Toms Split 2", 3, 60, 340, 155},
        {1243, "pmix.ch16.gain", "Plugin Mix Ch 16", -1, 0, 127, 64},
        {1253, "bleed.mode", "Bleed Mode", -1, 0, 2, 0},
    };
    for (const auto& c : cases) {
        const auto& spec = kParamSpecs[c.row];
        EXPECT_EQ(std::tie(spec.id, spec.name, spec.lane, spec.minValue, spec.maxValue, spec.defaultValue),
                  std::tie(c.id, c.name, c.lane, c.min, c.max, c.initial));
    }
}

// Hosts automate and sessions restore by id, row and range, so no row may move or change. The fingerprint is of
// the whole table as checked row by row; any change to a row, its item count or the order of rows alters it.
TEST(Catalogue, EveryRowStaysAsPublished)
{
    core::Fnv1a64 fingerprint;
    for (int row = 0; row < kParamSpecCount; ++row) {
        const auto& spec = kParamSpecs[row];
        char line[256];
        // The texts are printed by length because a string_view need not end in a null byte. Nine
        // significant digits are enough to tell two different floats apart.
        const int length = std::snprintf(
            line, sizeof line, "%d|%.*s|%.*s|%d|%.9g|%.9g|%.9g|%.*s|%d|%d|%zu\n", row, static_cast<int>(spec.id.size()),
            spec.id.data(), static_cast<int>(spec.name.size()), spec.name.data(), spec.lane, spec.minValue,
            spec.maxValue, spec.defaultValue, static_cast<int>(spec.unit.size()), spec.unit.data(),
            static_cast<int>(spec.kind), spec.versionHint, choiceItemsFor(spec.id).size());
        // snprintf returns the length the full text would have had, so 256 or more means the line
        // was cut and addText would read past the buffer.
        ASSERT_LT(length, static_cast<int>(sizeof line)) << spec.id;
        fingerprint.addText({line, static_cast<std::size_t>(length)});
    }
    EXPECT_EQ(fingerprint.value(), 0x385043c00415a45eull);
}

TEST(Catalogue, FindsEveryIdAndNoOther)
{
    for (int row = 0; row < kParamSpecCount; ++row) {
        const auto& spec = kParamSpecs[row];
        // This also catches a duplicate id: the lookup can give just one of the two rows, so the
        // other one would fail.
        ASSERT_EQ(indexOfParam(spec.id), row) << spec.id;
        ASSERT_EQ(choiceItemsFor(spec.id).empty(), spec.kind != ParamKind::Choice) << spec.id;
        ASSERT_TRUE(spec.minValue <= spec.defaultValue && spec.defaultValue <= spec.maxValue) << spec.id;
    }
    for (const auto* id : {"", "blend", "Kick.blend", "kick.art.fit", "ride.eq.post.b2.freq", "zzz"})
        EXPECT_EQ(findParamSpec(id), nullptr) << id;
    // Lane 6 is one past crash, and the result is the row right after the six blocks: 6 * 202 =
    // 1212.
    EXPECT_EQ(indexOfLaneParam(6, "master.level"), 1212);
}

TEST(ParamIndex, IsCompleteAndSteersTheFirstPostBandsWithTheThreeBandEq)
{
    EXPECT_EQ(ParamIndex().lanes[core::Lane::Kick].blend, kNoRow);

    const auto index = ParamIndex::build();
    // The rows are used as subscripts below, so an index with a kNoRow left in it must end the
    // test here.
    ASSERT_TRUE(index.complete);
    const auto& ride = index.lanes[core::Lane::Ride];
    // The first post bands share rows with the three-band EQ, so postEq[1].freq leads to
    // ride.eq.freq and an id ride.eq.post.b2.freq does not exist. The third band's frequency does
    // have an id of its own.
    const std::pair<int, const char*> cases[] = {
        {ride.postEq[0].gain, "ride.eq.low"},           {ride.postEq[1].freq, "ride.eq.freq"},
        {ride.postEq[1].gain, "ride.eq.mid"},           {ride.postEq[2].gain, "ride.eq.high"},
        {ride.postEq[2].freq, "ride.eq.post.b3.freq"},  {ride.preEq[0].gain, "ride.eq.pre.b1.gain"},
        {ride.layerCurve[5], "ride.layer6.vcurve"},     {index.globals.tomSplits[2], "toms.split3"}};
    for (const auto& [row, id] : cases)
        EXPECT_EQ(kParamSpecs[row].id, id);
}

TEST(LaneSynthState, StartsAtTheCatalogueDefaults)
{
    const state::LaneSynthState synth;
    state::LaneSynthState::forEachField(synth, [](const char* suffix, auto value) {
        const auto* spec = findParamSpec(laneParamId(core::Lane::Snare, suffix));
        // A failed ASSERT returns from the lambda alone, so the remaining fields are still
        // checked.
        ASSERT_NE(spec, nullptr) << suffix;
        EXPECT_EQ(static_cast<float>(value), spec->defaultValue) << suffix;
    });
}

TEST(EngineSettings, SanitizingBoundsAllButTheModes)
{
    using settings::EngineSettings;
    // The first and fourth fields are the modes and pass through, even as 7 and -1. NaN comes out
    // as a number: 0 for the fifth and ninth fields here, -60 for the third and 0.01 for the
    // eighth in the next case.
    EXPECT_EQ((EngineSettings{7, 30, 3, -1, NAN, 2, 50, 0, NAN, 5}.sanitized()),
              (EngineSettings{7, 25, 0, -1, 0, 1, 45, 0.01f, 0, 1}));
    EXPECT_EQ((EngineSettings{0, -4, NAN, 0, 2000, -1, -1, NAN, 2, -1}.sanitized()),
              (EngineSettings{0, 0, -60, 0, 1000, 0, 0, 0.01f, 1, 0}));
    EXPECT_EQ(EngineSettings().sanitized(), EngineSettings());
}

} // namespace bt6::params
