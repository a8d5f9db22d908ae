/*
 * Connects knobs to a lane's values in two ways. A parameter goes through an attachment, with undo
 * captured around the slider's gestures; a mix slot is read and written through the host, and
 * `SlotKnob` opens and commits the undo step itself.
 */
#include "ui/mix/strips/Knobs.h"

#include "core/Utf8.h"
#include "params/Catalogue.h"
#include "ui/widgets/undo/MixSlots.h"
#include "ui/widgets/undo/SliderGestures.h"

namespace bt6::ui::mix {
namespace {

void applyStyle(widgets::B6Knob& knob, int lane, const KnobStyle& style)
{
    knob.setLabel(style.label);
    knob.setUnit(style.unit);
    knob.setBipolar(style.bipolar);
    knob.setValueFormatter(style.format);
    knob.setTooltip(core::utf8(style.tooltip));
    knob.setAccentLane(lane);
}

} // namespace

// Unlike `std::round`, this takes halves towards plus infinity: 2.5 gives 3 and -2.5 gives -2.
juce::String formatWhole(double value)
{
    return juce::String(static_cast<int>(std::floor(value + 0.5)));
}

std::unique_ptr<SliderAttachment> bindToLaneParameter(widgets::B6Slider& slider, StripHost& host, int lane,
                                                      std::string_view suffix, const juce::String& stepName)
{
    const auto id = params::laneParamId(lane, suffix);
    auto attachment = std::make_unique<SliderAttachment>(host.apvts(), id, slider);
    slider.setDefaultValue(params::defaultValueOf(id));
    slider.enableAllLanesDrag();
    // The gesture callback refers to the slider, so the slider must stay at its address once
    // bound.
    shell::captureSliderGestures(slider, &host.paramUndo(), juce::String(id), stepName,
                                 [&slider] { return slider.isAllLanesGesture(); });
    return attachment;
}

ParameterKnob::ParameterKnob(StripHost& host, int lane, const KnobStyle& style, std::string_view suffix,
                             const juce::String& stepName)
{
    applyStyle(*this, lane, style);
    attachment = bindToLaneParameter(*this, host, lane, suffix, stepName);
}

SlotKnob::SlotKnob(StripHost& stripHost, int laneIndex, const KnobStyle& style, int firstSlot, juce::String undoName)
    : host(stripHost), lane(laneIndex), stepName(std::move(undoName)), slot(firstSlot)
{
    applyStyle(*this, lane, style);
    setRange(widgets::mixParamMinimum(slot), widgets::mixParamMaximum(slot));
    setDefaultValue(params::defaultValueOf(params::laneParamId(lane, widgets::mixSlotParamName(slot))));
    enableAllLanesDrag();
    refresh();

    // A gesture still open is committed first, so two drags never merge into one step. The new one
    // must begin before the first `write`.
    onDragStart = [this] {
        finishGesture();
        host.beginPreFxGesture(lane, {slot});
        inGesture = true;
    };
    onValueChange = [this] { write(); };
    onAllLanesChange = [this] { mirrorOnOtherLanes(); };
    onDragEnd = [this] { finishGesture(); };
}

// Commits a drag cut short by the knob's removal, then clears the callback so that the base class
// cannot call into a part already destroyed.
SlotKnob::~SlotKnob()
{
    finishGesture();
    onDragEnd = nullptr;
}

void SlotKnob::showSlot(int newSlot)
{
    // The drag has to stop before `slot` changes, or its next value would go to the new slot.
    if (newSlot != slot)
        cancelInteraction();
    slot = newSlot;
    refresh();
}

void SlotKnob::write()
{
    host.setSlotValue(lane, slot, static_cast<float>(getValue()));
    mirrorOnOtherLanes();
    juce::NullCheckedInvocation::invoke(onWritten);
    // The parameter's range may be narrower than the slot's.
    refresh();
}

void SlotKnob::mirrorOnOtherLanes()
{
    // Changes outside a drag stay on this lane. Within one, the flag is passed on even when false,
    // so letting go of Alt counts too.
    if (!inGesture)
        return;
    host.paramUndo().syncSiblings(isAllLanesGesture());
    host.paramUndo().syncStateSiblings(isAllLanesGesture());
}

void SlotKnob::finishGesture()
{
    // The exchange makes a second call harmless, so drag end and destructor commit a gesture once
    // between them.
    if (std::exchange(inGesture, false))
        host.commitPreFxGesture(stepName, isAllLanesGesture());
}

} // namespace bt6::ui::mix
