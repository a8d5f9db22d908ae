/*
 * Drives two MIDI view controls with simulated mouse and key input. The slider test checks the
 * parameter after each gesture, then walks the undo history backwards, so its last checks depend
 * on the order of the gestures before them. The modal test gathers answers in a list, so a
 * repeated answer would show in its size.
 */
#include "core/Lane.h"
#include "support/gui/Controls.h"
#include "support/gui/ParameterProcessor.h"
#include "ui/midiview/QuantizeModal.h"
#include "ui/midiview/VeloSlider.h"
#include "ui/widgets/undo/ParamUndo.h"
#include "ui/widgets/undo/UndoHost.h"

#include <gtest/gtest.h>

namespace bt6::ui::midiview {
namespace {

TEST(VeloSlider, PressesSetTheOffsetAndEachGestureIsOneStep)
{
    test::ParameterProcessor parameters;
    shell::UndoHost host;
    shell::ParamUndo undo(parameters.apvts, &host);
    VeloSlider slider(parameters.apvts, core::Lane::Kick);
    slider.undo = &undo;
    // The width sets the scale: 54 px span 100 units from -50, so x = 27 gives 27 / 54 * 100 - 50
    // = 0.
    slider.setSize(54, 10);
    int changes = 0;
    slider.onChange = [&] { ++changes; };
    EXPECT_EQ(slider.getTitle(), "Kick velocity offset");

    for (const auto& [x, expected] : std::vector<std::pair<int, float>>{{0, -50.0f}, {54, 50.0f}, {27, 0.0f}, {80, 50.0f}}) {
        test::click(slider, {x, 5});
        EXPECT_EQ(parameters.value("kick.midi.veloff"), expected) << x;
    }
    test::drag(slider, {27, 5}, {-30, 5});
    EXPECT_EQ(parameters.value("kick.midi.veloff"), -50.0f) << "a drag beyond the end stops there";
    // The double click's first press sets 10 / 54 * 100 - 50 = -31.5, stored as -31, before the
    // reset to 0; the first undo below comes back to it.
    test::doubleClick(slider, {10, 5});
    EXPECT_EQ(parameters.value("kick.midi.veloff"), 0.0f);
    EXPECT_GT(changes, 0);

    EXPECT_EQ(host.history.getUndoDescription(), "MIDI velocity offset");
    ASSERT_TRUE(host.undoOrRedo(false));
    EXPECT_EQ(parameters.value("kick.midi.veloff"), -31.0f) << "the double click's reset is a step of its own";
    ASSERT_TRUE(host.undoOrRedo(false));
    EXPECT_EQ(parameters.value("kick.midi.veloff"), -50.0f) << "and so is the press before it";
}

TEST(QuantizeModal, AnswersOnceWithTheChosenDivision)
{
    std::vector<std::optional<logic::QuantizeDiv>> answers;
    QuantizeModal modal(9);
    modal.onResult = [&](auto division) { answers.push_back(division); };
    EXPECT_FALSE(modal.keyPressed(juce::KeyPress(juce::KeyPress::returnKey, juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_TRUE(modal.keyPressed(juce::KeyPress(juce::KeyPress::returnKey)));
    // Return has already answered: Escape is still consumed but adds no second answer.
    EXPECT_TRUE(modal.keyPressed(juce::KeyPress(juce::KeyPress::escapeKey)));
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0], logic::QuantizeDiv{7}) << "a preset beyond the list picks the last item";

    QuantizeModal cancelled(4);
    cancelled.onResult = [&](auto division) { answers.push_back(division); };
    // Escape reports an empty optional, not the preset 4.
    EXPECT_TRUE(cancelled.keyPressed(juce::KeyPress(juce::KeyPress::escapeKey)));
    EXPECT_EQ(answers.back(), std::nullopt);
}

} // namespace
} // namespace bt6::ui::midiview
