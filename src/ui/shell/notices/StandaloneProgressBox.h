#pragma once

#include "ui/shell/notices/JobProgress.h"
#include "ui/widgets/buttons/B6Button.h"
#include "ui/widgets/services/Accessibility.h"

namespace bt6::ui::shell {

/// Floats over the editor while a file is loaded, analysed or exported, and polls for progress.
/// Once there is nothing more to show it says so and stops for good; its owner then removes it.
class StandaloneProgressBox : public TitledComponent, private juce::Timer {
public:
    struct Hooks {
        std::function<logic::ProgressInputs()> inputs;
        std::function<juce::String()> detail;
        std::function<void()> cancel;
        std::function<void()> finished; ///< Runs inside the box, so it must not delete it.
    };

    explicit StandaloneProgressBox(Hooks);

    void refresh();

    void paint(juce::Graphics&) override;
    void resized() override;

private:
    void timerCallback() override { refresh(); }
    void show(const logic::ProgressLine&, const juce::String& detail);
    void cancelJob();

    const Hooks hooks;
    logic::ProgressLine line;
    juce::String detailText;
    bool done = false;
    widgets::B6Button cancelButton{"Cancel"};
};

} // namespace bt6::ui::shell
