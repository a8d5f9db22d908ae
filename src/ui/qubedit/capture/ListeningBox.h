#pragma once

#include "ui/widgets/buttons/B6Button.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace bt6::ui::qubedit {

/// The floating box of live capture: "Listening…", the running count, and Cancel. Message thread.
class ListeningBox : public juce::Component {
public:
    static constexpr const char* initialMessage =
        "Play the track in your DAW: every hit is captured, trimmed and added";

    ListeningBox();

    /// "12 captured so far", with "  (+3)" when this tick added some.
    static juce::String progressText(std::size_t captured, std::int32_t addedNow);

    void setMessage(const juce::String& text);
    const juce::String& message() const { return shown; }

    void paint(juce::Graphics&) override;
    void resized() override;

    std::function<void()> onCancel;

private:
    juce::String shown{initialMessage};
    widgets::B6Button cancel{"Cancel"};
};

} // namespace bt6::ui::qubedit
