#pragma once

#include "ui/widgets/buttons/B6Button.h"
#include "ui/widgets/services/Accessibility.h"

namespace bt6::ui::edit {

/// Shows how far a similar-hit scan is, or why there was none.
class SimilarProgressBox : public TitledComponent {
public:
    static constexpr int width = 420, height = 150;

    SimilarProgressBox();

    void setTexts(const juce::String& title, const juce::String& body);

    /// Takes away the progress bar.
    void showNotice(const juce::String& title, const juce::String& body, const juce::String& buttonText);

    void setProgress(float);

    void paint(juce::Graphics&) override;
    void resized() override;

    /// The button was clicked. This must not destroy the box.
    std::function<void()> onCancel;

private:
    void paintProgress(juce::Graphics&) const;

    widgets::B6Button button{"Cancel"};
    juce::String title = "Working", body;
    std::optional<float> progress = 0.0f;
};

} // namespace bt6::ui::edit
