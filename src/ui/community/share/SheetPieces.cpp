/*
 * Draws and lays out the shared parts of the share dialogs and sets up their chips and text
 * fields. The paint functions work only from the rectangles and values passed in, so the caller
 * decides the geometry and paints from back to front, starting with the backdrop. The layout
 * functions cut space off the top of one `rest` rectangle that the caller passes along, so the
 * order of calls is the order down the sheet. Drum chips write straight into the caller's string
 * and report through a callback. For a tag field, `styleTagField` has to come after
 * `styleSheetField`, as both set the same colours and indents.
 */
#include "ui/community/share/SheetPieces.h"

#include "ui/community/DrawingKit.h"
#include "ui/community/logic/CommunityTexts.h"
#include "ui/widgets/buttons/B6Chip.h"
#include "ui/widgets/theme/Paint.h"
#include "ui/widgets/theme/Theme.h"

#include <algorithm>
#include <cmath>

namespace bt6::ui::community {
namespace {

// `drawShareSteps` both measures and paints its labels with this spec; using two different ones
// would break its right alignment.
constexpr TypeSpec stepLabelType = type::caps;
constexpr TypeSpec stepNumberType = type::buttonSmall;
constexpr TypeSpec titleType = type::heading;
constexpr TypeSpec subtitleType = type::bodySmall;

void drawTextIn(juce::Graphics& g, const juce::String& text, const TypeSpec& spec, ThemeColour colour,
                juce::Rectangle<int> area, juce::Justification justification)
{
    g.setColour(themeColour(colour));
    g.setFont(makeFont(spec));
    g.drawText(text, area, justification, true);
}

} // namespace

// A `rest` with negative height counts as empty. With 20 px left, a request for 28 returns 20 and
// leaves nothing, so later slices come out with zero height.
juce::Rectangle<int> sliceTop(juce::Rectangle<int>& rest, int height)
{
    return rest.removeFromTop(std::min(height, std::max(rest.getHeight(), 0)));
}

// With `left` 0, `width` 200 and chips 90, 80 and 60 wide, the first two go at x 0 and 96. The
// third would end at 242, so it starts a new row 34 px down, and 62 px (34 + 28) are taken off
// `rest`. Chips are placed even where `rest` is too short for them; only the amount taken is
// limited.
void flowChips(juce::Rectangle<int>& rest, int left, int width,
               const std::vector<std::unique_ptr<widgets::B6Chip>>& chips)
{
    constexpr int chipHeight = 28, rowStep = 34, gap = 6;
    const int top = rest.getY();
    int chipX = left, chipY = top;
    for (const auto& chip : chips) {
        const int chipWidth = chip->bestWidth();
        // The second test keeps a chip wider than the whole row on the row it starts, instead of
        // leaving an empty row above it.
        if (chipX + chipWidth > left + width && chipX != left) {
            chipX = left;
            chipY += rowStep;
        }
        chip->setBounds(chipX, chipY, chipWidth, chipHeight);
        chipX += chipWidth + gap;
    }
    // An empty list still takes one row of 28 px.
    sliceTop(rest, chipY - top + chipHeight);
}

void drawSheetBackdrop(juce::Graphics& g, juce::Rectangle<int> whole, juce::Rectangle<int> panel)
{
    g.setColour(themeColour(ThemeColour::scrim));
    g.fillRect(whole);
    fillAndStrokeThemed(g, panel.toFloat(), Theme::sheetRadius, ThemeColour::popup, ThemeColour::outline);
    g.setColour(themeColour(ThemeColour::divider));
    g.fillRect(panel.getX() + 1, panel.getY() + sheetHeaderHeight - 1, panel.getWidth() - 2, 1);
    // Inset by 1 px at the sides and bottom so that the band does not paint over the panel's
    // outline.
    const juce::Rectangle<float> footer(
        static_cast<float>(panel.getX() + 1), static_cast<float>(panel.getBottom() - sheetFooterHeight),
        static_cast<float>(std::max(panel.getWidth() - 2, 0)), static_cast<float>(sheetFooterHeight - 1));
    juce::Path band;
    // One less than the panel's radius, to follow the inner edge of the outline. Only the two
    // bottom corners are rounded, since the band's top edge runs straight across the panel.
    const float radius = Theme::sheetRadius - 1.0f;
    band.addRoundedRectangle(footer.getX(), footer.getY(), footer.getWidth(), footer.getHeight(), radius, radius, false,
                             false, true, true);
    g.setColour(themeColour(ThemeColour::sheetTop));
    g.fillPath(band);
    // Drawn after the band because both start on the same pixel row; the other way round the band
    // would hide the line.
    g.setColour(themeColour(ThemeColour::divider));
    g.fillRect(panel.getX() + 1, panel.getBottom() - sheetFooterHeight, panel.getWidth() - 2, 1);
}

void drawSidePanel(juce::Graphics& g, juce::Rectangle<int> body, int columnWidth)
{
    // The tint starts 1 px in and the divider takes the column's last pixel: for a width of 260
    // the tint covers offsets 1 to 258 and the divider sits at 259.
    const int a = columnWidth < 3 ? 0 : columnWidth - 2;
    const int h = std::max(body.getHeight(), 0);
    g.setColour(themeColour(ThemeColour::sheetTop));
    g.fillRect(body.getX() + 1, body.getY(), a, h);
    g.setColour(themeColour(ThemeColour::divider));
    g.fillRect(body.getX() + a + 1, body.getY(), 1, h);
}

void drawSheetHeader(juce::Graphics& g, juce::Rectangle<int> header, const juce::String& title,
                     const juce::String& subtitle)
{
    const int x = header.getX() + 24, width = std::max(header.getWidth() - 48, 0), h = std::max(header.getHeight(), 0);
    if (subtitle.isEmpty()) {
        paintText(g, title, titleType, ThemeColour::textStrong, {x, header.getY(), width, h},
                  juce::Justification::centredLeft, Overflow::Ellipsis);
        return;
    }
    // Title and subtitle meet around the middle of the header. At 76 px high the title's box spans
    // 8 to 38 and is bottom-aligned, while the subtitle's box starts at 40 and is top-aligned.
    paintText(g, title, titleType, ThemeColour::textStrong, {x, header.getY() + 8, width, std::max(h - h / 2 - 8, 0)},
              juce::Justification::bottomLeft, Overflow::Ellipsis);
    paintText(g, subtitle, subtitleType, ThemeColour::textMuted,
              {x, header.getY() + h / 2 + 2, width, std::max(h - h / 2 - 2, 0)}, juce::Justification::topLeft,
              Overflow::Ellipsis);
}

void drawSectionLabel(juce::Graphics& g, juce::Rectangle<int> area, const juce::String& text, int themeColourIndex)
{
    // The index is cast without a check, so it must be the value of a `ThemeColour`.
    paintText(g, text, type::section, static_cast<ThemeColour>(themeColourIndex), area,
              juce::Justification::centredLeft, Overflow::Ellipsis);
}

// Works in two passes: the first adds up the total width to find the left start, the second draws
// and moves `x` along. The advances in both passes must agree, or the last label no longer ends at
// the right edge of the area.
void drawShareSteps(juce::Graphics& g, juce::Rectangle<int> area, std::array<StepState, 3> steps)
{
    static const std::array<juce::String, 3> labels{"DETAILS", "SEND", "SHARED"};
    std::array<int, 3> widths{};
    int total = 0;
    for (std::size_t i = 0; i < 3; ++i) {
        widths[i] = textWidthCeil(labels[i], stepLabelType);
        // 32 is the 24 px circle plus an 8 px gap before the label. The first two steps add 50 for
        // the connector: 6 before the line, 36 of line and 8 after it.
        total += widths[i] + (i < 2 ? 82 : 32);
    }
    int x = area.getRight() - total;
    const int cy = area.getY() + area.getHeight() / 2;
    const int top = cy - 12;
    for (std::size_t i = 0; i < 3; ++i) {
        const juce::Rectangle<float> circle(static_cast<float>(x), static_cast<float>(top), 24.0f, 24.0f);
        // Moved in by half a pixel so that the 1 px stroke stays inside the 24 px circle.
        const juce::Rectangle<float> ring(x + 0.5f, top + 0.5f, 23.0f, 23.0f);
        const auto number = juce::String(static_cast<int>(i + 1));
        if (steps[i] == StepState::current) {
            g.setColour(themeColour(ThemeColour::accent));
            g.fillEllipse(circle);
            drawTextIn(g, number, stepNumberType, ThemeColour::textStrong, circle.toNearestInt(),
                       juce::Justification::centred);
        } else if (steps[i] == StepState::done) {
            g.setColour(themeColour(ThemeColour::positive, 0x2E));
            g.fillEllipse(circle);
            g.setColour(themeColour(ThemeColour::positive, 0x99));
            g.drawEllipse(ring, 1.0f);
            drawCheckMark(g, {x + 6.0f, top + 6.0f, 12.0f, 12.0f}, themeColour(ThemeColour::positive));
        } else {
            g.setColour(themeColour(ThemeColour::outline));
            g.drawEllipse(ring, 1.0f);
            drawTextIn(g, number, stepNumberType, ThemeColour::textMuted, circle.toNearestInt(),
                       juce::Justification::centred);
        }
        const auto labelColour = steps[i] == StepState::current ? ThemeColour::textStrong : ThemeColour::textMuted;
        // The 2 extra pixels are slack for the text only; `x` advances by the measured width.
        paintText(g, labels[i], stepLabelType, labelColour, {x + 32, cy - 10, widths[i] + 2, 20});
        x += 32 + widths[i];
        if (i < 2) {
            x += 6;
            g.setColour(themeColour(ThemeColour::outline));
            g.fillRect(x, cy, 36, 1);
            x += 44;
        }
    }
}

void drawCheckBox(juce::Graphics& g, juce::Rectangle<float> box, bool ticked)
{
    // The radius is capped at half the box height before scaling, so a box 8 px high gets at most
    // 2.8.
    const float r = 0.7f * std::min(box.getHeight() / 2.0f, Theme::smallRadius);
    if (ticked) {
        g.setColour(themeColour(ThemeColour::accent));
        g.fillRoundedRectangle(box, r);
        drawCheckMark(g,
                      {box.getX() + 3.0f, box.getY() + 3.0f, std::max(box.getWidth() - 6.0f, 0.0f),
                       std::max(box.getHeight() - 6.0f, 0.0f)},
                      themeColour(ThemeColour::textOnAccent));
        return;
    }
    g.setColour(themeColour(ThemeColour::well));
    g.fillRoundedRectangle(box, r);
    g.setColour(themeColour(ThemeColour::outlineHover));
    g.drawRoundedRectangle({box.getX() + 0.5f, box.getY() + 0.5f, std::max(box.getWidth() - 1.0f, 0.0f),
                            std::max(box.getHeight() - 1.0f, 0.0f)},
                           r, 1.0f);
}

// Paints the frame, then the waveform, then the pill and play button that lie over it, and last
// the two text lines below.
void drawShareCard(juce::Graphics& g, juce::Rectangle<int> card, int waveHeight, const std::vector<std::uint8_t>& peaks,
                   const std::string& drumKey, const std::string& name, const std::string& subtitle,
                   juce::Rectangle<int>* playButton, bool showPlayButton)
{
    fillAndStrokeThemed(g, card.toFloat(), Theme::cardRadius, ThemeColour::raised, ThemeColour::outline);
    const juce::Rectangle<float> wave(card.getX() + 1.0f, card.getY() + 1.0f,
                                      static_cast<float>(std::max(card.getWidth() - 2, 0)),
                                      static_cast<float>(std::max(waveHeight - 2, 0)));
    {
        // Limits the rounded clip to this block; without the restore, the name and subtitle below
        // the waveform would be clipped away.
        juce::Graphics::ScopedSaveState state(g);
        juce::Path clip;
        const float radius = Theme::cardRadius - 1.0f;
        clip.addRoundedRectangle(wave.getX(), wave.getY(), wave.getWidth(), wave.getHeight(), radius, radius, true,
                                 true, false, false);
        g.reduceClipRegion(clip);
        g.setColour(themeColour(ThemeColour::plot));
        g.fillRect(wave);
        drawPreviewWave(g, wave, peaks, drumKindColour(drumKey), 0.3f);
    }
    drawDrumPill(g, {card.getX() + 11.0f, card.getY() + 11.0f, drumPillWidth(drumKey), 22.0f}, drumKey,
                 themeColour(ThemeColour::plot, 0xB8));
    const juce::Rectangle<int> play(card.getX() + 11, card.getY() + waveHeight - 45, 34, 34);
    if (showPlayButton)
        drawPlayButton(g, play.toFloat(), false, true);
    // Written on each call, and emptied when the button is hidden, so the caller does not keep a
    // stale click area.
    if (playButton != nullptr)
        *playButton = showPlayButton ? play : juce::Rectangle<int>();
    const int t = std::max(card.getWidth() - 28, 0);
    // Height left for text after 10 px above and below. The name is served first: a 200 px card
    // with a 140 px waveform leaves 40, giving 24 to the name and 16 to the subtitle. At 24 or
    // less the subtitle gets no height.
    const int G = std::max(card.getHeight() - waveHeight - 20, 0);
    const int nameHeight = std::min(G, 24);
    paintText(g, core::utf8(name), titleType, ThemeColour::textStrong,
              {card.getX() + 14, card.getY() + waveHeight + 10, t, nameHeight}, juce::Justification::centredLeft,
              Overflow::Ellipsis);
    paintText(g, core::utf8(subtitle), subtitleType, ThemeColour::textMuted,
              {card.getX() + 14, card.getY() + waveHeight + 10 + nameHeight, t, std::min(G - nameHeight, 20)},
              juce::Justification::centredLeft, Overflow::Ellipsis);
}

std::vector<std::unique_ptr<widgets::B6Chip>> makeShareDrumChips(std::string& drum, std::function<void()> changed)
{
    std::vector<std::unique_ptr<widgets::B6Chip>> chips;
    for (const auto& row : shareDrumRows) {
        auto chip = std::make_unique<widgets::B6Chip>(row.text);
        chip->lane = row.marker;
        // A click does not alter the chip's own toggle state, so the owner has to show the
        // selection itself, for example from `changed`.
        chip->setClickingTogglesState(false);
        // `drum` is held by reference, while the key and the callback are copied into each chip.
        // `changed` is called without a check, so it must not be empty.
        chip->onClick = [&drum, changed, key = std::string(row.key)] {
            if (logic::drumKindFromKey(key) != 0)
                drum = key;
            changed();
        };
        chips.push_back(std::move(chip));
    }
    return chips;
}

// Call this before putting text in the field: a JUCE `TextEditor` applies its font and text colour
// to text added afterwards, not to what it already holds.
void styleSheetField(juce::TextEditor& field, const juce::String& placeholder, bool multiLine)
{
    field.setMultiLine(multiLine, multiLine);
    field.setReturnKeyStartsNewLine(multiLine);
    field.setFont(makeFont(type::body));
    field.setIndents(12, multiLine ? 8 : 11);
    field.setTextToShowWhenEmpty(placeholder, themeColour(ThemeColour::textMuted));
    field.setColour(juce::TextEditor::backgroundColourId, themeColour(ThemeColour::well));
    field.setColour(juce::TextEditor::textColourId, themeColour(ThemeColour::textStrong));
    field.setColour(juce::TextEditor::highlightColourId, themeColour(ThemeColour::accentWash));
    field.setColour(juce::TextEditor::outlineColourId, themeColour(ThemeColour::outline));
    field.setColour(juce::TextEditor::focusedOutlineColourId, themeColour(ThemeColour::outlineHover));
    field.setColour(juce::CaretComponent::caretColourId, themeColour(ThemeColour::accent));
    field.setTitle(placeholder);
}

// Replaces only three colours and the indents; font, text colour, caret and placeholder stay as
// `styleSheetField` left them.
void styleTagField(juce::TextEditor& field)
{
    const auto clear = themeColour(ThemeColour::well, 0);
    field.setColour(juce::TextEditor::backgroundColourId, clear);
    field.setColour(juce::TextEditor::outlineColourId, clear);
    field.setColour(juce::TextEditor::focusedOutlineColourId, clear);
    field.setIndents(4, 7);
}

} // namespace bt6::ui::community
