#pragma once

#include "ui/widgets/theme/Icons.h"
#include "ui/widgets/theme/Paint.h"

namespace bt6::ui::widgets {

/// A square symbol button or, with a label, a symbol followed by text.
class B6IconButton : public juce::Button {
public:
    enum class Variant { Framed = 0, FramedMuted = 1, Frameless = 2 };

    /// The name is also the accessible title.
    B6IconButton(Icon, const juce::String& name, Variant = Variant::Framed);

    /// Shows a capital letter or a digit; any other character shows as "?".
    B6IconButton(char letter, const juce::String& name);

    void setIcon(Icon);
    void setLit(bool);

    void paintButton(juce::Graphics&, bool highlighted, bool down) override;

    float scale = 1.0f; ///< Of glyph icons and letters.
    juce::String label;
    TypeSpec labelSpec = type::button;
    Variant variant;
    Icon icon;
    char letter = 0;
    bool lit = false;
    bool danger = false;
    bool neutralLit = false; ///< The lit look uses the text colour instead of the accent.

private:
    ThemeColour iconColour(bool highlighted) const;
    juce::Colour frameColour(bool highlighted) const;
};

} // namespace bt6::ui::widgets
