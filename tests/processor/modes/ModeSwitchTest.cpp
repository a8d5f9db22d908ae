#include "processor/LoadoutFixture.h"

namespace bt6::test {

using params::ParkingStore;
using WriteResult = ParkedSettings::WriteResult;

class Modes : public LoadoutFixture {
protected:
    ParkedSets& parked = loadout.parkedSets;
    const std::string drum = setNamed("Drum"), kit = setNamed("Kit"), layer = setNamed("Layer");
};

TEST_F(Modes, EachFamilyKeepsItsOwnLoadoutAlsoThroughASave)
{
    load(core::Lane::Kick, drum);
    loadout.stacks.addToLaneStack(core::Lane::Kick, layer);
    set("kick.pan", -1.0f);
    set("hat.split1", 0.25f);
    const auto instrument = context.engine.laneInstrument(core::Lane::Kick);

    setMode(params::InputMode::Kit);
    EXPECT_EQ(playing(core::Lane::Kick), "");
    EXPECT_TRUE(stackOf(core::Lane::Kick).empty());
    EXPECT_EQ(value("kick.pan"), 0.0f);
    EXPECT_EQ(session.noteMap.map.hatSplits[0], 0.465f);
    load(core::Lane::Ride, kit);
    loadout.stacks.addToLaneStack(core::Lane::Ride, kit);

    const auto expectDrumLoadout = [&] {
        EXPECT_EQ(playing(core::Lane::Kick), drum);
        EXPECT_EQ(playing(core::Lane::Ride), "");
        EXPECT_EQ(stackOf(core::Lane::Kick), (std::vector{drum, layer}));
        EXPECT_TRUE(stackOf(core::Lane::Ride).empty());
        EXPECT_EQ(value("kick.pan"), -1.0f);
        EXPECT_NEAR(session.noteMap.map.hatSplits[0], 0.25f, 1e-5f);
    };
    const auto savedInKit = host.saveState();
    setMode(params::InputMode::Live);
    expectDrumLoadout();
    EXPECT_EQ(context.engine.laneInstrument(core::Lane::Kick), instrument) << "it had stayed loaded";

    host.restoreState(savedInKit);
    EXPECT_EQ(playing(core::Lane::Ride), kit);
    EXPECT_EQ(stackOf(core::Lane::Ride), std::vector{kit});
    setMode(params::InputMode::Drum);
    settle();
    expectDrumLoadout();
}

TEST_F(Modes, ALaneThatGoesLiveWaitsForItsParkedLoad)
{
    parked.loadQubIntoStore(ParkingStore::Kit, core::Lane::Toms, kit, true);
    loadout.loader.loadQubAsync({core::Lane::Snare, drum, QubLoadOrigin::User});
    setMode(params::InputMode::Kit);
    EXPECT_EQ(playing(core::Lane::Toms), "");

    settle();
    EXPECT_EQ(playing(core::Lane::Toms), kit);
    EXPECT_EQ(parked.takeArrival(core::Lane::Toms), LaneArrival::AutoChosen);
    EXPECT_EQ(parked.takeArrival(core::Lane::Toms), LaneArrival::None);
    EXPECT_EQ(playing(core::Lane::Snare), "") << "that load was meant for Drum mode";
}

TEST_F(Modes, AFailedParkedLoadLeavesTheOldSetUnderItsOwnName)
{
    for (const bool switchesMeanwhile : {false, true}) {
        setMode(params::InputMode::Drum);
        parked.loadQubIntoStore(ParkingStore::Kit, core::Lane::Kick, kit);
        settle();
        parked.loadQubIntoStore(ParkingStore::Kit, core::Lane::Kick, scratchPath("Nowhere.qub"));
        if (!switchesMeanwhile)
            settle();
        setMode(params::InputMode::Kit);
        settle();

        EXPECT_EQ(playing(core::Lane::Kick), kit);
        EXPECT_EQ(loadout.sets.path(core::Lane::Kick), kit);
        EXPECT_EQ(session.parkedSets.kitPaths[core::Lane::Kick], kit);
    }
}

TEST_F(Modes, ARestoreReplacesParkedSetsAndWarmsParkedStacks)
{
    setMode(params::InputMode::Kit);
    load(core::Lane::Hat, kit);
    loadout.stacks.addToLaneStack(core::Lane::Hat, layer);
    setMode(params::InputMode::Drum);
    const auto saved = host.saveState();
    parked.loadQubIntoStore(ParkingStore::Kit, core::Lane::Hat, drum);
    settle();

    host.restoreState(saved);
    processor.timerCallback();
    settle();
    EXPECT_EQ(pathOf(parked.parkedSet(ParkingStore::Kit, core::Lane::Hat).instrument), kit);
    const auto entries = loadout.parkedSettings.parkedStackEntries(ParkingStore::Kit, core::Lane::Hat);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(pathOf(entries[1].instrument), layer);

    loadout.slotControls.setLevel({core::Lane::Hat, 1, ParkingStore::Kit}, 25);
    setMode(params::InputMode::Kit);
    EXPECT_EQ(context.engine.slotInstrument(core::Lane::Hat, 1), entries[1].instrument);
    EXPECT_NEAR(value("hat.stack2.level"), 25.0f, 1e-3f);
}

TEST_F(Modes, ParkedSettingsAreEditedWithoutTouchingTheLiveOnes)
{
    auto& settings = loadout.parkedSettings;
    EXPECT_EQ(settings.setParkedParam(ParkingStore::Kit, "ride.pan", 7.0f), WriteResult::Done);
    EXPECT_EQ(settings.setParkedParam(ParkingStore::Kit, "ride.pan", NAN), WriteResult::Failed);
    EXPECT_EQ(settings.setParkedParam(ParkingStore::Kit, "ride.stack1.level", 5.0f), WriteResult::Failed);
    EXPECT_EQ(settings.setParkedParam(ParkingStore::Kit, "master.level", 0.0f), WriteResult::NotApplicable);
    EXPECT_EQ(settings.setParkedParam(ParkingStore::Shared, "snare.pan", 1.0f), WriteResult::NotApplicable);
    const auto parkedPan = settings.getParkedParam(ParkingStore::Kit, "ride.pan");

    const auto before = settings.parkedEditPanel(ParkingStore::Kit);
    auto after = before;
    after.lanes[core::Lane::Toms][1].mute = true;
    after.lanes[core::Lane::Toms].articulation = 3;
    after.lanes[core::Lane::Toms].routing.zoneSlots[0] = 2;
    settings.applyParkedEditPanel(ParkingStore::Kit, before, after);
    EXPECT_EQ(settings.parkedEditPanel(ParkingStore::Kit), after);
    EXPECT_EQ(session.editPanel, before);
    EXPECT_EQ(value("ride.pan"), 0.0f);

    setMode(params::InputMode::Kit);
    EXPECT_EQ(session.editPanel, after);
    EXPECT_GT(parkedPan, 0.0f);
    EXPECT_NEAR(value("ride.pan"), *parkedPan, 1e-4f);
}

} // namespace bt6::test
