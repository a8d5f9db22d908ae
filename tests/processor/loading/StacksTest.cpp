/*
 * Exercises the slot stacks of a lane: sets are added, taken out, put back and exchanged. A test
 * changes the stacks through direct calls, then plays a block and reads the slot parameters
 * compiled for it, so it covers what the engine gets as well as the stored paths. Class slots are
 * built asynchronously and then installed in a separate step, with the last build's outcome kept
 * in the fixture.
 */
#include "platform/Files.h"
#include "processor/LoadoutFixture.h"

namespace bt6::test {

class LaneStack : public LoadoutFixture {
protected:
    // The callback writes to a local by reference, so settle() has to come before the return: a
    // later callback would write to a variable that is gone.
    RetainedStackSlot buildClassSlot(int lane, int zone, const std::string& path)
    {
        RetainedStackSlot built;
        stacks.buildClassSlotAsync(lane, zone, path, 0, [&](QubLoadOutcome answer, RetainedStackSlot slot) {
            outcome = answer;
            built = std::move(slot);
        });
        settle();
        return built;
    }

    // Setting changes show in the compiled block only once a block has been played, hence the play
    // before the read. The reference points into the compiler's own block.
    const engine::SlotParams& compiledSlot(int lane, int slot)
    {
        host.play(Signal(512));
        return context.compiler.block().lanes[lane].slots[slot];
    }

    Stacks& stacks = loadout.stacks;
    const std::string a = setNamed("A"), b = setNamed("B"), c = setNamed("C");
    QubLoadOutcome outcome;
};

TEST_F(LaneStack, TheLanesOwnSetJoinsFirstAndTakingASlotOutCanBeUndone)
{
    EXPECT_EQ(stacks.addToLaneStack(core::Lane::Snare, b), "stack add: no qub loaded");
    load(core::Lane::Snare, a);
    // This first add fills two slots, the lane's own a and then b, so two adds make a stack of
    // three.
    EXPECT_EQ(stacks.addToLaneStack(core::Lane::Snare, b), "");
    EXPECT_EQ(stacks.addToLaneStack(core::Lane::Snare, c), "");
    ASSERT_EQ(stackOf(core::Lane::Snare), (std::vector{a, b, c}));
    loadout.slotControls.setLevel({core::Lane::Snare, 1}, 40);
    loadout.slotControls.setLevel({core::Lane::Snare, 2}, 70);

    // c moves down from slot 2 to slot 1 and brings its level along: 70 percent, compiled as 0.7.
    auto taken = stacks.takeStackSlot(core::Lane::Snare, 1);
    EXPECT_EQ(stackOf(core::Lane::Snare), (std::vector{a, c}));
    EXPECT_FLOAT_EQ(compiledSlot(core::Lane::Snare, 1).level, 0.7f);

    // The rate is set while the slot is out, so the restored instrument must come back at 48000,
    // whatever rate it was taken at.
    host.prepare(48000.0, 512, true);
    // With two slots filled, slot 3 is refused, and the refusal must leave `taken` intact for the
    // next call.
    EXPECT_FALSE(stacks.restoreStackSlot(core::Lane::Snare, 3, taken));
    EXPECT_TRUE(stacks.restoreStackSlot(core::Lane::Snare, 1, taken));
    EXPECT_EQ(stackOf(core::Lane::Snare), (std::vector{a, b, c}));
    EXPECT_EQ(context.engine.slotInstrument(core::Lane::Snare, 1)->rate, 48000);
    EXPECT_FLOAT_EQ(compiledSlot(core::Lane::Snare, 1).level, 0.4f);
    EXPECT_FLOAT_EQ(compiledSlot(core::Lane::Snare, 2).level, 0.7f);
}

TEST_F(LaneStack, OneFreeSlotIsNotEnoughForTwoSets)
{
    load(core::Lane::Snare, a);
    // These loads bypass addToLaneStack, so a is not in the stack yet. Adding c would need two
    // slots, for a and c, while adding a needs just the one left.
    for (int slot = 0; slot < core::stackSlotCount - 1; ++slot)
        stacks.loadIntoStackSlot(core::Lane::Snare, slot, b);
    EXPECT_EQ(stacks.addToLaneStack(core::Lane::Snare, c), "stack add: stack full");
    EXPECT_EQ(stacks.addToLaneStack(core::Lane::Snare, a), "");
    EXPECT_EQ(stackOf(core::Lane::Snare).back(), a);
}

TEST_F(LaneStack, ASlotWhoseSetIsGoneLeavesOnRestoreAndTheOthersKeepTheirLevels)
{
    load(core::Lane::Snare, a);
    stacks.addToLaneStack(core::Lane::Snare, b);
    stacks.addToLaneStack(core::Lane::Snare, c);
    loadout.slotControls.setLevel({core::Lane::Snare, 1}, 40);
    const auto saved = host.saveState();
    stacks.takeStackSlot(core::Lane::Snare, 1);
    // The saved state still names b in slot 1, but its file is gone by the time of the restore.
    fs::removeFile(b);

    host.restoreState(saved);
    EXPECT_EQ(stackOf(core::Lane::Snare), (std::vector{a, c}));
    // c closes the gap and keeps its own 1.0. Taking over the 0.4 saved for slot 1 would be wrong.
    EXPECT_FLOAT_EQ(compiledSlot(core::Lane::Snare, 1).level, 1.0f);
}

TEST_F(LaneStack, ASlotsLayerMixAndPitchReachTheEngine)
{
    stacks.loadIntoStackSlot(core::Lane::Snare, 0, a);
    state::LayerBlock mix;
    // The solo silences layer 0. Layer 1 gets 10^(-6/20) = 0.501 from the trim alone, as the level
    // of 150 adds no gain above 1.0.
    mix[1] = {.trimDb = -6.0f, .solo = true, .level = 150.0f};
    loadout.slotControls.setLayers({core::Lane::Snare, 0}, mix);
    // The requested 30 is held at a ratio of 2.0, one octave up.
    loadout.slotControls.setPitch({core::Lane::Snare, 0}, true, 30.0f, 0.0f, false);

    const auto& slot = compiledSlot(core::Lane::Snare, 0);
    EXPECT_EQ(slot.layerGain[0], 0.0f);
    EXPECT_NEAR(slot.layerGain[1], 0.501f, 1e-3f);
    EXPECT_EQ(slot.layerGain[5], 1.0f) << "the set has no such layer";
    EXPECT_NEAR(slot.pitchRatio, 2.0, 1e-6);
}

TEST_F(LaneStack, AZonesSetIsExchangedBackAndForth)
{
    auto first = buildClassSlot(core::Lane::Hat, 2, a), second = buildClassSlot(core::Lane::Hat, 2, b);
    // Installing swaps: the slot passed in comes back holding what the zone had before. So
    // `second` returns with a, and installing it again brings a back. `first` came back empty from
    // its first install, so its second one clears the zone.
    const auto install = [&](RetainedStackSlot& slot) {
        EXPECT_TRUE(stacks.installClassSlot(core::Lane::Hat, 2, slot, state::SlotKind::Hat));
        return pathOf(context.engine.slotInstrument(core::Lane::Hat, 57));
    };
    EXPECT_EQ(install(first), a);
    EXPECT_EQ(compiledSlot(core::Lane::Hat, 57).classKind, engine::SlotClass::HiHat);
    // Only bit 2 is set, for zone 2.
    EXPECT_EQ(compiledSlot(core::Lane::Hat, 57).route, 0b100);
    EXPECT_EQ(install(second), b);
    EXPECT_EQ(install(second), a);
    EXPECT_EQ(install(first), "");
    EXPECT_TRUE(stackOf(core::Lane::Hat).empty());

    // Zone 3 is out of range for the hat but not for the toms, where the build gets as far as
    // looking for the file.
    buildClassSlot(core::Lane::Hat, 3, a);
    EXPECT_EQ(outcome.error, "class slot: out of range");
    EXPECT_FALSE(buildClassSlot(core::Lane::Toms, 3, scratchPath("Nowhere.qub")).slot.filled);
    EXPECT_TRUE(outcome.fileMissing);
}

} // namespace bt6::test
