#pragma once

#include "ui/widgets/theme/Glyphs.h"
#include "ui/widgets/theme/Paint.h"

#include <optional>

namespace bt6::ui::widgets {

/// The text button. Its owner sets the public fields after construction; the setters also repaint.
class B6Button : public juce::Button {
public:
    enum class Variant {
        Outlined = 0,
        Raised = 1,  ///< Smaller type.
        Primary = 2, ///< Filled with the accent: the main action of a prompt.
    };

    /// The text is also the name and the accessible title.
    explicit B6Button(const juce::String& text, Variant = Variant::Outlined);

    /// Changes the text, the name and the accessible title together.
    void setCaption(const juce::String&);
    void setLit(bool);
    void setGlyph(std::optional<GlyphKind>);
    void setElide();

    juce::Font textFont() const;

    /// The content and both margins, without the trailing ellipsis.
    int bestWidth() const;

    void paintButton(juce::Graphics&, bool highlighted, bool down) override;

    double hPad = 14.0;
    float fontScale = 1.0f;
    std::optional<GlyphKind> glyph;   ///< Shown instead of the text.
    std::optional<TypeSpec> typeSpec; ///< Replaces the variant's style.
    Variant variant;
    bool danger = false;
    bool lit = false;
    bool trailingEllipsis = false;                ///< Marks a button that opens a dialog.
    bool elide = false;                           ///< Keeps a long text between the margins.
    ThemeColour fillColour = ThemeColour::raised; ///< Of the outlined variant.

private:
    struct Colours {
        juce::Colour fill, outline, text;
    };
    Colours coloursFor(bool highlighted, bool down) const;
};

} // namespace bt6::ui::widgets
