/*
 * Draws one sample chip and sorts mouse gestures on it into click, preview, mute, drag and menu
 * callbacks. setSample copies what painting needs, so the chip holds no reference to the model.
 * Hit testing and painting take their cells from the same layout function, which keeps the marks
 * and their click areas aligned. A callback may destroy the chip, so handlers that go on
 * afterwards check that it still exists.
 */
#include "ui/qubedit/bands/QubChip.h"

#include "core/Utf8.h"
#include "ui/qubedit/bands/BandPalette.h"
#include "ui/qubedit/bands/ColumnLayout.h"
#include "ui/qubedit/logic/QubEditModel.h"
#include "ui/widgets/services/Accessibility.h"
#include "ui/widgets/theme/Glyphs.h"
#include "ui/widgets/theme/Theme.h"
#include "ui/widgets/theme/TypeSpec.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace bt6::ui::qubedit {

namespace {

constexpr float dragStartPx = 8.0f;
constexpr float silencedOpacity = 0.55f;
constexpr TypeSpec markType = type::label;
const juce::Colour darkMark{0xFF141B2E};
const juce::Colour suggestionShade{0xFF2A0A0A};
const juce::Colour suggestionRing{0xFFFF7070};
/// On and off lengths of the outline of a selected sample's partner.
constexpr std::array partnerDashes{4.0f, 3.0f};

/// Chips share their fonts: looking a typeface up for each of a few hundred chips costs a frame's budget.
const juce::Font& nameFont(float height)
{
    // The cache holds one height, and the negative start value forces the first call to build the
    // font. A call with another height replaces the font behind every reference handed out before,
    // so use the result at once.
    static float cachedHeight = -1.0f;
    static juce::Font font{juce::FontOptions{}};
    if (height != cachedHeight) {
        cachedHeight = height;
        font = makeFont({height, 400, 0.0f});
    }
    return font;
}

const juce::Font& markFont()
{
    static const juce::Font font = makeFont(markType);
    return font;
}

juce::uint8 alphaOf(float amount)
{
    // Rounds to the nearest step, so 0.5 becomes 128, and clamps so that the narrowing cast cannot
    // wrap.
    return static_cast<juce::uint8>(std::clamp(std::lround(amount * 255.0f), 0L, 255L));
}

} // namespace

QubChip::QubChip()
{
    setNameAndTitle(*this, "Sample chip");
}

QubChip::~QubChip() = default;

void QubChip::setSample(const logic::Sample& sample, const std::string& label, bool isSelected, bool isSuggested,
                        int bandIndex, bool anySolo)
{
    uid = sample.uid;
    sourceIndex = sample.sourceIndex;
    name = label;
    muted = sample.muted;
    soloed = sample.soloed;
    // A chip is silent when muted, or when some sample is soloed and this one is not. Mute wins
    // over solo: a sample with both flags is still silenced.
    silenced = muted || (anySolo && !soloed);
    selected = isSelected;
    suggested = isSuggested;
    band = bandIndex;
    flash = 0.0f;
    setTitle(core::utf8(label));
    setTooltip(isSuggested
                   ? core::utf8("Recorded attack strength suggests another dynamic group — AUTO-SORT will move it")
                   : juce::String());
    repaint();
}

void QubChip::setPartnerOfSelection(bool partner)
{
    if (partner == partnerOfSelection)
        return;
    partnerOfSelection = partner;
    repaint();
}

// Compares after clamping, so 1.2 on a chip already at 1 reports no change and costs no repaint.
bool QubChip::setFlashAmount(float amount) noexcept
{
    const float clamped = std::clamp(amount, 0.0f, 1.0f);
    if (clamped == flash)
        return false;
    flash = clamped;
    return true;
}

void QubChip::mouseDown(const juce::MouseEvent& event)
{
    pressX = event.position.x;
    dragging = false;
    if (!event.mods.isRightButtonDown())
        return;
    const juce::Component::SafePointer<QubChip> alive(this);
    // A right press on an unselected chip first reports a plain click without modifiers, so the
    // owner can select it before the menu opens. A chip already selected skips this, which leaves
    // a multiple selection alone.
    if (!selected && onClick)
        onClick(uid, juce::ModifierKeys());
    // The click callback may have rebuilt the column and deleted this chip, so its members are
    // read only if it survived.
    if (alive != nullptr && onMenu)
        onMenu(uid, event.getScreenPosition());
}

void QubChip::mouseDrag(const juce::MouseEvent& event)
{
    if (!dragging) {
        // Only sideways travel starts a drag, and exactly 8 pixels still counts as a click. Once
        // started, every move is reported, even back at the press point.
        if (std::abs(event.position.x - pressX) <= dragStartPx)
            return;
        dragging = true;
    }
    if (onDragMove)
        onDragMove(uid, event.getScreenPosition());
}

void QubChip::mouseUp(const juce::MouseEvent& event)
{
    if (event.mods.isRightButtonDown())
        return;
    // A finished drag returns before the cell tests, so releasing over the play or mute cell
    // triggers neither.
    if (dragging) {
        dragging = false;
        if (onDragEnd)
            onDragEnd(uid, true);
        return;
    }
    const auto height = static_cast<float>(getHeight());
    // The solo state shifts the name cell's end but not the play and mute cells.
    const auto cells = chipCells(static_cast<float>(getWidth()), height, soloed);
    const float x = event.position.x, y = event.position.y;
    if (inCell(cells.play, x, y, height)) {
        if (onPreview)
            onPreview(uid);
    } else if (inCell(cells.mute, x, y, height)) {
        // With no owner to take the change, the flag must stay as it is or the chip would show a
        // mute that nothing applied.
        if (!onMuteToggled)
            return;
        // The chip flips its own flag first and passes on the new state, not a request to toggle.
        muted = !muted;
        const juce::Component::SafePointer<QubChip> alive(this);
        onMuteToggled(uid, muted);
        if (alive != nullptr)
            repaint();
    } else if (onClick) {
        // Whatever is neither play nor mute selects, including the solo mark and the margins.
        onClick(uid, event.mods);
    }
}

void QubChip::mouseDoubleClick(const juce::MouseEvent& event)
{
    if (!event.mods.isRightButtonDown() && onDoubleClick)
        onDoubleClick(uid);
}

std::unique_ptr<juce::AccessibilityHandler> QubChip::createAccessibilityHandler()
{
    return accessibilityFor(*this, juce::AccessibilityRole::button);
}

void QubChip::paint(juce::Graphics& g)
{
    const auto width = static_cast<float>(getWidth()), height = static_cast<float>(getHeight());
    const float radius = cornerRadiusFor({width, height});
    const auto textColour = chipTextColour(bandPalette(band), flash);
    if (silenced) {
        // The layer fades the finished face as one picture. Fading each fill separately would let
        // the overlapping layers show through one another.
        g.beginTransparencyLayer(silencedOpacity);
        paintFace(g, width, height, radius, textColour);
        g.endTransparencyLayer();
        // The cross turns dark at the same flash level as the text, because white lines would
        // vanish on a bright flash.
        g.setColour((flash >= 0.5f ? darkMark : juce::Colours::white).withAlpha(static_cast<juce::uint8>(128)));
        g.drawLine(1.0f, 2.0f, width - 1.0f, height - 2.0f, 1.0f);
        g.drawLine(1.0f, height - 2.0f, width - 1.0f, 2.0f, 1.0f);
    } else {
        paintFace(g, width, height, radius, textColour);
    }
    // Drawn outside the layer so that the rings keep full strength on a silenced chip.
    paintMarks(g, width, height, radius);
}

// Paints from back to front: band fill, sheen, bottom shade, border, flash, then text and marks.
// The flash must come before the text, since at full level it covers the fill in opaque white.
void QubChip::paintFace(juce::Graphics& g, float width, float height, float radius, juce::Colour textColour) const
{
    const juce::Rectangle<float> whole{width, height};
    g.setColour(bandPalette(band));
    g.fillRoundedRectangle(whole, radius);
    g.setGradientFill(juce::ColourGradient(juce::Colours::white.withAlpha(static_cast<juce::uint8>(41)), 0.0f, 0.0f,
                                           juce::Colours::white.withAlpha(static_cast<juce::uint8>(0)), 0.0f, height,
                                           false));
    g.fillRoundedRectangle(whole, radius);
    g.setColour(juce::Colours::black.withAlpha(static_cast<juce::uint8>(71)));
    // Shortened by the radius at both ends so that the straight line stays inside the rounded
    // corners.
    g.fillRect(juce::Rectangle<float>(radius, height - 1.0f, std::max(width - 2.0f * radius, 0.0f), 1.0f));
    g.setColour(juce::Colours::black.withAlpha(static_cast<juce::uint8>(56)));
    g.drawRoundedRectangle(0.5f, 0.5f, width - 1.0f, height - 1.0f, radius, 1.0f);
    if (flash > 0.0f) {
        g.setColour(juce::Colours::white.withAlpha(alphaOf(flash)));
        g.fillRoundedRectangle(whole, radius);
        g.setColour(juce::Colours::white.withAlpha(alphaOf(0.9f * flash)));
        g.drawRoundedRectangle(1.0f, 1.0f, width - 2.0f, height - 2.0f, radius, 2.0f);
    }

    const auto cells = chipCells(width, height, soloed);
    g.setColour(textColour);
    // A chip 22 high gets the full 14; the lower limit keeps the font height above zero on a very
    // flat chip.
    g.setFont(nameFont(std::max(std::min(height - 8.0f, 14.0f), 0.1f)));
    if (cells.name.getWidth() > 0.0f)
        g.drawText(core::utf8(name), cells.name, juce::Justification::centredLeft, true);
    g.setFont(markFont());
    g.setColour(textColour.withAlpha(0.7f));
    if (cells.play.getWidth() > 0.0f)
        g.fillPath(glyphPath(GlyphKind::play, cells.play, markFont().getHeight()));
    if (cells.mute.getWidth() > 0.0f)
        g.drawText("M", cells.mute, juce::Justification::centred, false);
    if (soloed && cells.solo.getWidth() > 0.0f) {
        g.setColour(textColour.withAlpha(static_cast<juce::uint8>(230)));
        g.drawText("S", cells.solo, juce::Justification::centred, false);
    }
}

void QubChip::paintMarks(juce::Graphics& g, float width, float height, float radius) const
{
    // Selection replaces the other outlines, so a selected chip shows neither its suggestion nor
    // its partner mark.
    if (selected) {
        g.setColour(juce::Colours::white);
        g.drawRoundedRectangle(0.75f, 0.75f, width - 1.5f, height - 1.5f, radius, 1.5f);
        return;
    }
    if (suggested) {
        g.setColour(suggestionShade.withAlpha(static_cast<juce::uint8>(153)));
        // The ring below covers the outer 2 pixels, and this dark line runs just inside it, from 2
        // to 3.
        g.drawRoundedRectangle(2.5f, 2.5f, width - 5.0f, height - 5.0f, std::max(radius - 1.0f, 0.0f), 1.0f);
        g.setColour(suggestionRing);
        g.drawRoundedRectangle(1.0f, 1.0f, width - 2.0f, height - 2.0f, radius, 2.0f);
    }
    if (partnerOfSelection) {
        juce::Path outline;
        outline.addRoundedRectangle(0.75f, 0.75f, width - 1.5f, height - 1.5f, radius);
        juce::Path dashed;
        // The dashes come back as a filled shape, so they are painted with fillPath instead of
        // being stroked again.
        juce::PathStrokeType(1.5f).createDashedStroke(dashed, outline, partnerDashes.data(),
                                                      static_cast<int>(partnerDashes.size()));
        g.setColour(themeColour(ThemeColour::textStrong));
        g.fillPath(dashed);
    }
}

} // namespace bt6::ui::qubedit
