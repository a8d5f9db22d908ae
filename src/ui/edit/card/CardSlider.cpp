/*
 * Wraps a slider that is either bound to one lane's parameter or unbound. While bound, an
 * attachment keeps slider and parameter in step and gestures go to the undo capture with the
 * parameter's id; while unbound, the onUnbound hooks are called instead. bind() switches between
 * the two at run time, so the handlers look at `parameterId` on each call.
 */
#include "ui/edit/card/CardSlider.h"

#include "params/Catalogue.h"
#include "ui/edit/card/CardPainter.h"
#include "ui/edit/panels/Dimming.h"
#include "ui/widgets/undo/SliderGestures.h"

namespace bt6::ui::edit {

CardSlider::CardSlider(juce::Component& card, juce::AudioProcessorValueTreeState& parameters, shell::ParamUndo* undo,
                       const Spec& spec)
    : slider(spec.name, spec.fill), apvts(parameters), suffix(spec.suffix)
{
    slider.setTooltip(core::utf8(spec.tooltip));
    slider.enableAllLanesDrag();
    hotspot.attach(slider, spec.name);
    card.addAndMakeVisible(slider);
    card.addAndMakeVisible(hotspot);

    // Keeps a reference to the hook member, so a hook assigned after construction is still found.
    const auto whileUnbound = [this](std::function<void()> always, const std::function<void()>& hook) {
        return [this, always = std::move(always), &hook] {
            always();
            if (parameterId.isEmpty())
                juce::NullCheckedInvocation::invoke(hook);
        };
    };
    // The bound parameter comes first, then any followers; unbound, the list is empty.
    const auto gestureIds = [this] {
        if (parameterId.isEmpty())
            return juce::StringArray();
        auto ids = followerIds ? followerIds() : juce::StringArray();
        ids.insert(0, parameterId);
        return ids;
    };

    slider.onValueChange = whileUnbound([&card] { card.repaint(); }, onUnboundChange);
    commitGesture = shell::captureSliderGestures(
        slider, undo, gestureIds, spec.name, [this] { return slider.isAllLanesGesture(); },
        [this] { juce::NullCheckedInvocation::invoke(onGestureChange); });
    // These wrap the handlers the slider holds after captureSliderGestures(), so they have to
    // follow that call.
    slider.onDragStart = whileUnbound(slider.onDragStart, onUnboundDragStart);
    slider.onDragEnd = whileUnbound(slider.onDragEnd, onUnboundDragEnd);
}

void CardSlider::finishGesture()
{
    slider.cancelInteraction();
    commitGesture();
}

void CardSlider::bind(std::optional<int> lane)
{
    // The old attachment goes first, so that nothing done to the slider below reaches the previous
    // lane's parameter.
    attachment.reset();
    parameterId = lane ? params::laneParamId(*lane, suffix) : "";
    slider.setAllLanesCapable(lane.has_value());
    // Without a lane the id is empty and no parameter is found, which leaves the slider
    // unattached.
    if (auto* parameter = apvts.getParameter(parameterId)) {
        attachment = std::make_unique<juce::SliderParameterAttachment>(*parameter, slider, apvts.undoManager);
        // Parameters keep their default as 0 to 1, while the slider counts in real units.
        slider.setDefaultValue(parameter->convertFrom0to1(parameter->getDefaultValue()));
    }
}

void CardSlider::setUsable(bool usable)
{
    edit::setUsable(slider, usable, disabledOpacity);
    hotspot.setInterceptsMouseClicks(usable, usable);
}

void CardSlider::setVisible(bool visible)
{
    slider.setVisible(visible);
    hotspot.setVisible(visible);
}

void CardSlider::setBounds(int cardWidth, int line, juce::Rectangle<int> readout)
{
    constexpr int widestHotspot = 96;
    slider.setBounds(sliderBounds(cardWidth, line));
    // Covers at most the right 96 pixels of the readout, and one pixel more above and below.
    hotspot.setBounds(readout.expanded(0, 1).removeFromRight(widestHotspot));
}

} // namespace bt6::ui::edit
