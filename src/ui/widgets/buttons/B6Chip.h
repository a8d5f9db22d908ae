#pragma once

#include "ui/widgets/theme/Glyphs.h"
#include "ui/widgets/theme/Paint.h"

#include <optional>

namespace bt6::ui::widgets {

/// An outline-only chip whose click flips its toggle state.
class B6Chip : public juce::Button {
public:
    enum class Shape { Pill = 0, Rounded = 1 };

    explicit B6Chip(const juce::String& text);

    int bestWidth() const;
    void paintButton(juce::Graphics&, bool highlighted, bool down) override;

    int lane = noAccentLane; ///< A lane puts a dot of its colour before the text.
    Shape shape = Shape::Pill;
    std::optional<GlyphKind> glyph; ///< Shown instead of the text.
};

} // namespace bt6::ui::widgets
