/*
 * Draws text in the card's type styles and works out the margin-bound rows that both painting and
 * layout use. Every text goes through text(), which applies `alpha`, so a dimmed copy fades
 * whatever it writes.
 */
#pragma once

#include "ui/edit/card/CardRows.h"
#include "ui/widgets/theme/Paint.h"

namespace bt6::ui::edit {

/// Writes the card's labels and readouts between its margins.
struct CardPainter {
    juce::Graphics& g;
    int cardWidth = 0;
    float alpha = 1.0f;

    // The copy draws to the same Graphics. Opacities multiply, so dimming twice fades further.
    CardPainter dimmed() const { return {g, cardWidth, alpha * disabledOpacity}; }

    // Static, so that layout code can use it without a Graphics. A card 300 wide gives a row from
    // 14 to 286.
    static juce::Rectangle<int> row(int cardWidth, int top, int height)
    {
        return juce::Rectangle(0, top, cardWidth, height).reduced(CardRows::margin, 0);
    }

    juce::Rectangle<int> row(int top, int height) const { return row(cardWidth, top, height); }

    void text(const juce::String& text, const TypeSpec& type, juce::Colour colour, juce::Rectangle<int> area,
              juce::Justification justification = juce::Justification::centredLeft) const
    {
        g.setColour(colour.withMultipliedAlpha(alpha));
        g.setFont(makeFont(type));
        // The last argument shortens text that does not fit with an ellipsis.
        g.drawText(text, area, justification, true);
    }

    void label(const juce::String& name, juce::Rectangle<int> area,
               juce::Justification justification = juce::Justification::centredLeft) const
    {
        text(name, type::caps, themeColour(ThemeColour::textMuted), area, justification);
    }

    void readout(const juce::String& value, juce::Rectangle<int> area) const
    {
        text(value, type::bodyStrong, themeColour(ThemeColour::textStrong), area, juce::Justification::centredRight);
    }
};

/// The bounds of a slider that runs along a line of the card.
inline juce::Rectangle<int> sliderBounds(int cardWidth, int line)
{
    return CardPainter::row(cardWidth, line - 6, 24);
}

} // namespace bt6::ui::edit
