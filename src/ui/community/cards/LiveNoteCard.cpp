/*
 * Draws one share note as a clickable card and reports clicks through two callbacks. The owner
 * supplies the note and reacts to the callbacks; a click does not change the note here. Painting
 * and hit testing take the cross from the same box, so what is drawn and what reacts stay aligned.
 */
#include "ui/community/cards/LiveNoteCard.h"

#include "core/Utf8.h"
#include "ui/community/DrawingKit.h"
#include "ui/widgets/services/Accessibility.h"
#include "ui/widgets/theme/Glyphs.h"
#include "ui/widgets/theme/Paint.h"

#include <cmath>

namespace bt6::ui::community {
namespace {

constexpr const char* emptyTitle = "Community note";
constexpr TypeSpec titleType = type::bodyStrong;
constexpr TypeSpec subtitleType = type::bodySmall;
constexpr TypeSpec viewType = type::caps;
constexpr TypeSpec crossType = type::body;
constexpr int tileSide = 34, closeSide = 24, textLeft = 58;

} // namespace

LiveNoteCard::LiveNoteCard()
{
    setName("Community live note");
    setTitle(emptyTitle);
    // Setting a note does not show the card; its owner controls the visibility.
    setVisible(false);
    setMouseCursor(juce::MouseCursor::PointingHandCursor);
}

LiveNoteCard::~LiveNoteCard() = default;

bool LiveNoteCard::setNote(std::optional<LiveNote> next)
{
    // The comparison covers every field, so a change of `seen` or of a count alone also reports a
    // change.
    if (next == note)
        return false;
    note = std::move(next);
    setTitle(note ? core::utf8(title(*note)) : juce::String(emptyTitle));
    repaint();
    return true;
}

juce::Rectangle<int> LiveNoteCard::viewArea() const
{
    // The 42 is the cross's 36 plus a gap of 6. In a card 300 wide with a 30 wide word, the box
    // runs from 212 to 258 and the cross starts at 264.
    const int w = textWidthCeil("VIEW", viewType) + 16;
    return {getWidth() - w - 42, 0, w, getHeight()};
}

juce::Rectangle<int> LiveNoteCard::closeBox() const
{
    return {getWidth() - 36, (getHeight() - closeSide) / 2, closeSide, closeSide};
}

void LiveNoteCard::paint(juce::Graphics& g)
{
    if (!note)
        return;
    const int h = getHeight();
    fillAndStrokeThemed(g, getLocalBounds().toFloat(), Theme::cardRadius, ThemeColour::raised,
                        ThemeColour::outlineHover);

    const int a = (h - tileSide) / 2;
    const auto af = static_cast<float>(a);
    // 17 is half the tile's side, so the tile can become a circle at most.
    fillAndStrokeThemed(g, juce::Rectangle<int>(12, a, tileSide, tileSide).toFloat(),
                        std::min(17.0f, Theme::cornerRadius), ThemeColour::plot, ThemeColour::divider);
    const auto colour = drumKindColour(note->drum);
    // Without peaks, as for a group, a flat line through the tile's centre replaces the wave.
    if (note->peaks.empty()) {
        g.setColour(colour);
        g.fillRect(juce::Rectangle<float>(18.0f, af + 16.5f, 22.0f, 1.0f));
    } else {
        drawPreviewWave(g, {14.0f, af + 2.0f, 30.0f, 30.0f}, note->peaks, colour, 0.35f);
    }

    const auto titleFont = makeFont(titleType), subtitleFont = makeFont(subtitleType);
    const int ft = static_cast<int>(std::ceil(titleFont.getHeight()));
    const int fs = static_cast<int>(std::ceil(subtitleFont.getHeight()));
    // Centres both lines with their 2 pixel gap: heights of 18 and 15 in a card 58 high start at
    // 11.
    const int y = (h - fs - ft - 2) / 2;
    // The 70 is the text's left edge, 58, plus 12 of space before VIEW; a very narrow card gives
    // 0.
    const int textWidth = std::max(0, viewArea().getX() - 70);
    g.setFont(titleFont);
    g.setColour(themeColour(ThemeColour::textStrong));
    g.drawText(core::utf8(title(*note)), textLeft, y, textWidth, ft, juce::Justification::centredLeft, true);
    g.setFont(subtitleFont);
    g.setColour(themeColour(ThemeColour::textMuted));
    g.drawText(core::utf8(subtitle(*note)), textLeft, y + ft + 2, textWidth, fs, juce::Justification::centredLeft,
               true);

    paintText(g, "VIEW", viewType, ThemeColour::accent, viewArea(), juce::Justification::centred);

    g.setColour(themeColour(closeHover ? ThemeColour::textStrong : ThemeColour::textMuted));
    g.fillPath(glyphPath(GlyphKind::cross, closeBox().toFloat(), makeFont(crossType).getHeight()));
}

void LiveNoteCard::mouseMove(const juce::MouseEvent& event)
{
    const bool over = closeBox().contains(event.getPosition());
    // Repaints only when the pointer crosses the edge of the cross, not on each move.
    if (over != closeHover) {
        closeHover = over;
        repaint();
    }
}

void LiveNoteCard::mouseExit(const juce::MouseEvent&)
{
    if (closeHover) {
        closeHover = false;
        repaint();
    }
}

void LiveNoteCard::mouseUp(const juce::MouseEvent& event)
{
    const auto at = event.getPosition();
    // The place of release decides: letting go outside the card cancels the click, and letting go
    // on the cross dismisses.
    if (!note || !getLocalBounds().contains(at))
        return;
    if (closeBox().contains(at)) {
        if (onDismiss)
            onDismiss();
    } else if (onView) {
        onView();
    }
}

std::unique_ptr<juce::AccessibilityHandler> LiveNoteCard::createAccessibilityHandler()
{
    return accessibilityFor(*this, juce::AccessibilityRole::group);
}

} // namespace bt6::ui::community
