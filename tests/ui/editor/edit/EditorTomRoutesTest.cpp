#include "drums/Sets.h"
#include "dsp/math/UnitRange.h"
#include "ui/editor/StandaloneRig.h"

#include <map>

namespace bt6::test {
namespace {

/// The three synthetic toms in turn, each struck twelve times.
drums::Track tomTake()
{
    const std::array<float, 3> pitches{drums::highTomHz, drums::midTomHz, drums::floorTomHz};
    std::vector<drums::Note> notes;
    for (int i = 0; i < 36; ++i)
        notes.push_back({0.25 + 0.45 * i,
                         {.drum = drums::Drum::Tom,
                          .force = 0.5f + 0.4f * static_cast<float>(i % 5) / 4.0f,
                          .seed = static_cast<std::uint32_t>(i + 1),
                          .pitchHz = pitches[static_cast<std::size_t>(i % 3)]}});
    return drums::renderTrack(notes, 44100.0, 0.25 + 0.45 * 36 + 1.0);
}

/// Names that say nothing of the toms, so only the editor, which measures the sounds, can tell them apart. The
/// articulation of each tom, by its pitch.
const std::map<float, std::uint8_t> articulationOfTom{
    {drums::midTomHz, 1}, {drums::floorTomHz, 2}, {drums::highTomHz, 3}};

std::string namelessToms()
{
    drums::SetRecipe recipe{.drum = drums::Drum::Tom, .name = "Pads"};
    for (const auto& [name, hz] : {std::pair("Pad A", drums::midTomHz), std::pair("Pad B", drums::floorTomHz),
                                   std::pair("Pad C", drums::highTomHz)})
        recipe.articulations.push_back({name, {.drum = drums::Drum::Tom, .pitchHz = hz}});
    return drums::writeSet(scratchPath("Pads.qub"), recipe);
}

} // namespace

/// With and without a save and restore between the editor's choice and the fit.
class EditorTomRoutes : public StandaloneRig, public testing::WithParamInterface<bool> {
protected:
    std::array<std::uint8_t, 4>& routes()
    {
        return processor->context().retainedState.editPanel.lanes[core::Lane::Toms].routing.zoneSlots;
    }

    const std::array<float, 3>& splits() const { return processor->context().retainedState.noteMap.map.tomSplits; }

    /// As the library does for an empty lane: the lane keeps its settings, and the views hear of the set.
    void chooseForTheEmptyLane(const std::string& set)
    {
        bool loaded = false;
        editor.context().laneLoading.loadChosenSet(core::Lane::Toms, set, 0, [&](const QubLoadOutcome& outcome) {
            loaded = outcome.error.empty();
            editor.context().tellViews(&ui::editor::ViewWiring::laneLoaded, static_cast<int>(core::Lane::Toms));
        });
        ASSERT_TRUE(pumpUntil([&] { return loaded; }));
        editor.timerCallback();
    }

    void fitSplits(bool fit)
    {
        params::setValueNotifying(processor->context().parameters, "toms.art.fit", fit ? 1.0f : 0.0f);
        processor->timerCallback();
        editor.timerCallback();
    }

    void saveAndRestore()
    {
        juce::MemoryBlock state;
        processor->getStateInformation(state);
        processor->setStateInformation(state.getData(), static_cast<int>(state.getSize()));
        ASSERT_TRUE(pumpUntil([&] { return !loadout.sets.requests.isAnyInFlight(); }));
        processor->timerCallback();
        editor.timerCallback();
    }
};

TEST_P(EditorTomRoutes, RoutesTheEditorChoseFollowTheSplitsWhenTheyAreFittedToTheRecording)
{
    keepScoutOff(core::Lane::Toms);
    shell.laneSelection.select(core::Lane::Toms);
    fitSplits(false);
    load(writeRecording(scratchPath("toms.wav"), tomTake().mix, 44100, 1));
    chooseForTheEmptyLane(namelessToms());
    // At the splits as they stand each tom has a zone of its own, and the editor gives the fourth the high tom.
    ASSERT_EQ(routes(), (std::array<std::uint8_t, 4>{2, 1, 3, 3}));
    if (GetParam())
        saveAndRestore();

    fitSplits(true);
    ASSERT_NE(splits(), midi::NoteMap().tomSplits);
    for (const auto& [tomHz, articulation] : articulationOfTom)
        EXPECT_EQ(routes()[static_cast<std::size_t>(dsp::zoneOfValue(tomHz, splits()))], articulation)
            << "the tom at " << tomHz << " Hz";
}

INSTANTIATE_TEST_SUITE_P(EditorTomRoutes, EditorTomRoutes, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? "AfterASaveAndRestore" : "InOneSession";
                         });

using FittedTomSplits = StandaloneRig;

// Splits fitted to a toms take follow the song, not the user: the note map stays on its preset in either input mode,
// whichever splits each mode keeps of its own.
TEST_F(FittedTomSplits, LeaveTheNoteMapOnItsPresetInEitherMode)
{
    setMode(params::InputMode::Kit);
    setMode(params::InputMode::Drum);
    shell.laneSelection.select(core::Lane::Toms);
    editor.timerCallback();
    load(writeRecording(scratchPath("toms.wav"), tomTake().mix, 44100, 1));
    processor->timerCallback();
    const auto& notes = processor->context().retainedState.noteMap.map;
    ASSERT_NE(notes.tomSplits, midi::NoteMap().tomSplits) << "fitted to the take";
    EXPECT_EQ(notes.preset, midi::NoteMapPreset::Gm);

    for (const auto mode : {params::InputMode::Kit, params::InputMode::Drum, params::InputMode::Kit}) {
        setMode(mode);
        processor->timerCallback();
        EXPECT_EQ(notes.preset, midi::NoteMapPreset::Gm) << static_cast<int>(mode);
        EXPECT_EQ(processor->context().noteMapMailbox.latest().tomSplits, notes.tomSplits) << static_cast<int>(mode);
    }
}

} // namespace bt6::test
