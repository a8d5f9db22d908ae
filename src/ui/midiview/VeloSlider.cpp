/*
 * Turns presses and drags on a horizontal track into writes of one lane's velocity offset
 * parameter, and paints the value back as a bar growing from the centre. A press opens an undo
 * step and a host change gesture and sets the value at once, drags write further values, and the
 * release closes both. The painted value is read back from the parameter tree rather than kept
 * here. A missing parameter turns the mouse handlers into no-ops and the value into 0.
 */
#include "ui/midiview/VeloSlider.h"

#include "core/Lane.h"
#include "ui/widgets/theme/Paint.h"
#include "ui/widgets/undo/ParamUndo.h"

#include <cmath>

namespace bt6::ui::midiview {
namespace {

constexpr float widestOffset = 50.0f;
const juce::String undoStep = "MIDI velocity offset";

} // namespace

// The clamped lane picks the parameter, the name and the colour. It is declared before
// parameterId, so it is already set when the id is built from it.
VeloSlider::VeloSlider(juce::AudioProcessorValueTreeState& tree, int laneIndex)
    : params(tree), lane(std::clamp(laneIndex, 0, core::laneCount - 1)),
      parameterId(juce::String(core::laneWords[lane].data(), core::laneWords[lane].size()) + ".midi.veloff")
{
    const auto name = juce::String(core::laneNames[lane].data(), core::laneNames[lane].size()) + " velocity offset";
    setName(name);
    setTitle(name);
    setTooltip(juce::String::fromUTF8("Velocity offset \u2014 double-click to reset"));
    rawValue = params.getRawParameterValue(parameterId);
}

float VeloSlider::valueNow() const
{
    return rawValue != nullptr ? rawValue->load() : 0.0f;
}

// Position as a share of the width, shifted so that the centre is 0: x 150 of 200 gives 75 - 50 =
// 25. The width is at least 1 to avoid dividing by zero, and a drag beyond either edge stays at
// -50 or 50.
int VeloSlider::valueAt(float x, float width) noexcept
{
    const auto v = std::lround(x / std::max(width, 1.0f) * 100.0f - widestOffset);
    return static_cast<int>(std::clamp<long>(v, -50, 50));
}

void VeloSlider::mouseDown(const juce::MouseEvent& event)
{
    auto* parameter = params.getParameter(parameterId);
    if (parameter == nullptr)
        return;
    // The undo step opens before the first write, which the mouseDrag call below makes, so the
    // press itself belongs to the step.
    if (undo != nullptr)
        undo->begin({parameterId});
    parameter->beginChangeGesture();
    mouseDrag(event);
}

void VeloSlider::mouseDrag(const juce::MouseEvent& event)
{
    if (params.getParameter(parameterId) == nullptr)
        return;
    setValue(static_cast<float>(valueAt(event.position.x, static_cast<float>(getWidth()))));
    afterChange();
}

void VeloSlider::mouseUp(const juce::MouseEvent&)
{
    auto* parameter = params.getParameter(parameterId);
    if (parameter == nullptr)
        return;
    parameter->endChangeGesture();
    if (undo != nullptr)
        undo->commit(undoStep);
}

void VeloSlider::mouseDoubleClick(const juce::MouseEvent&)
{
    auto* parameter = params.getParameter(parameterId);
    if (parameter == nullptr)
        return;
    if (undo != nullptr)
        undo->begin({parameterId});
    // The reset is a complete gesture and undo step of its own, opened and closed here without
    // help from mouseDown and mouseUp.
    parameter->beginChangeGesture();
    parameter->setValueNotifyingHost(parameter->getDefaultValue());
    parameter->endChangeGesture();
    if (undo != nullptr)
        undo->commit(undoStep);
    afterChange();
}

// Callers must have checked that the parameter exists, as it is used here without a test. The host
// takes values from 0 to 1, hence the conversion from velocity steps.
void VeloSlider::setValue(float steps)
{
    auto* parameter = params.getParameter(parameterId);
    parameter->setValueNotifyingHost(parameter->convertTo0to1(steps));
}

void VeloSlider::afterChange()
{
    repaint();
    if (onChange)
        onChange();
}

void VeloSlider::paint(juce::Graphics& g)
{
    const auto w = static_cast<float>(getWidth()), h = static_cast<float>(getHeight());
    const float e = std::clamp(valueNow(), -widestOffset, widestOffset);
    // The inverse of valueAt: an offset of 25 on a width of 200 puts the thumb at 150.
    const float p = (e + widestOffset) / 100.0f * w;

    g.setColour(themeColour(ThemeColour::faint));
    g.fillRoundedRectangle({0.0f, (h - 4.0f) / 2.0f, w, 4.0f}, 2.0f);
    if (std::abs(e) > 0.01f) {
        g.setColour(Theme::instance().laneColour(singleDrum ? core::Lane::Snare : lane));
        // The bar runs between the centre and the thumb, so negative offsets need the two ends
        // swapped.
        const float from = std::min(p, w / 2.0f), to = std::max(p, w / 2.0f);
        g.fillRoundedRectangle({from, (h - 4.0f) / 2.0f, to - from, 4.0f}, 2.0f);
    }
    g.setColour(themeColour(ThemeColour::thumb));
    g.fillRoundedRectangle({p - 1.5f, 0.0f, 3.0f, h}, 1.5f);
}

} // namespace bt6::ui::midiview
