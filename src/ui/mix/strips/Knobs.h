#pragma once

#include "ui/mix/StripHost.h"
#include "ui/widgets/sliders/B6Knob.h"

// The console's two kinds of knob. Each gesture on either is one undo step, and covers all lanes while Alt is held.
namespace bt6::ui::mix {

/// Halves round up.
juce::String formatWhole(double value);

struct KnobStyle {
    const char* label = "";
    const char* unit = "";
    bool bipolar = false;
    juce::String (*format)(double) = formatWhole;
    const char* tooltip = "";
};

using SliderAttachment = juce::AudioProcessorValueTreeState::SliderAttachment;

/// The result must go before the slider.
[[nodiscard]] std::unique_ptr<SliderAttachment> bindToLaneParameter(widgets::B6Slider&, StripHost&, int lane,
                                                                    std::string_view suffix, const juce::String& stepName);

/// Turns one of a lane's parameters.
class ParameterKnob final : public widgets::B6Knob {
public:
    ParameterKnob(StripHost&, int lane, const KnobStyle&, std::string_view suffix, const juce::String& stepName);

private:
    std::unique_ptr<SliderAttachment> attachment;
};

/// Turns one of a lane's mix slots. It follows changes from elsewhere only when told to.
class SlotKnob final : public widgets::B6Knob {
public:
    /// The first slot gives the range and the default for good.
    SlotKnob(StripHost&, int lane, const KnobStyle&, int slot, juce::String stepName);
    ~SlotKnob() override;

    void showSlot(int slot);
    void refresh() { setValue(host.slotValue(lane, slot), juce::dontSendNotification); }

    std::function<void()> onWritten;

private:
    void write();
    void mirrorOnOtherLanes();
    void finishGesture();

    StripHost& host;
    const int lane;
    const juce::String stepName;
    int slot;
    bool inGesture = false;
};

} // namespace bt6::ui::mix
