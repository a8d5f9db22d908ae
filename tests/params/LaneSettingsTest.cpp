/*
 * Exercises moving a lane's settings about: snapshots across a load, articulation, copies between
 * lanes, parked strips and parked stacks. The fixture plays both the lane context and the
 * parameter store, so the functions under test read and write its plain members. Tests fill those
 * members, call one or two functions and compare what is left. Since the store drops values that
 * equal their default, a whole-map comparison also proves that nothing else was changed.
 */
#include "params/lane/ParkedLane.h"

#include <gtest/gtest.h>

#include <map>

namespace bt6::params {
namespace {

using state::RoomMixMode;
using Values = std::map<std::string, float>;

/// A processor made of plain members. `values` holds what is not at its default.
class LaneSettings : public testing::Test, public LaneParamContext, public ParamAccess {
public:
    // Gives nothing for an id at its default, because write() removes such entries.
    std::optional<float> read(std::string_view id) const override
    {
        const auto found = values.find(std::string(id));
        return found == values.end() ? std::nullopt : std::optional(found->second);
    }

    bool write(std::string_view id, float value) override
    {
        // Must be worked out before the new value is stored, or the comparison would be of the
        // value with itself.
        const bool differs = valueOf(id) != value;
        values[std::string(id)] = value;
        // Keeps the map to changed values: writing 100 to kick.blend, whose default is 100, leaves
        // no entry behind.
        if (value == defaultValueOf(id))
            values.erase(std::string(id));
        return differs;
    }

    ParamAccess& parameters() override { return *this; }
    state::LanePanel& panelLane(int lane) override { return panels[lane]; }
    // Kick alone counts as loaded, which lets a test compare a loaded lane with an empty one.
    bool laneHasLoadedSet(int lane) override { return lane == core::Lane::Kick; }
    // One selection serves all lanes here, as does one morph path, so a test can follow just one
    // lane's at a time.
    state::IrSelection laneIrSelection(int) override { return reverb; }
    void applyLaneIrSelection(int, const state::IrSelection& selection) override { reverb = selection; }
    std::string laneMorphPath(int) override { return morphPath; }
    void applyLaneMorphPath(int, const std::string& path) override { morphPath = path; }
    state::LaneStackState& laneStackTable(int lane) override { return stacks[lane]; }
    std::vector<state::SlotPhaseRow>& slotPhaseRows() override { return phaseRows; }
    void markSlotPhaseRowsPresent() override { calls += "present;"; }
    // The path is read at the moment of the call, so the log shows whether the stack was already
    // in place or already gone.
    void parkSlotInstruments(int lane, ParkingStore) override { calls += "park " + stacks[lane][0].path + ";"; }
    void restoreSlotInstruments(int lane, ParkingStore) override { calls += "restore " + stacks[lane][0].path + ";"; }

    Values values;
    core::PerLane<state::LanePanel> panels;
    core::PerLane<state::LaneStackState> stacks;
    std::vector<state::SlotPhaseRow> phaseRows;
    state::IrSelection reverb;
    std::string morphPath, calls;
};

} // namespace

TEST_F(LaneSettings, ASnapshotCarriesPitchLayersAndArticulationAcrossALoad)
{
    // hat.pan is the odd one out: it is set before the snapshot but must not come back with it.
    values = {{"hat.pitch", 3}, {"hat.layer2.trim", -6}, {"hat.split1", 0.3f}, {"hat.art.sel", 4}, {"hat.pan", 9}};
    panels[core::Lane::Hat].routing.ladderOrder = {2, 1};
    const auto snapshot = snapshotLaneParams(core::Lane::Hat, *this);
    EXPECT_EQ(snapshot.values.size(), 15u);

    values = {{"hat.speed", 5}, {"hat.layer1.level", 10}};
    panels = {};
    // The two values set since the snapshot go back to their defaults. The articulation selection
    // need not return as it was stored: with 20 passed in, 4 is applied as 16.
    applyLaneSnapshot(core::Lane::Hat, snapshot, 20, *this);
    EXPECT_EQ(values, (Values{{"hat.pitch", 3}, {"hat.layer2.trim", -6}, {"hat.split1", 0.3f}, {"hat.art.sel", 16}}));
    // Layer numbers in ids start at 1 and panel rows at 0, so hat.layer2.trim shows in row 1. The
    // panel has to follow the parameter.
    EXPECT_EQ(panels[core::Lane::Hat][1].trimDb, -6);
    EXPECT_EQ(panels[core::Lane::Hat].routing.ladderOrder[0], 2);
    EXPECT_EQ(panels[core::Lane::Hat].roomMixMode, RoomMixMode::Measured);
    EXPECT_TRUE(changed);

    resetLaneForLoad(core::Lane::Hat, 0, *this);
    // A reset for a load clears pitch, split and selection together with the routing, but leaves
    // the layer trim alone.
    EXPECT_EQ(values, (Values{{"hat.layer2.trim", -6}}));
    EXPECT_EQ(panels[core::Lane::Hat].routing, state::ArticulationRouting());

    values["hat.speed"] = 5;
    // An empty snapshot is still applied: it puts hat.speed back to its default, and again spares
    // the trim.
    applyLaneSnapshot(core::Lane::Hat, {}, 0, *this);
    EXPECT_EQ(values, (Values{{"hat.layer2.trim", -6}}));
}

TEST_F(LaneSettings, TomSplitsTravelOnlyWhenSetByHand)
{
    values = {{"toms.split2", 160}};
    // A plain capture takes the split along even while art.fit is 1, whereas a snapshot taken in
    // that state carries no articulation values.
    EXPECT_EQ(captureArticulation(core::Lane::Toms, *this).values, (SuffixValues{{"split2", 160}, {"art.fit", 1}}));
    EXPECT_EQ(snapshotLaneParams(core::Lane::Toms, *this).articulation.values, SuffixValues());

    // With the leading flag false the record counts as absent, and its split1 is not written.
    applyArticulation(core::Lane::Toms, {false, {{"split1", 100}}, {}}, *this);
    EXPECT_FALSE(changed);
    // Applying a split by hand also turns art.fit to 0, though the record does not list it, and
    // returns split2 to its default. From then on a snapshot carries the splits.
    applyArticulation(core::Lane::Toms, {true, {{"split1", 100}}, {}}, *this);
    EXPECT_EQ(values, (Values{{"toms.split1", 100}, {"toms.art.fit", 0}}));
    EXPECT_EQ(snapshotLaneParams(core::Lane::Toms, *this).articulation.values,
              (SuffixValues{{"split1", 100}, {"art.fit", 0}}));
}

TEST_F(LaneSettings, CopyingALaneLeavesArticulationAndKitSettingsBehind)
{
    values = {{"hat.stack1.level", 5}, {"hat.art.sel", 4}, {"hat.kit.detail", 7}, {"kick.pan", 9}};
    // Lane 6 does not exist, so this must do nothing; if it reset the target, hat.stack1.level
    // would be lost.
    copyLaneParams(6, core::Lane::Hat, *this, *this);
    copyLaneParams(core::Lane::Hat, core::Lane::Kick, *this, *this);
    // kick.pan stays at 9 although the hat's pan is at its default, so a copy does not clear what
    // the source has left unset.
    EXPECT_EQ(values, (Values{{"hat.stack1.level", 5}, {"hat.art.sel", 4}, {"hat.kit.detail", 7}, {"kick.stack1.level", 5}}));
}

TEST_F(LaneSettings, AParkedStripComesBackAndResetsWhatItDoesNotList)
{
    values = {{"ride.pan", 9}, {"ride.stack1.lo", 5}, {"ride.kit.detail", 7}};
    reverb = {3, "Hall"};
    morphPath = "bank";
    panels[core::Lane::Ride].roomMixMode = RoomMixMode::Measured;
    const auto record = captureLaneParams(core::Lane::Ride, *this, true);
    // Layer ranges of the stack and the kit detail are set above but are not part of a strip.
    EXPECT_EQ(record.values, (SuffixValues{{"pan", 9}}));

    values = {{"ride.level", -3}, {"ride.stack1.lo", 20}};
    reverb = {};
    morphPath = {};
    panels = {};
    applyLaneParams(core::Lane::Ride, record, *this);
    // ride.level was not in the record and goes back to its default. ride.stack1.lo keeps its 20,
    // since the strip does not cover it.
    EXPECT_EQ(values, (Values{{"ride.pan", 9}, {"ride.stack1.lo", 20}}));
    // A second capture equal to the first stands in for separate checks of each thing the record
    // holds.
    EXPECT_EQ(captureLaneParams(core::Lane::Ride, *this, true), record);
    EXPECT_TRUE(roomMixChanged[core::Lane::Ride]);
}

TEST_F(LaneSettings, AnEmptyParkingPlaceOnlySettlesTheRoomMixOfALoadedLane)
{
    values = {{"kick.pan", 9}};
    // An empty record means nothing was parked, not a strip of defaults, so kick.pan must survive.
    // Only the loaded lane gets its room mix mode settled and flagged.
    for (const int lane : {core::Lane::Kick, core::Lane::Snare})
        applyLaneParams(lane, {}, *this);
    EXPECT_EQ(values, (Values{{"kick.pan", 9}}));
    EXPECT_EQ(panels[core::Lane::Kick].roomMixMode, RoomMixMode::WholePercent);
    EXPECT_EQ(roomMixChanged, (core::PerLane<bool>{true}));
}

TEST_F(LaneSettings, AStackMovesToAnotherLaneWithItsPhaseRows)
{
    stacks[core::Lane::Snare][0].path = "set";
    // Each row begins with its lane and slot: one for snare, one for hat, and one for ride that
    // the incoming stack has to displace.
    phaseRows = {{1, 0, 77, true}, {2, 5, 88, false}, {4, 3, 99, true}};

    const auto record = takeLaneStack(core::Lane::Snare, ParkingStore::Shared, *this);
    EXPECT_EQ(stacks[core::Lane::Snare], state::LaneStackState());
    restoreLaneStack(core::Lane::Ride, record, ParkingStore::Shared, *this);
    // Snare's row now carries ride's number 4, ride's former row is gone, and the hat's row is
    // untouched.
    EXPECT_EQ(phaseRows, (std::vector<state::SlotPhaseRow>{{2, 5, 88, false}, {4, 0, 77, true}}));

    restoreLaneStack(core::Lane::Ride, {}, ParkingStore::Shared, *this);
    EXPECT_EQ(phaseRows.size(), 1u);
    // Parking logs "set", so it runs before the stack is cleared; restoring logs "set", so it runs
    // after the stack is filled. Restoring the empty record drops ride's row without marking the
    // rows present again.
    EXPECT_EQ(calls, "park set;present;restore set;restore ;");
}

TEST_F(LaneSettings, APanelShowsAParkedRecordWithinItsBounds)
{
    LaneParamRecord record;
    record.values = {{"layer1.level", 98.5f}, {"layer1.vcurve", 2}, {"layer3.solo", 1}, {"dyn.inputlo", 10},
                     {"dyn.inputhi", 12},     {"dyn.hi", 300},      {"env.hold", 40}};
    state::LanePanel panel;
    panelEntryFromRecord(panel, record, core::Lane::Kick);
    EXPECT_EQ(panel[0].level, 98);
    EXPECT_EQ(panel.velocityCurve, 2);
    EXPECT_TRUE(panel[2].solo);
    // The upper bound of 300 is cut to 127. Inputs 10 and 12 lie too close together, so the lower
    // one moves down to 8 while the upper one stays.
    EXPECT_EQ(panel.dynamics, (state::DynamicsWindow{0, 127, 8, 12}));
    // A hold time alone does not make an envelope; env.on has to be listed too. Once it is, the
    // times not listed show as 0 and 200.
    EXPECT_FALSE(panel.envelope.isSet());

    record.values.push_back({"env.on", 1});
    panel.roomMixMode = RoomMixMode::Measured;
    panelEntryFromRecord(panel, record, core::Lane::Kick);
    // The same 98.5 that showed as 98 above keeps its fraction in the Measured mode.
    EXPECT_EQ(panel[0].level, 98.5f);
    EXPECT_EQ(panel.envelope, (state::EnvelopeTimes{0, 40, 200}));
}

} // namespace bt6::params
