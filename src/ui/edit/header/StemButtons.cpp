/*
 * Shows and switches mute and solo of one lane, and works out which lanes are heard. The
 * parameters hold the truth: `refresh` copies them to the buttons, while a click records a new
 * value through `undo` and then refreshes. The raw value pointers belong to the parameter state,
 * which must outlive this component.
 */
#include "ui/edit/header/StemButtons.h"

#include "core/Utf8.h"
#include "params/Catalogue.h"
#include "params/InputMode.h"
#include "params/ParamValue.h"

namespace bt6::ui::edit {

unsigned audibleLaneMask(const core::PerLane<bool>& muted, const core::PerLane<bool>& soloed, bool kitMode) noexcept
{
    const bool soloing = kitMode && std::ranges::count(soloed, true) > 0;
    unsigned mask = 0;
    // Mute wins over solo. With lane 0 muted and lanes 0 and 1 soloed, Kit mode gives mask 2;
    // outside it, the solos are ignored and only lane 0 is missing.
    for (std::size_t lane = 0; lane < core::laneCount; ++lane)
        if (!muted[lane] && (soloed[lane] || !soloing))
            mask |= 1u << lane;
    return mask;
}

core::PerLane<bool> StemButtons::Switch::states() const noexcept
{
    core::PerLane<bool> on{};
    // A parameter that was not found is null and counts as off.
    std::ranges::transform(values, on.begin(), [](const auto* value) { return value != nullptr && params::isOn(*value); });
    return on;
}

StemButtons::StemButtons(juce::AudioProcessorValueTreeState& parameters, shell::ParamUndo& paramUndo)
    : TitledComponent("Stem"), undo(paramUndo), inputMode(parameters.getRawParameterValue("input.mode"))
{
    for (auto* each : {&mute, &solo}) {
        for (int lane = 0; auto& value : each->values)
            value = parameters.getRawParameterValue(params::laneParamId(lane++, each->suffix));
        // Marks the button as having an on state without letting a click flip it; that state
        // follows the parameter in `refresh`.
        each->button.setToggleable(true);
        each->button.onClick = [this, each] { toggle(*each); };
        addAndMakeVisible(each->button);
    }
}

void StemButtons::refresh(int lane)
{
    // `shownLane` starts at -1, so the first call for a real lane also sets the titles.
    const bool laneChanged = std::exchange(shownLane, lane) != lane;
    const auto index = static_cast<std::size_t>(lane);
    for (auto* each : {&mute, &solo}) {
        // Touching the button only on a change keeps the call cheap and avoids needless repaints.
        if (const bool on = each->states()[index]; on != each->button.lit) {
            each->button.setToggleState(on, juce::dontSendNotification);
            each->button.setLit(on);
        }
        if (laneChanged) {
            each->button.setTitle(each->verb + (" " + core::utf8(core::laneNames[index]) + " stem"));
            each->button.setTooltip(each->button.getTitle());
        }
    }
}

unsigned StemButtons::audibleLanes() const noexcept
{
    return audibleLaneMask(mute.states(), solo.states(),
                           inputMode != nullptr && params::inputModeFromValue(*inputMode) == params::InputMode::Kit);
}

void StemButtons::resized()
{
    auto area = getLocalBounds().reduced(4, 0);
    // Both are squares as high as the component: at 84 by 34, mute spans 4 to 38 and solo 46 to
    // 80.
    mute.button.setBounds(area.removeFromLeft(getHeight()));
    solo.button.setBounds(area.removeFromRight(getHeight()));
}

void StemButtons::toggle(const Switch& clicked)
{
    // Reads the parameter, not the button, which may lag behind it. `refresh` must have set a lane
    // by then, as -1 is no valid index.
    const bool on = clicked.states()[static_cast<std::size_t>(shownLane)];
    undo.recordValue(params::laneParamId(shownLane, clicked.suffix), juce::String(clicked.verb) + " stem", on ? 0.0f : 1.0f);
    refresh(shownLane);
}

} // namespace bt6::ui::edit
