#include "processor/LoadoutFixture.h"

namespace bt6::test {

using LaneSync = LoadoutFixture;

TEST_F(LaneSync, AutomationReachesTheSessionWithinItsLimits)
{
    const auto untouched = session.editPanel.lanes[core::Lane::Ride];
    set("kick.layer2.mute", 1.0f);
    set("kick.dyn.inputhi", 2.0f);
    set("kick.dyn.inputlo", 3.0f);
    set("hat.stack2.hi", 90.0f);
    set("hat.stack2.lo", 100.0f);

    const auto& kick = session.editPanel.lanes[core::Lane::Kick];
    EXPECT_TRUE(kick[1].mute);
    EXPECT_EQ(kick.dynamics, (state::DynamicsWindow{.inputLow = 0, .inputHigh = 4}));
    EXPECT_EQ(session.stacks.lanes[core::Lane::Hat][1].velocityLow, 90);
    EXPECT_EQ(session.editPanel.lanes[core::Lane::Ride], untouched);
}

TEST_F(LaneSync, SplitsReachTheNotesAndTheRoutingAndAPresetSurvivesItsOwnEcho)
{
    midi::NoteMapState preset;
    preset.map.applyPreset(midi::NoteMapPreset::Sd3);
    preset.map.hatSplits = {0.3f, 0.7f};
    preset.map.tomSplits = {101.3f, 150.7f, 222.2f};
    loadout.sync.setNoteMap(preset);
    processor.timerCallback();
    EXPECT_EQ(session.noteMap, preset);

    set("hat.split1", 0.9f);
    EXPECT_EQ(context.noteMapMailbox.latest().preset, midi::NoteMapPreset::Custom);
    const auto splits = context.compiler.detectParams(core::Lane::Hat).splitRecord.splits;
    EXPECT_NEAR(splits[0], 0.7f, 1e-5f);
    EXPECT_NEAR(splits[1], 0.9f, 1e-5f);
}

TEST_F(LaneSync, TheEditorsRecordsBecomeParameters)
{
    loadout.sync.setLaneSynthState(core::Lane::Kick, {.wave = 9, .morphOn = true, .offsetMs = 2.0f});
    EXPECT_EQ(value("kick.synth.wave"), 6.0f);
    EXPECT_EQ(value("kick.synth.morphon"), 1.0f);
    EXPECT_NEAR(value("kick.synth.offset"), 2.0f, 1e-4f);

    loadout.sync.writeEngineSettings({.duckGroup = 7, .autoHhThreshold = 0.5f});
    EXPECT_EQ(loadout.sync.readEngineSettings().duckGroup, 3);
    EXPECT_NEAR(context.engine.laneBank().autoHatThreshold(), 0.5f, 1e-5f);

    auto& panel = session.editPanel.lanes[core::Lane::Crash];
    panel.envelope = {5.0f, 10.0f, 300.0f};
    loadout.sync.publishLanePanelParams(core::Lane::Crash);
    EXPECT_NEAR(context.compiler.detectParams(core::Lane::Crash).envReleaseMs, 300.0f, 0.01f);
}

TEST_F(LaneSync, ASetsPolarityIsDecidedOnlyOnce)
{
    const auto path = setNamed("Set");
    auto& polarity = context.engine.lane(core::Lane::Snare).chain.polarity;
    load(core::Lane::Snare, path);
    polarity.decide(true);
    const auto saved = host.saveState();

    load(core::Lane::Snare, setNamed("Other"));
    EXPECT_EQ(polarity.decision(), std::nullopt);
    host.restoreState(saved);
    EXPECT_EQ(polarity.decision(), true);
    host.prepare(48000.0, 256);
    EXPECT_EQ(polarity.decision(), true);
}

// Splits fitted to the song choose other drums for the toms' strokes. Where the map's vote judges the polarity over
// the recording, the toms judge it again on them, and the map chooses them at once; another lane keeps its own, and
// the old decision is not brought back from what was kept of it. A lane that judges it from the strokes it hears keeps
// its decision: the map measures the next play's hits with it, and the lane would judge again only at its next stroke.
TEST_F(LaneSync, NewTomSplitsLeaveTheTomsToJudgeTheirPolarityAgainWhereTheMapVotes)
{
    load(core::Lane::Toms, setNamed("Toms"));
    load(core::Lane::Snare, setNamed("Snare"));
    auto& toms = context.engine.lane(core::Lane::Toms).chain.polarity;
    auto& snare = context.engine.lane(core::Lane::Snare).chain.polarity;
    for (const bool probesLive : {false, true}) {
        SCOPED_TRACE(probesLive ? "the lane judges from its strokes" : "the map votes");
        toms.probeEnabled = probesLive;
        toms.decide(true);
        snare.decide(true);
        processor.timerCallback();

        session.noteMap.map.tomSplits =
            probesLive ? std::array{95.0f, 135.0f, 185.0f} : std::array{90.0f, 130.0f, 180.0f};
        processor.tomSplits().onSplitsChanged();
        EXPECT_EQ(context.map.store.laneDetectSettings[core::Lane::Toms],
                  loadout.publisher.readLaneSettings(core::Lane::Toms))
            << "the map chooses the drums of the new splits before any vote of its lands";
        processor.timerCallback();
        EXPECT_EQ(toms.decision(), probesLive ? std::optional(true) : std::nullopt);
        EXPECT_EQ(snare.decision(), true);

        toms.decide(false);
        processor.timerCallback();
        EXPECT_EQ(toms.decision(), false);
    }
}

} // namespace bt6::test
