#pragma once

#include "ui/widgets/Widgets.h"
#include "ui/widgets/undo/ParamUndo.h"

namespace bt6::ui::edit {

/// One of the card's sliders, with the hotspot over its readout, for a parameter of whichever lane the card shows.
/// Each gesture on the parameter is one undo step.
class CardSlider {
public:
    struct Spec {
        juce::String name; ///< Also that of the undo step.
        std::string_view suffix;
        widgets::B6HSlider::FillStyle fill;
        std::string_view tooltip;
    };

    CardSlider(juce::Component& card, juce::AudioProcessorValueTreeState&, shell::ParamUndo*, const Spec&);

    /// Ends a drag or a typed entry, and records it.
    void finishGesture();

    /// Without a lane, or without its parameter, the slider moves but writes nothing.
    void bind(std::optional<int> lane);

    /// Dimmed, and the card takes the clicks.
    void setUsable(bool);
    void setVisible(bool);
    void setBounds(int cardWidth, int line, juce::Rectangle<int> readout);

    /// "75%".
    juce::String percentText() const { return juce::String(juce::roundToInt(slider.getValue())) + "%"; }

    /// Further parameters that a gesture changes, and what changes them.
    std::function<juce::StringArray()> followerIds;
    std::function<void()> onGestureChange;

    /// While the slider is bound to no lane.
    std::function<void()> onUnboundDragStart, onUnboundChange, onUnboundDragEnd;

    widgets::B6HSlider slider;

private:
    juce::AudioProcessorValueTreeState& apvts;
    const std::string_view suffix;
    widgets::ValueTextHotspot hotspot;
    juce::String parameterId; ///< Empty while bound to no lane.
    std::unique_ptr<juce::SliderParameterAttachment> attachment;
    std::function<void()> commitGesture;
};

} // namespace bt6::ui::edit
