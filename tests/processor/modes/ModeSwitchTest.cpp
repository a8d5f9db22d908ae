/*
 * Checks what plays, and what is kept, as the input mode changes. Drum and Live share one loadout
 * of sets, stacks and settings while Kit has its own, and the one not in use is parked until a
 * switch exchanges them. Parked sets load asynchronously, so whether a test settles before or
 * after the switch decides which path it covers. Some tests open a state in a fresh instance to
 * see what survives without the first one's memory.
 */
#include "processor/LoadoutFixture.h"
#include "support/gui/StateBytes.h"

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
    // Kept to compare pointers later: the return to this loadout must bring back the same object,
    // not a second load of the same file.
    const auto instrument = context.engine.laneInstrument(core::Lane::Kick);

    setMode(params::InputMode::Kit);
    EXPECT_EQ(playing(core::Lane::Kick), drum) << "the kit named no set of its own";
    // The set carries over to fill an empty lane, but the stack, the pan and the hat split do not:
    // they start from their defaults.
    EXPECT_TRUE(stackOf(core::Lane::Kick).empty());
    EXPECT_EQ(value("kick.pan"), 0.0f);
    EXPECT_EQ(session.noteMap.map.hatSplits[0], 0.465f);
    load(core::Lane::Ride, kit);
    // The lane's own set is not stacked twice: adding kit to a lane that plays kit gives a stack
    // of one.
    loadout.stacks.addToLaneStack(core::Lane::Ride, kit);

    const auto expectDrumLoadout = [&] {
        EXPECT_EQ(playing(core::Lane::Kick), drum);
        EXPECT_EQ(playing(core::Lane::Ride), "");
        EXPECT_EQ(stackOf(core::Lane::Kick), (std::vector{drum, layer}));
        EXPECT_TRUE(stackOf(core::Lane::Ride).empty());
        EXPECT_EQ(value("kick.pan"), -1.0f);
        EXPECT_NEAR(session.noteMap.map.hatSplits[0], 0.25f, 1e-5f);
    };
    // Saved in Kit mode, so the state has to carry the live Kit loadout and the parked drum one.
    // Both are checked after the restore.
    const auto savedInKit = host.saveState();
    // Live and not Drum, to show that the two share the loadout.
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
    // Neither this load nor the next has been waited for when the mode changes. The toms' load is
    // for the Kit store and must land in the lane now live; the snare's was started for the mode
    // being left and must not.
    parked.loadQubIntoStore(ParkingStore::Kit, core::Lane::Toms, kit, true);
    loadout.loader.loadQubAsync({core::Lane::Snare, drum, QubLoadOrigin::User});
    setMode(params::InputMode::Kit);
    EXPECT_EQ(playing(core::Lane::Toms), "");

    settle();
    EXPECT_EQ(playing(core::Lane::Toms), kit);
    EXPECT_EQ(parked.takeArrival(core::Lane::Toms), LaneArrival::AutoChosen);
    // Taking an arrival clears it, so a second call finds nothing to report.
    EXPECT_EQ(parked.takeArrival(core::Lane::Toms), LaneArrival::None);
    EXPECT_EQ(playing(core::Lane::Snare), "") << "that load was meant for Drum mode";
}

TEST_F(Modes, AFailedParkedLoadLeavesTheOldSetUnderItsOwnName)
{
    // In the first round the load fails while the Kit store is still parked, in the second it may
    // fail only after the lane has gone live.
    for (const bool switchesMeanwhile : {false, true}) {
        setMode(params::InputMode::Drum);
        // A good set is parked and settled first, so that the failing load has something to leave
        // in place.
        parked.loadQubIntoStore(ParkingStore::Kit, core::Lane::Kick, kit);
        settle();
        parked.loadQubIntoStore(ParkingStore::Kit, core::Lane::Kick, scratchPath("Nowhere.qub"));
        if (!switchesMeanwhile)
            settle();
        setMode(params::InputMode::Kit);
        settle();

        EXPECT_EQ(playing(core::Lane::Kick), kit);
        // The engine, the set list and the session must agree. If the session took the failed
        // path, a later save would name a file that never loaded.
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
    // Changes the parked set after the save, so the check for kit below passes only if the restore
    // replaces it.
    parked.loadQubIntoStore(ParkingStore::Kit, core::Lane::Hat, drum);
    settle();

    host.restoreState(saved);
    // The timer callback gives the instance its turn to load the parked stacks, and settle() waits
    // for the result.
    processor.timerCallback();
    settle();
    EXPECT_EQ(pathOf(parked.parkedSet(ParkingStore::Kit, core::Lane::Hat).instrument), kit);
    const auto entries = loadout.parkedSettings.parkedStackEntries(ParkingStore::Kit, core::Lane::Hat);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(pathOf(entries[1].instrument), layer);

    // The third member addresses the slot in the Kit store, while Drum mode is live. Slots count
    // from 0 and parameter names from 1, so slot 1 appears as hat.stack2 after the switch.
    loadout.slotControls.setLevel({core::Lane::Hat, 1, ParkingStore::Kit}, 25);
    setMode(params::InputMode::Kit);
    // The same pointer shows that the switch used the instrument loaded while parked.
    EXPECT_EQ(context.engine.slotInstrument(core::Lane::Hat, 1), entries[1].instrument);
    EXPECT_NEAR(value("hat.stack2.level"), 25.0f, 1e-3f);
}

TEST_F(Modes, AHostsSwitchToAModeWithoutItsOwnSetPlaysTheSetThatTheLaneHeld)
{
    using params::InputMode;
    // A state saved in one mode with sets by lane and a current lane, then the modes the host sets
    // one after another.
    struct Case {
        InputMode saved;
        std::map<int, std::string> sets;
        int currentLane;
        std::vector<InputMode> setByHost;
    };
    const std::vector<Case> cases{
        {InputMode::Drum, {{core::Lane::Snare, drum}}, core::Lane::Snare, {InputMode::Kit}},
        {InputMode::Kit,
         {{core::Lane::Kick, kit}, {core::Lane::Snare, drum}},
         core::Lane::Snare,
         {InputMode::Drum, InputMode::Live}},
        {InputMode::Live, {{core::Lane::Kick, drum}}, core::Lane::Kick, {InputMode::Drum, InputMode::Kit}},
    };
    for (const auto& [saved, sets, currentLane, setByHost] : cases) {
        PluginHost fresh{std::make_unique<Brontal6AudioProcessor>()};
        auto& instance = static_cast<Brontal6AudioProcessor&>(fresh.plugin());
        fresh.prepare(44100.0, 512, true);
        fresh.restoreState(stateOf({parametersChunk({{"input.mode", static_cast<float>(saved)}}), laneSetsChunk(sets),
                                    currentLaneChunk(currentLane)}));
        for (const auto mode : setByHost) {
            // The mode is written as a parameter, as a host does it, and the instance acts on it
            // in its timer callback. Without that call the lanes would still show the mode before.
            params::setValueNotifying(instance.context().parameters, "input.mode", static_cast<float>(mode));
            instance.timerCallback();
            for (int lane = 0; lane < core::laneCount; ++lane) {
                // The current lane's set follows into every mode. In the second case kick and
                // snare both have sets but the snare is current, so Drum and Live play the snare's
                // and leave the kick empty.
                const bool plays = lane == currentLane || (mode == InputMode::Kit && saved == InputMode::Kit);
                EXPECT_EQ(pathOf(instance.context().engine.laneInstrument(lane)),
                          plays && sets.contains(lane) ? sets.at(lane) : "")
                    << "lane " << lane << " in mode " << static_cast<int>(mode) << " from " << static_cast<int>(saved);
            }
        }
    }
}

TEST_F(Modes, AStateThatNamesTheOtherModesSetsPlaysThemWithoutAnEditor)
{
    load(core::Lane::Snare, drum);
    // Parked while Drum mode is live, so the state names two sets for the snare, drum and kit, and
    // one for the ride that only Kit has.
    parked.loadQubIntoStore(ParkingStore::Kit, core::Lane::Snare, kit, true);
    parked.loadQubIntoStore(ParkingStore::Kit, core::Lane::Ride, layer, true);
    settle();
    const auto saved = host.saveState();

    PluginHost fresh{std::make_unique<Brontal6AudioProcessor>()};
    auto& instance = static_cast<Brontal6AudioProcessor&>(fresh.plugin());
    fresh.prepare(44100.0, 512, true);
    fresh.restoreState(saved);
    const auto plays = [&](params::InputMode mode, int lane) {
        params::setValueNotifying(instance.context().parameters, "input.mode", static_cast<float>(mode));
        instance.timerCallback();
        // Waits for the loads to finish, then pumps the message loop for what they left there,
        // before the lane is read.
        EXPECT_TRUE(pumpUntil([&] { return instance.context().loadPool.isIdle(); }));
        pumpPending();
        return pathOf(instance.context().engine.laneInstrument(lane));
    };
    EXPECT_EQ(plays(params::InputMode::Kit, core::Lane::Snare), kit);
    EXPECT_EQ(plays(params::InputMode::Kit, core::Lane::Ride), layer);
    EXPECT_EQ(plays(params::InputMode::Live, core::Lane::Snare), drum);
    // Going to Live and back must not lose the Kit's own snare set.
    EXPECT_EQ(plays(params::InputMode::Kit, core::Lane::Snare), kit);
}

TEST_F(Modes, ParkedSettingsAreEditedWithoutTouchingTheLiveOnes)
{
    auto& settings = loadout.parkedSettings;
    // Done means stored, though not necessarily as 7.0, so the value is read back below and
    // compared after the switch. The refused NAN must not have replaced it.
    EXPECT_EQ(settings.setParkedParam(ParkingStore::Kit, "ride.pan", 7.0f), WriteResult::Done);
    EXPECT_EQ(settings.setParkedParam(ParkingStore::Kit, "ride.pan", NAN), WriteResult::Failed);
    EXPECT_EQ(settings.setParkedParam(ParkingStore::Kit, "ride.stack1.level", 5.0f), WriteResult::Failed);
    // NotApplicable means there is no parked value to write: master.level is not kept per store,
    // and Shared is the store in use in Drum mode.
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
    // The live panel still equals the one read before the edit, so the edit went to the Kit store
    // alone.
    EXPECT_EQ(session.editPanel, before);
    EXPECT_EQ(value("ride.pan"), 0.0f);

    // The switch makes the parked panel and pan the live ones, which shows that the edits were
    // kept and not just echoed back.
    setMode(params::InputMode::Kit);
    EXPECT_EQ(session.editPanel, after);
    EXPECT_GT(parkedPan, 0.0f);
    EXPECT_NEAR(value("ride.pan"), *parkedPan, 1e-4f);
}

} // namespace bt6::test
