#pragma once

#include "ui/widgets/services/Accessibility.h"

namespace bt6::ui::editor {

/// Covers the shell while files are dragged over it, and says what dropping them would do.
class DropAffordance final : public TitledComponent {
public:
    DropAffordance();

    /// An empty text hides it.
    void setLabel(const juce::String&);
    const juce::String& getLabel() const noexcept { return label; }

    void paint(juce::Graphics&) override;

private:
    juce::String label;
};

} // namespace bt6::ui::editor
