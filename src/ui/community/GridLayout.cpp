/*
 * Places the grid's cards and section heads for a canvas width and tells which control a point
 * falls on. layoutGrid() picks an arrangement from the model's page and filters, and placeRows()
 * appends the cards in reading order. gridHitAt() then works on that finished layout together with
 * the model's present rows, labels and actions. A layout is a snapshot, so it has to be built
 * again when the page, the lists or the width change.
 */
#include "ui/community/GridLayout.h"

#include "ui/widgets/theme/TypeSpec.h"

#include <algorithm>
#include <cmath>

namespace bt6::ui::community {
namespace {

using logic::CommunityModel;
using logic::CommunityPage;
using logic::LoadState;

constexpr TypeSpec actionType = type::buttonSmall;
constexpr int sectionTitleHeight = 18;
constexpr int seeAllWidth = 80;
constexpr int cardsBelowTitle = 28;
constexpr int dividerToTitle = 17;
constexpr int noteHeight = 40;
// An absolute y, not an offset from the section: the note ends at 16 + 28 + 40 = 84, and 16 px of
// space follow. It depends on GridLayout::top being 16.
constexpr int afterNote = 100;
// Absolute as well, and worked out for one row of match cards: 16 + 28 + 252 = 296, plus 16 px of
// space.
constexpr int afterMatchRow = 312;

// The 78 is two 18 px margins and three 14 px gaps, so a width of 878 gives (878 - 78) / 4 = 200.
// Below 558 the minimum of 120 wins and a full row runs past the right margin.
int cardWidthFor(int width)
{
    return std::max(GridLayout::minCardWidth, (width - 78) / GridLayout::columns);
}

// Adds to the cards already there, so the match row and the trending row share one list. With 200
// px cards, index 5 lands in column 1 of row 1: x = 18 + 214 = 232, and its top is 266 below the
// first row.
void placeRows(GridLayout& layout, const std::vector<std::string>& ids, int y, int width,
    const std::function<std::int32_t(const std::string&)>& percentOf)
{
    const int cw = cardWidthFor(width);
    for (std::size_t i = 0; i < ids.size(); ++i) {
        const int column = static_cast<int>(i % GridLayout::columns);
        const int row = static_cast<int>(i / GridLayout::columns);
        layout.cards.push_back({{GridLayout::left + column * (cw + GridLayout::columnGap), y + row * GridLayout::rowStep,
                                    cw, GridLayout::cardHeight},
            ids[i], percentOf(ids[i])});
    }
}

// Reads recordedDrum unchecked in the Loaded case; layoutGrid() calls this only when a drum is
// set.
std::string matchNote(const CommunityModel& model)
{
    switch (model.matchSetState) {
    case LoadState::Loaded:
        return "No " + logic::drumWord(logic::drumKindName(model.recordedDrum->kind)) + " QUBs to match yet.";
    case LoadState::Offline: return "Matches come back when you\xe2\x80\x99re connected.";
    default: return "Finding matches\xe2\x80\xa6";
    }
}

} // namespace

int GridLayout::cardAt(juce::Point<int> point) const
{
    for (std::size_t i = 0; i < cards.size(); ++i)
        if (cards[i].bounds.contains(point))
            return static_cast<int>(i);
    return -1;
}

int GridLayout::contentHeight() const
{
    // A title counts even when its section has no cards, a note only when it has text. One row of
    // a filtered list gives 16 + 252 + 16 = 284.
    int bottom = 0;
    for (const auto& card : cards)
        bottom = std::max(bottom, card.bounds.getBottom());
    for (const auto& section : sections) {
        bottom = std::max(bottom, section.titleBox.getBottom());
        if (section.note.isNotEmpty())
            bottom = std::max(bottom, section.noteBox.getBottom());
    }
    return std::max(bottom, top) + bottomMargin;
}

int GridLayout::lastCardBottom() const
{
    // Needs no search, because placeRows() adds its rows from top to bottom.
    return cards.empty() ? 0 : cards.back().bounds.getBottom();
}

GridLayout layoutGrid(const CommunityModel& model, int width)
{
    GridLayout layout;
    const auto none = [](const std::string&) { return std::int32_t{-1}; };

    if (model.page == CommunityPage::Collection) {
        // A collection in any other state leaves the layout empty, so no card can be hit.
        if (model.collection().state() == LoadState::Loaded)
            placeRows(layout, model.collection().memberIds(), GridLayout::top, width, none);
        return layout;
    }
    if (model.page != CommunityPage::Browse)
        return layout;

    if (!model.isUnfiltered()) {
        if (model.listLoadState() == LoadState::Loaded && !model.shownIds.empty()) {
            // Percentages show only under the best-match order; another sort passes -1 for the
            // whole list.
            const bool bestMatch = model.filters().sort() == logic::sortKey::bestMatch;
            placeRows(layout, model.shownIds, GridLayout::top, width, [&](const std::string& id) {
                return bestMatch ? model.matchPercentOf(id) : std::int32_t{-1};
            });
        }
        return layout;
    }

    int y = GridLayout::top;
    if (model.recordedDrum) {
        GridSection matches;
        matches.title = juce::String::fromUTF8(logic::matchesRecordedLabel(model.recordedDrum->kind).c_str());
        matches.titleBox = {GridLayout::left, y, width - 36, sectionTitleHeight};
        // 98 is the 80 px box plus the 18 px margin, which lines its right edge up with the title
        // box.
        matches.seeAllBox = {width - 98, y, seeAllWidth, sectionTitleHeight};
        matches.isMatch = true;
        const auto best = model.matchRailIds();
        if (best.empty()) {
            matches.note = juce::String::fromUTF8(matchNote(model).c_str());
            matches.noteBox = {GridLayout::left, y + cardsBelowTitle, width - 36, noteHeight};
            y = afterNote;
        } else {
            placeRows(layout, best, y + cardsBelowTitle, width,
                [&](const std::string& id) { return model.matchPercentOf(id); });
            y = afterMatchRow;
        }
        layout.sections.push_back(std::move(matches));
    }

    if (model.listLoadState() == LoadState::Loaded && !model.isPageEmpty()) {
        GridSection trending;
        int titleY = y;
        // Only the match section can be here already. Below a match row the divider is at 312, the
        // title at 329 and the cards at 357; without that section the title starts at 16.
        if (!layout.sections.empty()) {
            trending.dividerY = y;
            titleY = y + dividerToTitle;
        }
        trending.title = "TRENDING THIS WEEK";
        trending.subtitle = "all drums";
        trending.titleBox = {GridLayout::left, titleY, width - 36, sectionTitleHeight};
        trending.seeAllBox = {width - 98, titleY, seeAllWidth, sectionTitleHeight};
        const auto& trendingIds = model.rails().trendingIds();
        // Keeps the rail to a single row; fewer than four ids leave the rest of it blank.
        const auto count = std::min<std::size_t>(trendingIds.size(), GridLayout::columns);
        placeRows(layout, {trendingIds.begin(), trendingIds.begin() + static_cast<std::ptrdiff_t>(count)},
            titleY + cardsBelowTitle, width, none);
        layout.sections.push_back(std::move(trending));
    }
    return layout;
}

// Works back from the card's right and bottom edges, 12 px clear of both. A 50.3 px label gives
// 74.3, rounded up to 75; with the 15.4 px that two of the states add it is 89.7, rounded up to
// 90.
juce::Rectangle<float> actionPillBounds(juce::Rectangle<int> card, const juce::String& label, std::uint8_t action)
{
    float width = textWidth(label, actionType) + 24.0f;
    if (action == static_cast<std::uint8_t>(logic::GetAction::Downloading)
        || action == static_cast<std::uint8_t>(logic::GetAction::InLibrary))
        width += 15.4f;
    width = std::ceil(width);
    return {static_cast<float>(card.getRight()) - width - 12.0f, static_cast<float>(card.getBottom() - 40), width,
        28.0f};
}

juce::Rectangle<int> cardPlayButton(juce::Rectangle<int> card)
{
    return {card.getX() + 10, card.getY() + 58, 32, 32};
}

GridHit gridHitAt(const GridLayout& layout, const logic::CommunityModel& model, juce::Point<int> point,
    juce::Rectangle<int> retryBox, juce::Rectangle<int> shareBox)
{
    using Kind = GridHit::Kind;
    if (retryBox.contains(point))
        return {Kind::Retry, {}, {}};
    if (shareBox.contains(point))
        return {Kind::Share, {}, {}};
    for (const auto& section : layout.sections)
        if (section.seeAllBox.contains(point)) {
            if (!section.isMatch)
                return {Kind::SeeAllTrending, {}, {}};
            // The drum may be gone since the layout was built; the press then reaches nothing
            // instead of falling through to a card.
            return model.recordedDrum ? GridHit{Kind::SeeAllMatches, {}, {}} : GridHit{};
        }
    const int index = layout.cardAt(point);
    if (index < 0)
        return {};
    const auto& card = layout.cards[static_cast<std::size_t>(index)];
    const auto* row = model.findQub(card.id);
    if (row == nullptr)
        return {};
    // paintCard() draws no play button without a preview, and the same spot then opens the card.
    if (row->preview && cardPlayButton(card.bounds).contains(point))
        return {Kind::Audition, card.id, row->preview->url};
    // The label and the action both set the pill's width, so they are read just as paintCard()
    // reads them.
    const auto label = juce::String::fromUTF8(model.getLabelFor(card.id).c_str());
    if (actionPillBounds(card.bounds, label, model.actionFor(card.id)).contains(point.toFloat()))
        return {Kind::Get, card.id, {}};
    return {Kind::Open, card.id, {}};
}

} // namespace bt6::ui::community
