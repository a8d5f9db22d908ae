/*
 * Builds the editor's title row and turns its clicks into calls on the owner: apply a recipe,
 * switch the A/B slot, copy to lanes, close. The widgets are members here but children of the
 * editor, which places them through cells() and calls showRecipe after the record changes. The
 * synth switch is the exception, as it is bound directly to its lane parameter.
 */
#include "ui/synthed/SynthHeader.h"

#include "core/Lane.h"
#include "core/Utf8.h"
#include "params/Catalogue.h"
#include "ui/synthed/logic/SynthRecipes.h"
#include "ui/widgets/theme/Theme.h"

namespace bt6::ui::synthed {
namespace {

// Indexed by lane number, so the order must follow the lanes and there must be an entry for each
// of them.
constexpr std::array laneCaps{"KICK", "SNARE", "HI-HAT", "TOMS", "RIDE", "CRASH"};
constexpr const char* presetTooltip =
    "Factory recipes by drum family; opens on this lane's family. Applying one is one undo step \"Synth edit\".";
constexpr TypeSpec titleType = type::heading;

juce::String text(std::string_view s)
{
    return core::utf8(s);
}

} // namespace

// Expects a valid lane, as the number indexes the name table unchecked; the overlay clamps it
// beforehand.
SynthHeader::SynthHeader(Owner& editorActions, juce::Component& editor, int lane,
                         juce::AudioProcessorValueTreeState* params, shell::ParamUndo* undo)
    : owner(editorActions)
{
    titleLabel.setName("Synth editor name");
    titleLabel.setTitle("Synth editor name");
    titleLabel.setText(text(core::laneNames[static_cast<std::size_t>(lane)]) + text(" \xE2\x80\x94 Synth"),
                       juce::dontSendNotification);
    titleLabel.setTooltip(text("Layered under the sample, pre-blend \xE2\x80\x94 retriggers with every detected hit"));
    titleLabel.setFont(makeFont(titleType));
    titleLabel.setColour(juce::Label::textColourId, themeColour(ThemeColour::textStrong));
    titleLabel.setInterceptsMouseClicks(false, false);
    editor.addAndMakeVisible(titleLabel);

    const auto& recipes = logic::factoryRecipes();
    // Lists the recipes under their family headings, but each id comes from the position in the
    // recipe table, not in the menu. Ids start at 1 because the handler below takes 0 as no
    // choice: recipe 0 has id 1, and picking it applies 1 - 1 = 0.
    for (int family = 0; family < logic::recipeFamilyCount; ++family) {
        presetChooser.addSectionHeading(text(logic::familyName(static_cast<logic::RecipeFamily>(family))));
        for (int i = 0; i < logic::recipeCount; ++i)
            if (static_cast<int>(recipes[static_cast<std::size_t>(i)].family) == family)
                presetChooser.addItem(text(recipes[static_cast<std::size_t>(i)].name), i + 1);
    }
    presetChooser.setTooltip(presetTooltip);
    presetChooser.onChange = [this] {
        if (const int id = presetChooser.getSelectedId(); id > 0)
            owner.applyRecipe(id - 1);
    };
    editor.addAndMakeVisible(presetChooser);

    previousPreset.setTooltip("Previous preset");
    previousPreset.onClick = [this] {
        const int current = owner.currentRecipe();
        // Steps back through the table and wraps round. Adding the count first keeps the remainder
        // from going negative: with 10 recipes, recipe 0 gives (0 + 9) % 10 = 9, whereas -1 % 10
        // would be -1, which applyRecipe ignores. With no current recipe it starts at the last
        // one.
        owner.applyRecipe(current < 0 ? logic::recipeCount - 1 : (current + logic::recipeCount - 1) % logic::recipeCount);
    };
    nextPreset.setTooltip("Next preset");
    nextPreset.onClick = [this] {
        const int current = owner.currentRecipe();
        owner.applyRecipe(current < 0 ? 0 : (current + 1) % logic::recipeCount);
    };
    editor.addAndMakeVisible(previousPreset);
    editor.addAndMakeVisible(nextPreset);

    abSlots.setTooltip(text("A \xE2\xA7\x89 B: two in-memory copies of this lane's synth record \xE2\x80\x94 compare two "
                            "settings. The strip's LEVEL / MORPH / SOLO stay."));
    abSlots.onSelect = [this](int index) { owner.switchSlot(index); };
    editor.addAndMakeVisible(abSlots);

    copyTo.setTooltip("Copy this lane's synth record (DSP fields; the target keeps its MORPH settings) to another lane, "
                      "or to all.");
    // A lane's id is its number plus one, while ALL LANES uses allLanes itself as id and as
    // target. That constant therefore has to be positive and differ from every lane number and
    // every lane id.
    for (int other = 0; other < core::laneCount; ++other)
        if (other != lane)
            copyTo.addItem(laneCaps[static_cast<std::size_t>(other)], other + 1);
    copyTo.addItem("ALL LANES", allLanes);
    copyTo.setText("COPY TO", juce::dontSendNotification);
    copyTo.onChange = [this] {
        if (const int id = copyTo.getSelectedId(); id > 0)
            owner.copyToLanes(id == allLanes ? allLanes : id - 1);
        // Puts the caption back after each choice, as this is a command menu and not a setting. It
        // stays silent so that the reset doesn't run this handler again.
        copyTo.setText("COPY TO", juce::dontSendNotification);
    };
    editor.addAndMakeVisible(copyTo);

    synthSwitch.setTooltip(text("Mirrors the strip\xE2\x80\x99s SYNTH switch"));
    const auto switchId = core::utf8(params::laneParamId(lane, "synth.on"));
    // Without the parameter the switch is still shown but bound to nothing. When bound, it gets
    // its own undo step, apart from the record's edits.
    if (params != nullptr && params->getParameter(switchId) != nullptr)
        switchBinding = std::make_unique<shell::ParameterButtonUndo>(*params, switchId, synthSwitch, undo, "Synth on/off");
    editor.addAndMakeVisible(synthSwitch);

    closeButton.onClick = [this] { owner.closeEditor(); };
    editor.addAndMakeVisible(closeButton);
}

// The order must match the header cells of the layout, because resized pairs them by index. The
// null entries are places that the editor paints itself.
std::array<juce::Component*, logic::headerCount> SynthHeader::cells() noexcept
{
    return {nullptr, &titleLabel, &presetChooser, &previousPreset, &nextPreset, &abSlots, &copyTo, nullptr, &synthSwitch,
            &closeButton};
}

// Shows the current recipe's name, with a dot added once the record no longer matches it, or
// PRESET when there is none. The text is set silently: applyRecipe leads here through pushRecord,
// and a notification could start it again.
void SynthHeader::showRecipe(const state::LaneSynthState& record)
{
    const int recipeIndex = owner.currentRecipe();
    // Starts from the fixed text each time, so that the notes of earlier recipes don't pile up.
    juce::String tooltip = presetTooltip;
    if (recipeIndex < 0 || recipeIndex >= logic::recipeCount) {
        presetChooser.setText("PRESET", juce::dontSendNotification);
    } else {
        const auto& recipe = logic::factoryRecipes()[static_cast<std::size_t>(recipeIndex)];
        const bool edited = !logic::recipeMatches(record, recipeIndex);
        presetChooser.setText(text(recipe.name) + (edited ? text(" \xC2\xB7") : juce::String()),
                              juce::dontSendNotification);
        tooltip << "\n" << text(recipe.note);
    }
    presetChooser.setTooltip(tooltip);
}

} // namespace bt6::ui::synthed
