/*
 * Lays out, paints and words the column of collections. layoutRail hands out boxes from the top of
 * a column that can run out of height, and paintRail draws from that layout and returns it, so
 * that rowAt can answer clicks from the same rectangles. The text helpers turn the load state and
 * a collection's summary into the lines that are painted. Nothing is kept between calls, so a
 * returned layout holds for the model and bounds it was made from.
 */
#include "ui/community/CollectionsRail.h"

#include "core/Utf8.h"
#include "ui/community/DrawingKit.h"
#include "ui/widgets/theme/Paint.h"

#include <algorithm>

namespace bt6::ui::community {
namespace {

using core::utf8;

using logic::LoadState;

constexpr TypeSpec titleType = type::section;
constexpr TypeSpec lineType = type::bodySmall;
constexpr TypeSpec nameType = type::heading;
constexpr int rowHeight = 72;
constexpr int rowGap = 10;
constexpr int textBoxHeight = 36;

/// Boxes taken from the top of a column, each no taller than what is left.
struct Column {
    int x, width, y, remaining;

    // Once the height is used up, further boxes come out with zero height at the bottom edge
    // instead of running past it. With 138 left, a row takes 72 and its gap 10, the next row gets
    // the last 56, and later rows get 0.
    juce::Rectangle<int> take(int height)
    {
        const int h = std::min(remaining, height);
        const juce::Rectangle<int> box{x, y, width, h};
        y += h;
        remaining -= h;
        return box;
    }
};

ThemeColour waveColourOf(const std::string& drumKey)
{
    // The lane index is added to laneKick, so the lane colours must follow it in lane order. A key
    // without a lane gives a negative index and the neutral colour.
    const int lane = logic::drumIndexFromKey(drumKey);
    return lane >= 0 ? static_cast<ThemeColour>(static_cast<int>(ThemeColour::laneKick) + lane)
                     : ThemeColour::laneNeutral;
}

} // namespace

const RailHit* RailLayout::rowAt(juce::Point<int> point) const
{
    // Rows squeezed to zero height contain no point, so a click can't reach them.
    for (const auto& row : rows)
        if (row.bounds.contains(point))
            return &row;
    return nullptr;
}

RailLayout layoutRail(const logic::CommunityModel& model, juce::Rectangle<int> bounds)
{
    RailLayout layout;
    const int x0 = bounds.getX() + 16, y0 = bounds.getY() + 16;
    const int cw = std::max(0, bounds.getWidth() - 32), ch = std::max(0, bounds.getHeight() - 32);
    Column column{x0, cw, y0, ch};
    layout.titleBox = column.take(16);
    column.take(14);
    if (model.rails().collections().empty()) {
        layout.stateBox = column.take(textBoxHeight);
    } else {
        // One row is pushed for each collection, even when no height is left, because paintRail
        // pairs rows and collections by index.
        for (const auto& collection : model.rails().collections()) {
            layout.rows.push_back({column.take(rowHeight), collection.id});
            column.take(rowGap);
        }
    }
    // The closing text is measured up from the bottom of the padded area, not taken from the
    // column, so it stays there however many rows there are.
    const int closing = std::min(ch, textBoxHeight);
    layout.closingBox = {x0, y0 + ch - closing, cw, closing};
    return layout;
}

juce::String railStateText(LoadState state)
{
    switch (state) {
    case LoadState::Idle:
    case LoadState::Loading: return juce::String::fromUTF8("Loading\xe2\x80\xa6");
    case LoadState::Loaded: return "No collections yet.";
    case LoadState::Offline: return juce::String::fromUTF8("Collections come back when you\xe2\x80\x99re connected.");
    // Every state without a case of its own reads as a failed load.
    default: return "Collections could not be loaded.";
    }
}

juce::String railSizeLine(const logic::CollectionSummary& collection)
{
    auto line = logic::formatCount(collection.count) + (collection.count == 1 ? " QUB" : " QUBs");
    if (!collection.handle.empty())
        line += " \xc2\xb7 by " + collection.handle;
    return utf8(line);
}

RailLayout paintRail(juce::Graphics& g, const logic::CommunityModel& model, juce::Rectangle<int> bounds)
{
    auto layout = layoutRail(model, bounds);
    paintText(g, "COLLECTIONS", titleType, ThemeColour::text, layout.titleBox);
    g.setFont(makeFont(lineType));
    if (layout.rows.empty()) {
        g.setColour(themeColour(ThemeColour::textMuted));
        g.drawFittedText(railStateText(model.rails().collectionsState()), layout.stateBox, juce::Justification::topLeft,
                         2, 1.0f);
    }
    // The indices match because layoutRail has just built the rows from this same model.
    for (std::size_t i = 0; i < layout.rows.size(); ++i) {
        const auto& collection = model.rails().collections()[i];
        const auto row = layout.rows[i].bounds;
        const auto rowF = row.toFloat();
        fillAndStroke(g, rowF, cornerRadiusFor(rowF), themeColour(ThemeColour::raised),
                      themeColour(ThemeColour::divider));
        const int x0 = row.getX(), c = row.getY();
        // The radius is capped at 26, half of the 52 square, where the tile would become a circle.
        fillAndStroke(g, juce::Rectangle<int>{x0 + 10, c + 10, 52, 52}.toFloat(), std::min(26.0f, Theme::cornerRadius),
                      themeColour(ThemeColour::plot), themeColour(ThemeColour::divider));
        drawPreviewWave(g, juce::Rectangle<int>{x0 + 11, c + 14, 50, 44}.toFloat(), collection.wave,
                        themeColour(waveColourOf(collection.drum)), 0.35f);
        const int tx = x0 + 74;
        // The text starts 74 in, past the wave tile, and stops 10 short of the row's end: a row
        // 304 wide leaves 220.
        const int width = x0 + row.getWidth() - tx - 10;
        paintText(g, utf8(collection.name), nameType, ThemeColour::textStrong, {tx, c + 16, width, 20},
                  juce::Justification::centredLeft, Overflow::Ellipsis);
        paintText(g, railSizeLine(collection), lineType, ThemeColour::textMuted, {tx, c + 38, width, 18},
                  juce::Justification::centredLeft, Overflow::Ellipsis);
    }
    g.setColour(themeColour(ThemeColour::textMuted));
    g.setFont(makeFont(lineType));
    g.drawFittedText("Community QUBs are free to use in your music.", layout.closingBox,
                     juce::Justification::bottomLeft, 2, 1.0f);
    return layout;
}

} // namespace bt6::ui::community
