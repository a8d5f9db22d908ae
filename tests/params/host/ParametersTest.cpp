/*
 * Checks the parameters as a host meets them: their grouping and order, names and texts, the
 * mapping between normalised and real values, and the gestures sent on a change. A ParameterTree
 * is built on an empty processor from the full layout. The tests write through the tree helpers or
 * TreeParamAccess and read back through the JUCE parameters. The fixture can also listen to a
 * parameter and logs what it hears as a short string.
 */
#include "params/lane/LaneSnapshot.h"
#include "params/host/ParameterLayout.h"
#include "params/host/ParameterTree.h"

#include <gtest/gtest.h>

namespace bt6::params {
namespace {

/// An empty graph is the least that is an audio processor; this looks at it as a host would.
class Parameters : public testing::Test, juce::AudioProcessorParameter::Listener {
protected:
    // The id has to exist, because the pointer from getParameter is dereferenced unchecked.
    juce::RangedAudioParameter& parameter(const char* id) { return *tree.getParameter(id); }
    // NaN equals nothing, itself included, so a mistyped id fails a comparison instead of passing
    // by chance.
    float value(const char* id) const { return valueOr(tree, id, NAN); }
    void watch(const char* id) { parameter(id).addListener(this); }

    juce::AudioProcessorGraph processor;
    juce::UndoManager undo;
    // Declared after the processor and the undo manager because it is built from both; members are
    // constructed in this order and destroyed in reverse.
    ParameterTree tree{processor, &undo, "BT6PARAMS", createParameterLayout()};
    std::string seenByHost;

private:
    void parameterValueChanged(int, float) override { seenByHost += "set"; }
    void parameterGestureChanged(int, bool starting) override { seenByHost += starting ? "(" : ")"; }
};

} // namespace

TEST_F(Parameters, AHostSeesSixLaneGroupsAndThenTheGlobals)
{
    std::string groups;
    for (const auto* group : processor.getParameterTree().getSubgroups(true))
        groups += (group->getID() + " " + group->getName() + " " + juce::String(group->getParameters(true).size()) + ", ")
                      .toStdString();
    // The hat has three rows and the toms five beyond the common 202, and here they sit inside
    // their lanes' groups, not after the lane blocks as in the catalogue.
    EXPECT_EQ(groups, "lane.kick Kick 202, lane.snare Snare 202, lane.hat Hi-Hat 205, lane.toms Toms 207, "
                      "lane.ride Ride 202, lane.crash Crash 202, ");

    const auto& all = processor.getParameters();
    ASSERT_EQ(all.size(), 1254);
    // Kick, snare and the hat's common rows take 3 * 202 = 606 places, so index 606 is the first
    // of the hat's extra rows. Master Level follows all the groups at 1220, which is 1212 + 3 + 5.
    EXPECT_EQ(all[606]->getName(99), "Hi-Hat Auto Articulation");
    EXPECT_EQ(all[1220]->getName(99), "Master Level");
    EXPECT_EQ(all[1220]->getLabel(), "dB");
    EXPECT_EQ(parameter("toms.art.fit").getVersionHint(), 12);
}

TEST_F(Parameters, EveryParameterStartsAtItsDefault)
{
    const auto values = snapshotAllParams(tree);
    ASSERT_EQ(values.size(), 1254u);
    // The snapshot is ordered by id, not by row: bleed.mode comes first here though its row is
    // 1253.
    EXPECT_EQ(values[0].id, "bleed.mode");
    EXPECT_EQ(values[1].id, "crash.align.mode");
    for (const auto& [id, held] : values)
        EXPECT_EQ(held, defaultValueOf(id)) << id;

    EXPECT_EQ(parameter("input.mode").getCurrentValueAsText(), "Drum");
    EXPECT_EQ(parameter("hat.eq.pre.b3.type").getCurrentValueAsText(), "High Shelf");
    EXPECT_EQ(parameter("kick.rr").getCurrentValueAsText(), "On");
}

TEST_F(Parameters, OnlyTheFadersPutZeroDecibelsInTheMiddle)
{
    for (const auto* id : {"master.level", "snare.level"}) {
        EXPECT_NEAR(parameter(id).getDefaultValue(), 0.5f, 1e-6f);
        // A second point fixes the bend of the fader, since differently bent curves can meet in
        // the middle.
        EXPECT_NEAR(parameter(id).convertTo0to1(-12.0f), 0.0987f, 1e-4f);
    }
    EXPECT_FLOAT_EQ(parameter("duck.level").getDefaultValue(), 0.8f);
    EXPECT_FLOAT_EQ(parameter("kick.synth.level").getDefaultValue(), 0.5f);
}

TEST_F(Parameters, SpeedReadsAndIsTypedInPercent)
{
    auto& speed = parameter("toms.speed");
    // Percent is 100 * 2^(semitones / 12), rounded for display: -7 semitones give 66.7 and show as
    // 67. The 8 is the longest text allowed.
    for (const auto& [semitones, text] : {std::pair(-12.0f, "50"), {-7.0f, "67"}, {0.0f, "100"}, {7.0f, "150"}})
        EXPECT_EQ(speed.getText(speed.convertTo0to1(semitones), 8), text);
    // Typing goes the other way: 150 is 12 * log2(1.5) = 7.02 semitones, not the 7 that displays
    // as 150. 300 would be 19.02 and stops at 12, while text that is no finite number ends at -12.
    for (const auto& [text, semitones] : {std::pair("150 %", 7.02f), {"300", 12.0f}, {"abc", -12.0f}, {"nan", -12.0f}})
        EXPECT_NEAR(speed.convertFrom0to1(speed.getValueForText(text)), semitones, 0.001f) << text;
}

TEST_F(Parameters, AListIsAppliedAsLegalValuesAndCannotBeUndone)
{
    setValueNotifying(tree, "kick.pan", 25.0f);
    setValueNotifying(tree, "hat.gate.thresh", -24.0f);
    // The list covers out of range, NaN, between steps, unknown and listed twice. NaN must not
    // keep the -24 set above, 12.6 goes to the nearest step, and the later of the two blend values
    // wins. kick.pan is not listed and keeps its 25.
    applyParamValues(tree, {{"kick.gate.thresh", -200}, {"hat.gate.thresh", NAN}, {"kick.dyn.inputlo", 12.6f},
                            {"unknown", 1}, {"kick.blend", 10}, {"kick.blend", 50}});

    EXPECT_EQ(value("kick.gate.thresh"), -96.0f);
    EXPECT_EQ(value("hat.gate.thresh"), -48.0f);
    EXPECT_EQ(value("kick.dyn.inputlo"), 13.0f);
    EXPECT_EQ(value("kick.blend"), 50.0f);
    EXPECT_EQ(value("kick.pan"), 25.0f);
    EXPECT_FALSE(undo.canUndo());
}

TEST_F(Parameters, ARestoredSwitchOrChoiceReadsBackAsTheStepItWasSavedAt)
{
    // A host sets them between their steps, then restores what was saved before.
    for (const auto& [id, between, saved] :
         {std::tuple("kick.mute", 0.15f, 0.0f), {"kick.mute", 0.85f, 1.0f}, {"hat.eq.pre.b3.type", 0.52f, 2.0f}}) {
        applyParamValues(tree, {{id, saved}});
        const float savedNormalised = parameter(id).getValue();
        parameter(id).setValueNotifyingHost(between);
        applyParamValues(tree, {{id, saved}});
        // The normalised position is compared as well as the value, because a switch left at 0.15
        // could still read as 0 and hide that the restore was skipped.
        EXPECT_FLOAT_EQ(parameter(id).getValue(), savedNormalised) << id << " set at " << between;
        EXPECT_EQ(value(id), saved) << id;
    }
}

TEST_F(Parameters, AHostSeesOneGestureForAChangeAndNoneForARepeat)
{
    watch("snare.level");
    TreeParamAccess access(tree);
    // Steps of 0.37 give levels that seldom survive the trip to a normalised float and back
    // exactly. The repeated write must still be recognised as no change.
    for (float levelDb = -40.0f; levelDb < 6.0f; levelDb += 0.37f) {
        seenByHost.clear();
        EXPECT_TRUE(access.write("snare.level", levelDb));
        EXPECT_FALSE(access.write("snare.level", levelDb)) << levelDb;
        // The log is read after both writes, so a single begin, set and end also proves that the
        // repeat sent nothing.
        EXPECT_EQ(seenByHost, "(set)");
    }
    EXPECT_FALSE(access.write("unknown", 1.0f));
    // kick.rr starts as On, so only switching it off is a change.
    EXPECT_FALSE(setBoolIfChanged(tree, "kick.rr", true));
    EXPECT_TRUE(setBoolIfChanged(tree, "kick.rr", false));
}

TEST_F(Parameters, ALaneSetBackToItsDefaultsHasNoChangedValues)
{
    TreeParamAccess access(tree);
    const auto everything = [](std::string_view) { return true; };
    for (const auto& spec : laneRows(core::Lane::Toms, everything)) {
        // Going to the maximum first gives the second write something to take back. A default that
        // returned with a small rounding error would show up as a changed value.
        access.write(spec.id, spec.maxValue);
        access.write(spec.id, spec.defaultValue);
    }
    EXPECT_EQ(changedValues(core::Lane::Toms, access, everything), SuffixValues());
}

} // namespace bt6::params
