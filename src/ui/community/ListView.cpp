/*
 * Paints the community's table of sets and resolves presses on it. listColumns() splits a box into
 * the columns for the header, the rows and both hit tests, so a change to the widths reaches them
 * together. paintList() chooses between a service message, the share card and the rows, and
 * returns the boxes of the buttons it painted; those go into listHitAt() with the next press. Rows
 * sit at index times listRowHeight, and both painting and hit testing count on that.
 */
#include "ui/community/ListView.h"

#include "core/Utf8.h"
#include "ui/community/DrawingKit.h"
#include "ui/community/GridPainter.h"
#include "ui/community/ServiceState.h"
#include "ui/community/logic/CommunityTexts.h"
#include "ui/widgets/theme/Glyphs.h"
#include "ui/widgets/theme/Paint.h"

#include <algorithm>
#include <cmath>

namespace bt6::ui::community {
namespace {

using core::utf8;

using logic::LoadState;

constexpr TypeSpec headType{10.5f, 700, 1.5f};
constexpr TypeSpec nameType = type::bodyStrong;
constexpr TypeSpec byType = type::small;
constexpr TypeSpec figureType = type::noteStrong;
constexpr TypeSpec cellType = type::bodySmall;
constexpr TypeSpec actionType = type::buttonSmall;
constexpr int leadWidth = 44;
constexpr int barWidth = 46;

struct ColumnSpec {
    const char* head;
    float weight;
};

// Weights share out the width that the fixed lead column leaves; they add up to 10.2. The first
// and last columns have no head: they hold the play button and the get button.
constexpr std::array<ColumnSpec, listColumnCount> columnSpecs{{
    {"", 0.0f},
    {"NAME", 2.6f},
    {"MATCH", 0.75f},
    {"ARTIC.", 0.75f},
    {"DYNAMIC GROUPS", 1.0f},
    {"ROUND ROBINS", 0.9f},
    {"SAMPLES", 0.8f},
    {"SIZE", 0.75f},
    {"RATING", 0.9f},
    {"GETS", 0.75f},
    {"", 1.0f},
}};

/// The labelled columns, 1 to 9, are the sortable ones.
std::uint8_t sortOfColumn(int column)
{
    // The sort keys count from 0 at NAME, one behind the columns, so column 0 must not be passed
    // in.
    return logic::sortKeyOfColumn(column - 1);
}

const juce::String offlineLine =
    juce::String::fromUTF8("You\xe2\x80\x99re offline. Scroll again once you\xe2\x80\x99re connected.");

/// The list ids and the state that decide what the list shows.
struct Shown {
    // Refers to a list owned elsewhere, so a Shown is for use at once and must not be kept across
    // a change to the model.
    const std::vector<std::string>& ids;
    LoadState state;
};

// Only decides whether paintList() shows a service message; the rows themselves come from shownIds
// in either case.
Shown shownOf(const logic::CommunityModel& model)
{
    if (model.isUnfiltered())
        return {model.rails().trendingIds(), model.rails().trendingState()};
    return {model.shownIds, model.listState};
}

void paintListCell(juce::Graphics& g, juce::Rectangle<int> box, const std::string& text, ThemeColour colour)
{
    paintText(g, utf8(text), cellType, colour, box);
}

void paintRow(juce::Graphics& g, const logic::CommunityModel& model, const logic::QubSummary& row, int index,
              juce::Rectangle<int> box, bool hovered, const std::string& previewKey, std::uint32_t maxDyn)
{
    const int y = box.getY();
    // Even rows get a light band. It goes on first, so the hover wash lies over it and both can
    // show.
    if (index % 2 == 0) {
        g.setColour(themeColour(ThemeColour::raised, 0x59));
        g.fillRect(box);
    }
    if (hovered) {
        g.setColour(themeColour(ThemeColour::outlineHover, 0x1F));
        g.fillRect(box);
    }
    g.setColour(themeColour(ThemeColour::divider));
    // A fixed 45 px below the row's top, not taken from the box height, so it has to follow any
    // change of listRowHeight.
    g.fillRect(box.getX(), y + 45, box.getWidth(), 1);
    const auto c = listColumns(box);

    if (row.preview) {
        const bool playing = !previewKey.empty() && row.preview->url == previewKey;
        // The painted button is 28 px wide, but listHitAt() accepts the whole lead cell.
        drawPlayButton(g, c[0].toFloat().withSizeKeepingCentre(28.0f, 28.0f), playing, false);
    }
    // Leaves 8 px free before the MATCH column, so that a shortened name does not touch the
    // percentage.
    const int nameWidth = std::max(0, c[1].getWidth() - 8);
    paintText(g, utf8(row.name), nameType, ThemeColour::textStrong, {c[1].getX(), y + 5, nameWidth, 20},
              juce::Justification::centredLeft, Overflow::Ellipsis);
    paintText(g, utf8("by " + row.handle), byType, ThemeColour::textMuted, {c[1].getX(), y + 25, nameWidth, 16},
              juce::Justification::centredLeft, Overflow::Ellipsis);

    const int percent = model.matchPercentOf(row.id);
    // Negative means no match figure and shows a dash; 0 is a result and is printed. Unlike the
    // grid, the list shows the figure under any sort order.
    if (percent >= 0)
        paintText(g, juce::String(percent) + "%", figureType, ThemeColour::accent, c[2]);
    else
        paintText(g, juce::String::fromUTF8("\xe2\x80\x93"), figureType, ThemeColour::textMuted, c[2]);

    paintListCell(g, c[3], std::to_string(row.stats.articulations), ThemeColour::text);

    const auto dyn = c[4];
    const int cy = dyn.getY() + dyn.getHeight() / 2;
    const float barRadius = std::min(2.5f, Theme::pillRadius);
    g.setColour(themeColour(ThemeColour::divider));
    g.fillRoundedRectangle(static_cast<float>(dyn.getX()), static_cast<float>(cy) - 2.5f, barWidth, 5.0f, barRadius);
    // maxDyn is at least 1 and covers this row too, so the division is defined and the bar cannot
    // outgrow its track. With a maximum of 8, a row of 4 fills 4 * 46 / 8 = 23 px.
    const float fill =
        std::max(0.0f, static_cast<float>(row.stats.dynamic_groups) * barWidth / static_cast<float>(maxDyn));
    g.setColour(themeColour(ThemeColour::outlineHover));
    g.fillRoundedRectangle(static_cast<float>(dyn.getX()), static_cast<float>(cy) - 2.5f, fill, 5.0f, barRadius);
    // 54 is the 46 px bar and a gap of 8.
    paintText(g, juce::String(row.stats.dynamic_groups), figureType, ThemeColour::textStrong,
              {dyn.getX() + 54, y, std::max(0, dyn.getWidth() - 54), dyn.getHeight()});

    paintListCell(g, c[5], std::to_string(row.stats.round_robins), ThemeColour::text);
    paintListCell(g, c[6], logic::formatCount(row.stats.samples), ThemeColour::text);
    paintListCell(g, c[7], logic::formatSizeMB(row.stats.size_bytes), ThemeColour::textMuted);

    const auto rating = c[8];
    drawRatingStar(g, {static_cast<float>(rating.getX() + 6), static_cast<float>(y) + rating.getHeight() / 2.0f}, 6.0f,
                   row.rating.count > 0 ? 1.0f : 0.0f);
    paintText(g, utf8(logic::formatRating(row.rating)), cellType, ThemeColour::text,
              {rating.getX() + 16, y, std::max(0, rating.getWidth() - 16), rating.getHeight()});

    paintListCell(g, c[9], logic::formatShortCount(row.gets), ThemeColour::textMuted);

    // listHitAt() reads the label and action in the same way; both decide how wide the button is.
    const auto label = utf8(model.getLabelFor(row.id));
    const auto action = model.actionFor(row.id);
    drawActionPill(g, listActionBounds(c[10], label, action), action, label, actionType,
                   model.downloadStateOf(row.id).progress);
}

} // namespace

// For a box 1092 wide at x 0, inner is 1064 and the lead column takes 14 to 58. The other columns
// start at 72 and share 1020 px, 100 for each unit of weight: NAME spans 72 to 332, MATCH 332 to
// 407, and the last column ends at 1092. A box too narrow for the margins gives widths of 0, never
// negative ones.
std::array<juce::Rectangle<int>, listColumnCount> listColumns(juce::Rectangle<int> box)
{
    std::array<juce::Rectangle<int>, listColumnCount> out;
    const int h = std::max(0, box.getHeight());
    const int inner = std::max(0, box.getWidth() - 28);
    const int lead = std::min(inner, leadWidth);
    out[0] = {box.getX() + 14, box.getY(), lead, h};
    float total = 0.0f;
    for (std::size_t i = 1; i < columnSpecs.size(); ++i)
        total += columnSpecs[i].weight;
    const float share = static_cast<float>(inner - lead) / total;
    float at = static_cast<float>(box.getX() + 14 + lead + 14);
    for (std::size_t i = 1; i < columnSpecs.size(); ++i) {
        // The position adds up unrounded, so rounding errors do not pile up towards the right.
        // Left edge and width are rounded separately, and neighbours can therefore be a pixel
        // apart or overlap by one.
        const float width = columnSpecs[i].weight * share;
        out[i] = {static_cast<int>(std::lround(at)), box.getY(), static_cast<int>(std::lround(width)), h};
        at += width;
    }
    return out;
}

int listHeadSortAt(juce::Rectangle<int> headerBounds, int x)
{
    const auto columns = listColumns(headerBounds);
    // The lead and action columns are left out, so a press there gives -1. Where two boxes overlap
    // by a pixel, the left one wins.
    for (int j = 1; j <= 9; ++j) {
        const auto& box = columns[static_cast<std::size_t>(j)];
        if (x >= box.getX() && x < box.getRight())
            return sortOfColumn(j);
    }
    return -1;
}

// Right-aligned and 26 px high around the box's middle: a box from 0 to 46 puts it at 10 to 36.
// The width is capped at the column, so a long label cannot push the button over GETS.
juce::Rectangle<float> listActionBounds(juce::Rectangle<int> actionBox, const juce::String& label, std::uint8_t action)
{
    float width = textWidth(label, actionType) + 24.0f;
    if (action == static_cast<std::uint8_t>(logic::GetAction::Downloading) ||
        action == static_cast<std::uint8_t>(logic::GetAction::InLibrary))
        width += 14.3f;
    width = std::min(std::ceil(width), static_cast<float>(actionBox.getWidth()));
    const float y = static_cast<float>(actionBox.getY() + actionBox.getHeight() / 2 - 13);
    return {static_cast<float>(actionBox.getRight()) - width, y, width, 26.0f};
}

void paintListHeader(juce::Graphics& g, const logic::CommunityModel& model, juce::Rectangle<int> bounds)
{
    const auto columns = listColumns(bounds);
    for (int j = 1; j <= 9; ++j) {
        const auto& spec = columnSpecs[static_cast<std::size_t>(j)];
        const auto& box = columns[static_cast<std::size_t>(j)];
        const auto sort = sortOfColumn(j);
        const bool marked = sort == model.filters().sort();
        auto colour = themeColour(marked ? ThemeColour::textStrong : ThemeColour::textMuted);
        // Sorting by match means little without a recorded drum, so the head fades to 35 %: an
        // alpha of 255 becomes 89. This affects the look only; listHeadSortAt() returns the
        // column's key either way.
        if (sort == logic::sortKey::bestMatch && !model.recordedDrum)
            colour = colour.withAlpha(
                static_cast<std::uint8_t>(std::min(255L, std::lround(static_cast<double>(colour.getAlpha()) * 0.35))));
        g.setColour(colour);
        g.setFont(makeFont(headType));
        g.drawText(spec.head, box, juce::Justification::centredLeft, true);
        if (marked) {
            // The arrow goes 4 px after the measured text, not at the column's edge.
            const float k = textWidth(spec.head, headType);
            g.setColour(themeColour(ThemeColour::accent));
            g.fillPath(glyphPath(GlyphKind::triangleDown,
                                 {static_cast<float>(box.getX()) + k + 4.0f, static_cast<float>(box.getY()), 10.0f,
                                  static_cast<float>(box.getHeight())},
                                 10.0f));
        }
    }
    g.setColour(themeColour(ThemeColour::divider));
    g.fillRect(bounds.getX(), bounds.getBottom() - 1, bounds.getWidth(), 1);
}

ListBoxes paintList(juce::Graphics& g, const logic::CommunityModel& model, juce::Rectangle<int> canvas, int hoveredRow,
                    const std::string& previewKey, bool canShare)
{
    ListBoxes boxes;
    const int W = canvas.getWidth();
    const auto shown = shownOf(model);
    // Service messages are for a list with nothing to show. Ids that are already there stay on
    // screen when the state changes, for example to offline.
    if (shown.ids.empty() && shown.state != LoadState::Loaded) {
        boxes.retry = paintServiceState(g, shown.state, canvas);
        return boxes;
    }
    if (model.isPageEmpty()) {
        boxes.share = paintShareCard(g, model, canvas, canShare);
        return boxes;
    }
    const auto& ids = model.shownIds;
    // Starts at 1 to keep paintRow() from dividing by zero. It takes in the whole list, not just
    // the visible rows, so the bars keep their scale while scrolling.
    std::uint32_t maxDyn = 1;
    for (const auto& id : ids)
        if (const auto* row = model.findQub(id))
            maxDyn = std::max(maxDyn, row->stats.dynamic_groups);
    // Only rows that meet the area being repainted are drawn, which keeps the cost of a long list
    // down.
    const auto clip = g.getClipBounds();
    for (std::size_t i = 0; i < ids.size(); ++i) {
        const int y = static_cast<int>(i) * listRowHeight;
        if (y + listRowHeight < clip.getY())
            continue;
        // Tops only grow with the index, so no later row can be visible either.
        if (y > clip.getBottom())
            break;
        // An id without a row leaves its slot blank. The rows below must not move up, as
        // listHitAt() finds the index from y alone.
        if (const auto* row = model.findQub(ids[i]))
            paintRow(g, model, *row, static_cast<int>(i), {0, y, W, listRowHeight}, static_cast<int>(i) == hoveredRow,
                     previewKey, maxDyn);
    }
    // Here the list still has rows; the line goes 4 px below the last one, inside the space that
    // listCanvasHeight() adds.
    if (model.listState == LoadState::Offline)
        paintText(g, offlineLine, cellType, ThemeColour::textMuted,
                  {0, static_cast<int>(ids.size()) * listRowHeight + 4, W, 20}, juce::Justification::centred,
                  Overflow::Ellipsis);
    return boxes;
}

int listCanvasHeight(const logic::CommunityModel& model, int viewHeight)
{
    const auto& ids = model.shownIds;
    if (ids.empty())
        return std::max(viewHeight, 1);
    // The 30 px hold the offline line, 4 + 20, and 6 px under it. They are added in any state, so
    // the height does not jump when the connection drops.
    return std::max(viewHeight, static_cast<int>(ids.size()) * listRowHeight + 30);
}

GridHit listHitAt(const logic::CommunityModel& model, int width, juce::Point<int> point, const ListBoxes& boxes)
{
    using Kind = GridHit::Kind;
    if (boxes.retry.contains(point))
        return {Kind::Retry, {}, {}};
    if (boxes.share.contains(point))
        return {Kind::Share, {}, {}};
    // Integer division rounds towards zero, so without this check a y of -5 would count as row 0.
    if (point.y < 0)
        return {};
    const auto r = static_cast<std::size_t>(point.y / listRowHeight);
    if (r >= model.shownIds.size())
        return {};
    const auto& id = model.shownIds[r];
    const auto* row = model.findQub(id);
    if (row == nullptr)
        return {};
    // Rebuilds the box that paintList() gave this row. `width` must be the canvas width used for
    // painting, or the columns will not line up with the picture.
    const auto c = listColumns({0, static_cast<int>(r) * listRowHeight, width, listRowHeight});
    if (row->preview && c[0].contains(point))
        return {Kind::Audition, id, row->preview->url};
    const auto label = utf8(model.getLabelFor(id));
    if (listActionBounds(c[10], label, model.actionFor(id)).contains(point.toFloat()))
        return {Kind::Get, id, {}};
    // Anything else in the row opens the set, including the margin to the left of the lead column.
    return {Kind::Open, id, {}};
}

} // namespace bt6::ui::community
