#pragma once

#include "ui/widgets/services/Accessibility.h"
#include "ui/widgets/theme/TypeSpec.h"

#include <optional>

namespace bt6::ui::widgets {

/// A pill-shaped label for a short state. It takes no clicks.
class B6StatePill : public TitledComponent {
public:
    B6StatePill(const juce::String& text, const juce::String& name);

    void setText(const juce::String&);
    void setLargeText();

    /// Lets the text wrap when the pill is narrower than `bestWidth`.
    void setTwoLines();

    /// For the text on one line.
    int bestWidth() const;

    /// How much of the available width the pill needs, and on how many lines.
    int usedWidth(int availableWidth) const;
    int lineCount(int availableWidth) const;

    void paint(juce::Graphics&) override;

    juce::String text;
    std::optional<TypeSpec> typeSpec;
    int maxLines = 1;

private:
    juce::Font font() const;
    bool wrapsAt(int width) const;
    juce::GlyphArrangement wrappedText(int width) const;
};

} // namespace bt6::ui::widgets
