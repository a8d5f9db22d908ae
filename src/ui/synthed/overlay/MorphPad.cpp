/*
 * Turns presses in the morph card into edits of the editor's record and draws the result. A drag
 * on the pad runs from beginSynthGesture to endSynthGesture, and every point in between sets hue
 * and amount and writes the record. The variation grid writes once, when the button is released
 * over a cell. Neither component keeps a copy of the edited values: each paint reads the record
 * again, and the pad asks the card for the amount. The hovered cell is the one piece of
 * interaction state held here.
 */
#include "ui/synthed/overlay/MorphPad.h"

#include "ui/synthed/logic/GlyphPath.h"
#include "ui/synthed/overlay/MorphCard.h"
#include "ui/synthed/overlay/PadArt.h"
#include "ui/widgets/services/Accessibility.h"
#include "ui/widgets/theme/Paint.h"
#include "ui/widgets/theme/Theme.h"

#include <cmath>

namespace bt6::ui::synthed {
namespace {

constexpr TypeSpec cellType = type::button;

} // namespace

using namespace morphskin;

Pad::Pad(MorphCard& owner) : card(owner)
{
    setName("Morph pad");
    setTitle("Morph pad");
    setTooltip(juce::String::fromUTF8("Drag \xE2\x80\x94 HUE across, MIX down"));
}

std::unique_ptr<juce::AccessibilityHandler> Pad::createAccessibilityHandler()
{
    return accessibilityFor(*this, juce::AccessibilityRole::slider);
}

void Pad::mouseDown(const juce::MouseEvent& event)
{
    // The gesture opens before the first point is applied, so that the press itself is part of it.
    // mouseUp must close it again.
    card.editing().beginSynthGesture();
    applyPoint(event.position);
}

void Pad::mouseDrag(const juce::MouseEvent& event)
{
    applyPoint(event.position);
}

void Pad::mouseUp(const juce::MouseEvent&)
{
    card.editing().endSynthGesture();
}

void Pad::applyPoint(juce::Point<float> point)
{
    const float w = static_cast<float>(getWidth()), h = static_cast<float>(getHeight());
    // Drags go on arriving after the pointer has left the pad, hence the clamp: on a pad 200 wide,
    // x = 50 gives 0.25 and x = -30 gives 0. A pad without width gives 0 instead of dividing by
    // it.
    card.editing().editedRecord().morphHue = w > 0.0f ? std::clamp(point.x / w, 0.0f, 1.0f) : 0.0f;
    // The amount goes in as a fraction, 0 at the top and 1 at the bottom, but morphAmountPct reads
    // it back as 0..100; paint divides by 100 for that reason.
    card.setMorphAmount(h > 0.0f ? std::clamp(point.y / h, 0.0f, 1.0f) : 0.0f);
    card.editing().writeRecord();
    repaint();
}

void Pad::paint(juce::Graphics& g)
{
    const auto& record = card.editing().editedRecord();
    const auto bounds = getLocalBounds().toFloat();
    const float radius = cornerRadiusFor(bounds);
    {
        // The rounded clip lasts for this block only, so the outline at the end is drawn whole on
        // top of the picture.
        const juce::Graphics::ScopedSaveState saved(g);
        juce::Path clip;
        clip.addRoundedRectangle(bounds, radius);
        g.setColour(themeColour(ThemeColour::plot));
        g.fillPath(clip);
        g.reduceClipRegion(clip);

        const auto& art = PadArt::get();
        // The frame comes from the card's clock. An index outside the strip would select a source
        // rectangle beyond the image.
        const int frame = std::clamp(card.padFrame(), 0, PadArt::frameCount - 1);
        const auto source = PadArt::frame(frame);
        const double hue = std::clamp(static_cast<double>(record.morphHue), 0.0, 1.0);
        // The base layer is always opaque. The second fades out towards the middle and the third
        // fades in from there: hue 0 gives 1 and 0, 0.25 gives 0.71 and 0, 0.5 gives 0 and 0, 1
        // gives 0 and 1. Testing the half first keeps both square roots off negative numbers.
        const std::array<float, 3> opacities{1.0f, hue <= 0.5 ? static_cast<float>(std::sqrt(1.0 - 2.0 * hue)) : 0.0f,
                                             hue > 0.5 ? static_cast<float>(std::sqrt(2.0 * hue - 1.0)) : 0.0f};
        for (std::size_t layer = 0; layer < art.layers.size(); ++layer) {
            if (!(opacities[layer] > 0.0f))
                continue;
            g.setOpacity(opacities[layer]);
            g.drawImage(art.layers[layer], 0, 0, getWidth(), getHeight(), source.getX(), source.getY(),
                        source.getWidth(), source.getHeight());
        }
        // The last layer's opacity would otherwise carry over to the marker.
        g.setOpacity(1.0f);
        // Scales the marker with the picture: a pad 206 wide gives s = 2 and a marker of 76 x 82.
        // The offsets 19 and 20.5 are half its size, which puts its centre on the point of hue and
        // amount.
        const float s = bounds.getWidth() / static_cast<float>(PadArt::frameSize);
        const double amount = card.morphAmountPct() / 100.0;
        // The record counts variations from 1 and the array from 0. A stored 0 shows the first
        // marker, and a value above 8 the last.
        const int marker = std::clamp<int>(record.morphVariation, 1, PadArt::markerCount) - 1;
        g.drawImage(art.markers[static_cast<std::size_t>(marker)],
                    juce::Rectangle<float>(bounds.getWidth() * static_cast<float>(hue) - 19.0f * s,
                                           bounds.getHeight() * static_cast<float>(amount) - 20.5f * s, 38.0f * s,
                                           41.0f * s));
    }
    g.setColour(themeColour(ThemeColour::divider));
    g.drawRoundedRectangle(bounds.reduced(0.5f), radius, 1.0f);
}

Variations::Variations(MorphCard& owner) : card(owner)
{
    setName("Morph variations");
    setTitle("Morph variations");
}

std::unique_ptr<juce::AccessibilityHandler> Variations::createAccessibilityHandler()
{
    return accessibilityFor(*this, juce::AccessibilityRole::radioButton);
}

juce::Rectangle<float> Variations::cellBounds(int cell) const
{
    const float w = static_cast<float>(getWidth()), h = static_cast<float>(getHeight());
    const float column = static_cast<float>(cell % 2), row = static_cast<float>(cell / 2);
    // Each cell is inset by one pixel on every side. At 100 x 80, cell 3 is column 1, row 1, and
    // gets x 51, y 21, 48 wide and 18 high.
    return {column * w / 2.0f + 1.0f, row * h / 4.0f + 1.0f, std::max(w / 2.0f - 2.0f, 0.0f),
            std::max(h / 4.0f - 2.0f, 0.0f)};
}

void Variations::hover(int cell)
{
    // Repaints only when the cell changes, since mouse moves arrive far more often than that; -1
    // stands for no cell.
    if (std::exchange(hovered, cell) != cell)
        repaint();
}

void Variations::mouseMove(const juce::MouseEvent& event)
{
    hover(logic::variationCellAt(event.position.x, event.position.y, getWidth(), getHeight()));
}

void Variations::mouseEnter(const juce::MouseEvent& event)
{
    mouseMove(event);
}

void Variations::mouseExit(const juce::MouseEvent&)
{
    hover(-1);
}

void Variations::mouseUp(const juce::MouseEvent& event)
{
    // The release decides, not the press: pressing one cell and letting go over another chooses
    // the second. A negative result means no cell and leaves the record alone.
    const int cell = logic::variationCellAt(event.position.x, event.position.y, getWidth(), getHeight());
    if (cell < 0)
        return;
    card.editing().editedRecord().morphVariation = static_cast<std::uint8_t>(cell + 1);
    card.editing().writeRecord();
    // Runs after the record is written, so that whatever the card refreshes can read the new
    // variation.
    card.variationChosen();
    repaint();
}

void Variations::paint(juce::Graphics& g)
{
    if (getWidth() <= 1 || getHeight() <= 1)
        return;
    const auto& record = card.editing().editedRecord();
    for (int cell = 0; cell < 8; ++cell) {
        const auto r = cellBounds(cell);
        const float radius = cornerRadiusFor(r);
        const bool selected = record.morphVariation == cell + 1;
        // Selection wins over hover, so the chosen cell looks the same under the pointer.
        const bool lit = !selected && hovered == cell;
        g.setColour(juce::Colour(selected ? onFill : offFill));
        g.fillRoundedRectangle(r, radius);
        g.setColour(selected ? whiteAt(0x59) : lit ? juce::Colour(hoverOutline) : whiteAt(0x1A));
        g.drawRoundedRectangle(r.reduced(0.5f), radius, 1.0f);
        g.setColour(juce::Colour(selected ? onText : lit ? hoverText : offText));
        g.setFont(makeFont(cellType));
        g.drawText(juce::String(cell + 1), r, juce::Justification::centred, false);
    }
}

} // namespace bt6::ui::synthed
