/*
 * Lays out and paints a message strip with a title, a note or detail lines, buttons and an
 * optional progress bar. Data enters through `setContent`, which stores it, updates the buttons,
 * lays them out again and tells the caller whether the strip's own place on the page may have to
 * change. `stacked` picks between a one-row arrangement, with the buttons to the right of the
 * text, and a column with the buttons below it. Layout and painting each work out their positions
 * from the same content, so a changed measure has to be changed on both sides; the column shares
 * its numbers through `stackedMetrics`.
 */
#include "ui/library/banner/IncludedLibraryBanner.h"

#include "core/Utf8.h"
#include "ui/widgets/services/Accessibility.h"
#include "ui/widgets/theme/Glyphs.h"

namespace bt6::ui::library {
namespace {

constexpr int inset = 14, buttonHeight = 30, buttonGap = 8, textTop = 10, titleHeight = 20;
// `glyphRight` is measured to the glyph's left edge: 38 - 24 leaves 14, the same margin as
// `inset`. `glyphRoom` is the glyph plus 8 pixels of air. `trackBottomRoom` is measured to the
// track's top, so 3 pixels stay free below it.
constexpr int trackHeight = 2, trackBottomRoom = 5, glyphSize = 24, glyphRight = 38, glyphRoom = 32;
constexpr float noteFontHeight = 13.5f;
constexpr TypeSpec titleType = type::bodyStrong;
constexpr TypeSpec noteType{noteFontHeight, 400, 0.0f};

/// Places a button at the right end of `room` pixels that start at the inset, and takes its width from the room.
void placeAtRight(juce::Button& button, int bestWidth, int& room, int top)
{
    // The button keeps its best width even when the room is smaller, and is then centred on what
    // is left. With room 200 and width 80 it starts at 14 + 200 - 80 = 134 and leaves 120. With
    // room 50 it starts at 14 - 15 = -1, sticks out 15 pixels on both sides, and leaves 0.
    const int used = std::min(room, bestWidth);
    button.setBounds(inset + room - used + (used - bestWidth) / 2, top, bestWidth, buttonHeight);
    room -= used;
}

} // namespace

IncludedLibraryBanner::CloseGlyph::CloseGlyph() : juce::Button("Hide")
{
    setTitle("Hide");
    setTooltip("Hide");
    setMouseCursor(juce::MouseCursor::PointingHandCursor);
}

void IncludedLibraryBanner::CloseGlyph::paintButton(juce::Graphics& g, bool highlighted, bool)
{
    const float size = makeFont({14.0f, 400, 0.0f}).getHeight();
    // Keyboard focus brightens the cross just as hovering does, so that a focused glyph can be
    // seen without the mouse.
    g.setColour(themeColour(highlighted || hasKeyboardFocus(false) ? ThemeColour::textStrong : ThemeColour::textMuted));
    g.fillPath(glyphPath(GlyphKind::cross, getLocalBounds().toFloat(), size));
}

// Returns the text unchanged when it fits, else the longest prefix found that fits together with
// the ellipsis. If not even one character fits, the ellipsis comes back alone, even where it is
// wider than `width`.
juce::String fitWithEllipsis(const juce::String& text, const juce::Font& font, float width)
{
    if (textWidth(text, font) <= width)
        return text;
    const auto ellipsis = core::utf8("\xe2\x80\xa6");
    // Binary search: a prefix of `fits` characters fits or is empty, one of `tooLong` is taken not
    // to. For 10 characters of which 6 fit, it tries 5, 7 and 6, then stops with 6 and 7 side by
    // side.
    int fits = 0, tooLong = text.length();
    while (tooLong - fits > 1) {
        const int middle = (fits + tooLong) / 2;
        if (textWidth(text.substring(0, middle) + ellipsis, font) <= width)
            fits = middle;
        else
            tooLong = middle;
    }
    return text.substring(0, fits) + ellipsis;
}

IncludedLibraryBanner::IncludedLibraryBanner()
{
    setTitle("Included QUB library");
    pauseButton.fillColour = ThemeColour::well;
    // The callbacks are looked up at each click, so they may be set or replaced after
    // construction, and an empty one does nothing.
    primaryButton.onClick = [this] { juce::NullCheckedInvocation::invoke(onPrimary); };
    pauseButton.onClick = [this] { juce::NullCheckedInvocation::invoke(onPause); };
    closeGlyph.onClick = [this] { juce::NullCheckedInvocation::invoke(onHide); };
    addChildComponent(closeGlyph);
    addAndMakeVisible(primaryButton);
    addAndMakeVisible(pauseButton);
    setVisible(false);
}

// Returns true when visibility or `preferredHeight` changed, which is when the parent has to lay
// itself out again. Equal content returns early without a repaint.
bool IncludedLibraryBanner::setContent(Content next)
{
    if (next == content)
        return false;
    const bool wasVisible = content.visible;
    // Has to be measured before the move below, since `preferredHeight` reads `content`.
    const int oldHeight = preferredHeight();
    content = std::move(next);

    setVisible(content.visible);
    primaryButton.setCaption(content.primaryText);
    primaryButton.setEnabled(content.primaryEnabled);
    primaryButton.setVisible(content.primaryText.isNotEmpty());
    pauseButton.setVisible(content.showPause);
    closeGlyph.setVisible(content.closable);
    // Called directly because JUCE calls it only on a change of size, while new content can move
    // the buttons within the same bounds.
    resized();
    repaint();
    return wasVisible != content.visible || oldHeight != preferredHeight();
}

// The note counts as one more line below the others. Two lines and a note give 3; the result is
// never below 1.
int IncludedLibraryBanner::shownLineCount() const
{
    return std::max(1, static_cast<int>(content.lines.size()) + (content.note.isNotEmpty() ? 1 : 0));
}

int IncludedLibraryBanner::preferredHeight() const
{
    if (content.lines.empty())
        return normalHeight;
    return std::max(normalHeight, shownLineCount() * lineHeight + 40);
}

// Only a banner with lines may wrap its title. At width 300 with a close glyph the title has 300 -
// 28 - 32 = 240 pixels before it wraps.
bool IncludedLibraryBanner::titleTakesTwoLines(int width) const
{
    const int room = width - 2 * inset - (content.closable ? glyphRoom : 0);
    return !content.lines.empty() && room > 0 &&
           textWidth(content.title, makeFont(titleType)) > static_cast<float>(room);
}

// Works downwards, with `bottom` as the end of what is placed so far. A one-line note with buttons
// ends at `lineHeight` + 68, the buttons starting 30 above that; a progress track then starts at +
// 76, and the total is `lineHeight` + 88.
IncludedLibraryBanner::StackedMetrics IncludedLibraryBanner::stackedMetrics(int width) const
{
    StackedMetrics m;
    const bool buttons = content.primaryText.isNotEmpty() || content.showPause;
    int bottom = 0;
    if (content.lines.empty()) {
        const bool wraps = width - 2 * inset > 0 &&
                           textWidth(content.note, makeFont(noteType)) > static_cast<float>(width - 2 * inset);
        m.textHeight = wraps ? 2 * lineHeight : lineHeight;
        m.textTop = 30;
        bottom = m.textHeight + 30;
        if (buttons) {
            m.buttonsTop = m.textHeight + 38;
            bottom = m.textHeight + 68;
        }
    } else {
        m.titleHeight = titleTakesTwoLines(width) ? 2 * titleHeight : titleHeight;
        m.textTop = m.titleHeight + 10;
        m.textHeight = shownLineCount() * lineHeight;
        bottom = m.textTop + m.textHeight;
        if (buttons) {
            m.buttonsTop = bottom + 8;
            // 8 pixels of gap plus the button height of 30.
            bottom += 38;
        }
    }
    if (content.progress >= 0.0f) {
        m.progressTop = bottom + 8;
        bottom += 10;
    }
    m.totalHeight = bottom + 10;
    return m;
}

void IncludedLibraryBanner::resized()
{
    if (stacked)
        layOutStacked();
    else
        layOutNormal();
}

void IncludedLibraryBanner::layOutNormal()
{
    int room = std::max(0, getWidth() - 2 * inset);
    // The glyph's room goes first, then the primary button's, so the pause button ends up to the
    // left of both.
    if (content.closable)
        room -= std::min(room, glyphRoom);
    const int top = (std::max(0, getHeight()) - buttonHeight) / 2;
    if (content.primaryText.isNotEmpty()) {
        placeAtRight(primaryButton, primaryButton.bestWidth(), room, top);
        room -= std::min(room, buttonGap);
    }
    placeAtRight(pauseButton, pauseButton.bestWidth(), room, top);
    closeGlyph.setBounds(
        content.closable ? juce::Rectangle(getWidth() - glyphRight, (getHeight() - glyphSize) / 2, glyphSize, glyphSize)
                         : juce::Rectangle<int>());
}

void IncludedLibraryBanner::layOutStacked()
{
    const auto m = stackedMetrics(getWidth());
    // `buttonsTop` is assigned only when there are buttons, yet the pause button gets bounds even
    // while hidden.
    const int top = std::max(0, m.buttonsTop);
    int room = getWidth() - 2 * inset;
    if (content.primaryText.isNotEmpty()) {
        // Unlike in the one-row layout, a button here shrinks to the room left. The close glyph
        // takes none of it, as it sits up beside the title.
        const int used = std::min(room, primaryButton.bestWidth());
        primaryButton.setBounds(inset + room - used, top, used, buttonHeight);
        room -= used;
        room -= std::min(room, buttonGap);
    }
    const int used = std::min(room, pauseButton.bestWidth());
    pauseButton.setBounds(inset + room - used, top, used, buttonHeight);
    closeGlyph.setBounds(content.closable ? juce::Rectangle(getWidth() - glyphRight, 8, glyphSize, glyphSize)
                                          : juce::Rectangle<int>());
}

void IncludedLibraryBanner::paint(juce::Graphics& g)
{
    fillAndStrokeThemed(g, getLocalBounds().toFloat(), Theme::cornerRadius, ThemeColour::raised, ThemeColour::outline);
    if (stacked)
        paintStacked(g);
    else
        paintNormal(g);
}

void IncludedLibraryBanner::paintNormal(juce::Graphics& g)
{
    // Reserves the width that `layOutNormal` gives to the buttons, plus a gap that keeps the text
    // off the leftmost one.
    int buttons = 0;
    if (content.primaryText.isNotEmpty())
        buttons += primaryButton.bestWidth() + buttonGap;
    if (content.showPause)
        buttons += pauseButton.bestWidth() + buttonGap;
    if (content.closable)
        buttons += glyphRoom;
    int width = std::max(0, getWidth() - 2 * inset);
    width -= std::min(width, buttons);
    const int height = std::max(0, getHeight() - 20);
    const int shownTitleHeight = std::min(titleHeight, height);

    g.setColour(themeColour(ThemeColour::textStrong));
    g.setFont(makeFont(titleType));
    g.drawText(content.title, inset, textTop, width, shownTitleHeight, juce::Justification::centredLeft, true);
    g.setColour(themeColour(ThemeColour::text));
    g.setFont(makeFont(noteType));
    if (content.lines.empty())
        g.drawText(content.note, inset, shownTitleHeight + textTop, width, height - shownTitleHeight,
                   juce::Justification::centredLeft, true);
    else
        paintLines(g, {inset, shownTitleHeight + textTop, width, shownLineCount() * lineHeight});

    // Negative progress means no track at all, while 0 draws an empty one.
    if (content.progress >= 0.0f)
        paintProgress(g,
                      juce::Rectangle<float>(static_cast<float>(inset),
                                             static_cast<float>(getHeight() - std::min(getHeight(), trackBottomRoom)),
                                             static_cast<float>(std::max(0, std::max(0, getWidth() - inset) - inset)),
                                             static_cast<float>(trackHeight)));
}

void IncludedLibraryBanner::paintStacked(juce::Graphics& g)
{
    const auto m = stackedMetrics(getWidth());
    const int width = getWidth() - 2 * inset;
    const int titleWidth = width - (content.closable ? glyphRoom : 0);
    g.setColour(themeColour(ThemeColour::textStrong));
    g.setFont(makeFont(titleType));
    if (m.titleHeight > titleHeight)
        g.drawFittedText(content.title, inset, m.titleTop, titleWidth, m.titleHeight, juce::Justification::topLeft, 2,
                         1.0f);
    else
        g.drawText(content.title, inset, m.titleTop, titleWidth, m.titleHeight, juce::Justification::centredLeft, true);
    g.setColour(themeColour(ThemeColour::text));
    g.setFont(makeFont(noteType));
    if (content.lines.empty())
        g.drawFittedText(content.note, inset, m.textTop, width, m.textHeight, juce::Justification::centredLeft, 2,
                         1.0f);
    else
        paintLines(g, {inset, m.textTop, width, m.textHeight});
    if (m.progressTop >= 0)
        paintProgress(g, juce::Rectangle<float>(static_cast<float>(inset), static_cast<float>(m.progressTop),
                                                static_cast<float>(width), static_cast<float>(trackHeight)));
}

void IncludedLibraryBanner::paintLines(juce::Graphics& g, juce::Rectangle<int> area) const
{
    const auto font = makeFont(noteType);
    // A copy, so that the note can join as a last row without a detail and leave `content`
    // untouched.
    auto rows = content.lines;
    if (content.note.isNotEmpty())
        rows.emplace_back(content.note, juce::String());
    for (const auto& [text, detail] : rows) {
        auto row = area.removeFromTop(lineHeight);
        // The detail's width is set aside first, so the text is what gets shortened: in a row of
        // 200 with a detail of 60, the text has 140. The detail then follows directly after the
        // shown text.
        const float detailWidth = detail.isEmpty() ? 0.0f : textWidth(detail, font);
        const auto shown = fitWithEllipsis(text, font, static_cast<float>(row.getWidth()) - detailWidth);
        // Rounded up, as cutting off the fraction could clip the last character.
        const int shownWidth = std::min(row.getWidth(), static_cast<int>(std::ceil(textWidth(shown, font))));
        g.drawText(shown, row.removeFromLeft(shownWidth), juce::Justification::centredLeft, false);
        if (detail.isNotEmpty())
            g.drawText(detail, row, juce::Justification::centredLeft, true);
    }
}

void IncludedLibraryBanner::paintProgress(juce::Graphics& g, juce::Rectangle<float> track) const
{
    g.setColour(themeColour(ThemeColour::accentWash));
    g.fillRect(track);
    g.setColour(themeColour(ThemeColour::accent));
    // Clamped so that progress above 1 cannot paint past the track.
    g.fillRect(track.withWidth(track.getWidth() * std::clamp(content.progress, 0.0f, 1.0f)));
}

} // namespace bt6::ui::library
