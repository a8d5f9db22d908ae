/*
 * Lays out, paints and hit-tests a row made of a result count, one chip for each minimum filter in
 * use, and a clear box. layoutChipRow fixes the boxes from the model, and painting and hit testing
 * both read that one layout, so what is drawn and what reacts stay aligned. A change in the model
 * or in the row's bounds needs a new layout.
 */
#include "ui/community/ChipRow.h"

#include "ui/widgets/theme/Glyphs.h"
#include "ui/widgets/theme/Paint.h"

#include <algorithm>

namespace bt6::ui::community {
namespace {

constexpr TypeSpec countType = type::bodySmall;
constexpr TypeSpec chipType{10.5f, 700, 1.5f};
constexpr TypeSpec clearType = type::caps;

} // namespace

ChipRowLayout layoutChipRow(const logic::CommunityModel& model, juce::Rectangle<int> row)
{
    ChipRowLayout layout;
    // The count also stays while a list with ids already shown is not in the Loaded state;
    // otherwise the text is left empty.
    if (model.listState == logic::LoadState::Loaded || !model.shownIds.empty())
        layout.countText = juce::String::fromUTF8(model.countText().c_str());
    layout.countWidth = textWidthCeil(layout.countText, countType);
    // With the row at 0, a count 40 wide and one chip text of 50, the chip spans 50 to 135, a next
    // chip would start at 143, and the clear box starts at 147. Nothing wraps or stops at the
    // row's right edge.
    int x = row.getX() + layout.countWidth + 10;
    int clearX = row.getX() + layout.countWidth + 12;
    for (const auto filter : logic::minimumFilters) {
        const auto value = model.minimum(filter);
        // A minimum of 0 means the filter is not set, so it gets no chip.
        if (value == 0)
            continue;
        ChipRowLayout::Chip chip;
        chip.filter = filter;
        chip.text = juce::String::fromUTF8(logic::minimumChipLabel(filter, static_cast<std::int32_t>(value)).c_str());
        // The 35 is 11 before the text and 24 after it for the cross; paintChipRow takes the same
        // 35 off again, so the two must change together.
        const int width = textWidthCeil(chip.text, chipType) + 35;
        chip.bounds = {x, row.getY(), width, row.getHeight()};
        clearX = chip.bounds.getRight() + 12;
        x += width + 8;
        layout.chips.push_back(std::move(chip));
    }
    layout.clearBox = {clearX, row.getY(), 60, row.getHeight()};
    return layout;
}

void paintChipRow(juce::Graphics& g, const ChipRowLayout& layout, juce::Rectangle<int> row)
{
    paintText(g, layout.countText, countType, ThemeColour::textMuted,
              {row.getX(), row.getY(), layout.countWidth + 2, row.getHeight()});
    for (const auto& chip : layout.chips) {
        const auto b = chip.bounds;
        const auto bf = b.toFloat();
        // The radius is capped at half the height, so a low row still gets round ends.
        fillAndStroke(g, bf, std::min(bf.getHeight() / 2.0f, Theme::pillRadius), themeColour(ThemeColour::raised),
                      themeColour(ThemeColour::outline));
        paintText(g, chip.text, chipType, ThemeColour::text,
                  {b.getX() + 11, b.getY(), std::max(b.getWidth() - 35, 0), b.getHeight()});
        g.setColour(themeColour(ThemeColour::text));
        g.fillPath(glyphPath(
            GlyphKind::cross,
            juce::Rectangle<int>{b.getRight() - 18, b.getY() + 6, 14, std::max(b.getHeight() - 12, 0)}.toFloat(),
            9.0f));
    }
    paintText(g, "CLEAR", clearType, ThemeColour::textMuted, layout.clearBox);
}

// The whole chip reacts, not just its cross. Chips are tested before the clear box, and the gaps
// between them give Nothing.
ChipRowHit chipRowHitAt(const ChipRowLayout& layout, juce::Point<int> point)
{
    for (const auto& chip : layout.chips)
        if (chip.bounds.contains(point))
            return {ChipRowHit::Kind::Chip, chip.filter};
    return {layout.clearBox.contains(point) ? ChipRowHit::Kind::Clear : ChipRowHit::Kind::Nothing};
}

} // namespace bt6::ui::community
