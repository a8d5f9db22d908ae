/*
 * Draws a fixed label, a name and a detail on one line, and offers the joined text as a hover name
 * when the line cuts it. setContent replaces the texts; no measured width is stored, so paint and
 * mouseMove both go through layout(), which measures the current texts and passes the widths to
 * layoutFor. Painting and hovering therefore agree on what is shown and what is cut.
 */
#include "ui/library/header/LoadedSampleLine.h"

#include "core/Utf8.h"
#include "ui/widgets/displays/B6HoverName.h"
#include "ui/widgets/services/Accessibility.h"
#include "ui/widgets/theme/Paint.h"

#include <algorithm>
#include <cmath>

namespace bt6::ui::library {
namespace {

constexpr TypeSpec textType = type::bodyStrong;
constexpr int labelGap = 8;
constexpr int leastRoom = 40;
const char* const label = "SAMPLE:";

/// The baseline that centres a capital letter in the line.
float capitalBaseline(const juce::Font& font, int height)
{
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText(font, "H", 0.0f, 0.0f);
    const auto box = glyphs.getBoundingBox(0, 1, true);
    // The H is laid out on baseline 0, so its centre has a negative y and subtracting it moves the
    // baseline down. With an H from -10 to 0 and a height of 20, the baseline is 10 + 5 = 15 and
    // the letter fills 5 to 15.
    return height / 2.0f - box.getCentreY();
}

// Text wider than its box ends in an ellipsis. A box without width draws nothing, which happens to
// the name when the detail takes all the room.
void drawOnBaseline(juce::Graphics& g, const juce::String& text, const juce::Font& font, int x, int width, int height)
{
    if (width <= 0)
        return;
    g.setFont(font);
    juce::GlyphArrangement glyphs;
    glyphs.addCurtailedLineOfText(font, text, static_cast<float>(x), capitalBaseline(font, height),
                                  static_cast<float>(width), true);
    glyphs.draw(g);
}

} // namespace

LoadedSampleLine::LoadedSampleLine()
{
    setName("Library loaded sample");
    setTitle("Loaded sample");
}

bool LoadedSampleLine::setContent(const Content& content)
{
    if (content.name == current.name && content.detail == current.detail && content.number == current.number)
        return false;
    current = content;
    // A hover name still on screen would go on showing the previous text.
    widgets::hideHoverNameFor(*this);
    setDescription(core::utf8(current.name) + core::utf8(current.detail));
    repaint();
    return true;
}

int LoadedSampleLine::labelWidth()
{
    return textWidthCeil(label, type::caps);
}

int LoadedSampleLine::nameWidth() const
{
    return textWidthCeil(core::utf8(current.name), textType);
}

int LoadedSampleLine::detailWidth() const
{
    return textWidthCeil(core::utf8(current.detail), textType);
}

LoadedSampleLine::Layout LoadedSampleLine::layoutFor(int width, int labelWidth, int nameWidth, int detailWidth,
                                                     bool hasText)
{
    const int room = width - labelWidth - labelGap;
    // Too little room gives the default layout, with showsText false; paint then leaves out the
    // label as well.
    if (room < leastRoom || !hasText)
        return {};
    Layout layout;
    layout.showsText = true;
    // The detail is served first and the name gets the rest. With a width of 200, a label of 50, a
    // name of 120 and a detail of 40, the room is 142: the detail keeps 40, the name gets 102 and
    // the line counts as cut.
    layout.detailWidth = std::min(room, detailWidth);
    layout.nameWidth = std::max(std::min(room - layout.detailWidth, nameWidth), 0);
    layout.cut = layout.detailWidth < detailWidth || layout.nameWidth < nameWidth;
    return layout;
}

LoadedSampleLine::Layout LoadedSampleLine::layout() const
{
    return layoutFor(getWidth(), labelWidth(), nameWidth(), detailWidth(),
                     !current.name.empty() || !current.detail.empty());
}

void LoadedSampleLine::paint(juce::Graphics& g)
{
    const auto shown = layout();
    if (current.name.empty() || !shown.showsText)
        return;
    const int left = labelWidth() + labelGap;
    g.setColour(themeColour(ThemeColour::textMuted));
    // The label's box is one pixel wider than its measured width. That pixel comes out of the gap,
    // so it does not reach the name.
    drawOnBaseline(g, label, makeFont(type::caps), 0, labelWidth() + 1, getHeight());

    const auto font = makeFont(textType);
    g.setColour(themeColour(ThemeColour::textStrong));
    drawOnBaseline(g, core::utf8(current.name), font, left, shown.nameWidth, getHeight());
    drawOnBaseline(g, core::utf8(current.detail), font, left + shown.nameWidth, shown.detailWidth, getHeight());
}

juce::Rectangle<int> LoadedSampleLine::textArea() const
{
    const int left = labelWidth() + labelGap;
    const int height = static_cast<int>(std::ceil(makeFont(textType).getHeight()));
    return {left, (getHeight() - height) / 2, std::max(getWidth() - left, 0), height};
}

void LoadedSampleLine::mouseMove(const juce::MouseEvent& event)
{
    const auto shown = layout();
    const int left = labelWidth() + labelGap;
    const int x = event.getPosition().x;
    // The pointer has to be over the two text boxes; the label, the gap and the space to the right
    // of the text do not count.
    if (shown.showsText && shown.cut && x >= left && x < left + shown.nameWidth + shown.detailWidth) {
        widgets::showHoverNameFor(*this, textArea(), core::utf8(current.name) + core::utf8(current.detail),
                                  makeFont(textType), themeColour(ThemeColour::textStrong));
        return;
    }
    widgets::hideHoverNameFor(*this);
}

void LoadedSampleLine::mouseExit(const juce::MouseEvent&)
{
    widgets::hideHoverNameFor(*this);
}

std::unique_ptr<juce::AccessibilityHandler> LoadedSampleLine::createAccessibilityHandler()
{
    return accessibilityFor(*this, juce::AccessibilityRole::staticText);
}

} // namespace bt6::ui::library
