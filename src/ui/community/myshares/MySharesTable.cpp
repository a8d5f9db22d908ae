/*
 * Draws the rows of the chosen My Shares list, or a message when there are none to show, and turns
 * mouse presses into model changes, hook calls and requests to its owner. Nothing here caches the
 * rows: painting, hovering and clicking each read the model afresh, and the model's current tab
 * picks the list and the column set. Painting and hit testing work out their boxes with the same
 * layout methods, so a press lands on what was drawn. The one thing painting leaves behind for
 * clicks is the box and caption of the message's button. After a change the owner is told to
 * refresh and notify, which is how a new request gets issued.
 */
#include "ui/community/myshares/MySharesTable.h"

#include "core/Utf8.h"
#include "ui/community/DrawingKit.h"
#include "ui/community/logic/CommunityTexts.h"
#include "ui/widgets/services/Accessibility.h"
#include "ui/widgets/services/EditorRoot.h"
#include "ui/widgets/theme/Glyphs.h"
#include "ui/widgets/theme/Paint.h"

#include <cmath>
#include <cstdio>

namespace bt6::ui::community {
namespace {

namespace cs = core::store::community;
using logic::MySharesModel;
using logic::MyTab;
using logic::RowStatus;

constexpr TypeSpec capsType = type::caps;
constexpr TypeSpec nameType = type::bodyStrong;
constexpr TypeSpec plain13 = type::bodySmall;
constexpr TypeSpec plain14 = type::body;
constexpr TypeSpec plain10 = type::small;
constexpr TypeSpec accountPillType = type::buttonSmall;
const char* const dash = "\xe2\x80\x94";

// The ids start at 1 because the popup menu reports 0 when it is dismissed without a choice.
enum MenuItem { viewItem = 1, unshareItem = 2, deleteItem = 3 };

// The weight is a relative share of the row's width, not pixels; columnLayout divides it by the
// sum of the weights in use.
struct Column {
    const char* title;
    float weight;
};
// The order is fixed by paintSharedRow, which fills the cells by index, so a column moved here
// must be moved there too. The last column has no title because it holds the action button and the
// menu button, which are placed from its right edge.
constexpr std::array<Column, 8> sharedColumns{{{"QUB", 2.3f},
                                               {"STATUS", 1.1f},
                                               {"VERSION", 0.7f},
                                               {"GETS · LAST 30 DAYS", 1.5f},
                                               {"RATING", 0.7f},
                                               {"LIKES", 0.7f},
                                               {"UPDATED", 0.8f},
                                               {"", 1.3f}}};
// The GOT and LIKED tabs share this set, and paintAccountRow fills it by index. The untitled last
// column holds the pill that statusPillBounds places.
constexpr std::array<Column, 7> accountColumns{
    {{"QUB", 2.4f}, {"BY", 1.1f}, {"VERSION", 0.7f}, {"RATING", 0.7f}, {"LIKES", 0.7f}, {"GOT", 0.9f}, {"", 1.2f}}};

// Either sign is enough: rows loaded earlier still count as an answer when a later request has
// moved the state away from ok.
bool listHasAnswer(const logic::AccountListState& list)
{
    return list.loaded || list.state == logic::ListState::ok;
}

using core::utf8;

void drawLeft(juce::Graphics& g, const juce::String& text, const TypeSpec& spec, juce::Colour colour,
              juce::Rectangle<int> box, bool ellipsis)
{
    g.setColour(colour);
    g.setFont(makeFont(spec));
    g.drawText(text, box, juce::Justification::centredLeft, ellipsis);
}

// The wave tile takes 44 px, the text starts 56 px in, and the 64 px taken off the width leave
// another 8 px free on the right. A cell 230 px wide therefore gives its name 166 px before the
// ellipsis; a cell under 64 px gets a text width of 0 rather than a negative one.
void paintNameCell(juce::Graphics& g, juce::Rectangle<int> box, const std::vector<std::uint8_t>& peaks,
                   const std::string& drum, const std::string& name, const juce::String& subtitle)
{
    const juce::Rectangle<int> tile(box.getX(), box.getY() + box.getHeight() / 2 - 16, 44, 32);
    fillAndStrokeThemed(g, tile.toFloat(), std::min(16.0f, Theme::smallRadius), ThemeColour::plot,
                        ThemeColour::divider);
    drawPreviewWave(
        g,
        juce::Rectangle<float>(static_cast<float>(box.getX() + 1), static_cast<float>(tile.getY() + 2), 42.0f, 28.0f),
        peaks, drumKindColour(drum), 0.35f);
    const int textWidth = std::max(box.getWidth() - 64, 0);
    drawLeft(g, utf8(name), nameType, themeColour(ThemeColour::textStrong),
             {box.getX() + 56, box.getY() + 8, textWidth, 20}, true);
    drawLeft(g, subtitle, plain10, themeColour(ThemeColour::textMuted),
             {box.getX() + 56, box.getY() + 29, textWidth, 16}, true);
}

// The pill is as wide as its text plus 22 px, whatever the column's width, so a longer caption
// needs a wider STATUS column.
void paintStatusPill(juce::Graphics& g, juce::Rectangle<int> box, RowStatus pill)
{
    struct Look {
        const char* text;
        ThemeColour colour;
        bool tinted;
    };
    // The final branch catches every status not named above it, so a new RowStatus value would
    // show as UNSHARED until it gets a branch of its own.
    const Look look = pill == RowStatus::live         ? Look{"LIVE", ThemeColour::positive, true}
                      : pill == RowStatus::processing ? Look{"PROCESSING", ThemeColour::warning, true}
                      : pill == RowStatus::notShared  ? Look{"NOT SHARED", ThemeColour::danger, true}
                      : pill == RowStatus::takenDown  ? Look{"TAKEN DOWN", ThemeColour::danger, true}
                                                      : Look{"UNSHARED", ThemeColour::textMuted, false};
    const auto colour = themeColour(look.colour);
    const juce::Rectangle<float> bounds(static_cast<float>(box.getX()),
                                        static_cast<float>(box.getY() + box.getHeight() / 2 - 12),
                                        textWidth(look.text, capsType) + 22.0f, 24.0f);
    if (look.tinted)
        drawPill(g, bounds, look.text, capsType, colour, colour.withAlpha(static_cast<std::uint8_t>(128)),
                 colour.withAlpha(static_cast<std::uint8_t>(15)));
    else
        drawPill(g, bounds, look.text, capsType, colour, themeColour(ThemeColour::outline), std::nullopt);
}

// Without data the cell shows a dash instead of a zero, which keeps "no figures" apart from
// "nobody got it".
void paintGetsCell(juce::Graphics& g, juce::Rectangle<int> box, const std::vector<std::uint32_t>& gets, bool red,
                   bool data)
{
    // The sum is 64 bits wide because the daily counts are 32 bits each and could overflow their
    // own type when added.
    std::uint64_t total = 0;
    for (auto day : gets)
        total += day;
    if (data) {
        const auto points = logic::sparklinePoints(gets, 90.0f, 22.0f, 1.5f);
        // A line needs two points; with fewer the sparkline is left out, but the total is still
        // written.
        if (points.size() >= 2) {
            const float dx = static_cast<float>(box.getX()),
                        dy = static_cast<float>(box.getY() + box.getHeight() / 2 - 11);
            juce::Path line;
            line.startNewSubPath(points[0].first + dx, points[0].second + dy);
            for (std::size_t i = 1; i < points.size(); ++i)
                line.lineTo(points[i].first + dx, points[i].second + dy);
            g.setColour(themeColour(red ? ThemeColour::danger : ThemeColour::outlineHover));
            g.strokePath(line, roundStroke(1.6f));
        }
    }
    // The number starts 100 px in, which leaves 10 px after the 90 px sparkline, and it stays
    // there when no line is drawn so that the totals line up down the column.
    drawLeft(g, data ? utf8(logic::formatCount(total)) : utf8(dash), plain13,
             themeColour(data ? ThemeColour::textStrong : ThemeColour::textMuted),
             {box.getX() + 100, box.getY(), std::max(box.getWidth() - 100, 0), box.getHeight()}, false);
}

// A count of 0 gives the dash as well, so an average that rests on no ratings is not shown as 0.0.
void paintRatingCell(juce::Graphics& g, juce::Rectangle<int> box, double average, std::uint64_t count, bool data)
{
    if (!data || count == 0) {
        drawLeft(g, utf8(dash), plain13, themeColour(ThemeColour::textMuted), box, false);
        return;
    }
    drawRatingStar(g, {static_cast<float>(box.getX() + 6), static_cast<float>(box.getY() + box.getHeight() / 2)}, 6.0f,
                   1.0f);
    char text[32];
    // Rounding to tenths first sends halves upward: 4.25 becomes 42.5, then 43, and prints as 4.3,
    // where formatting the raw value could print 4.2.
    std::snprintf(text, sizeof text, "%.1f", std::round(average * 10.0) / 10.0);
    drawLeft(g, text, plain13, themeColour(ThemeColour::text),
             {box.getX() + 16, box.getY(), std::max(box.getWidth() - 16, 0), box.getHeight()}, false);
}

void paintTextCell(juce::Graphics& g, juce::Rectangle<int> box, const juce::String& text, ThemeColour colour)
{
    drawLeft(g, text, plain13, themeColour(colour), box, true);
}

// The weak look multiplies each colour's own alpha by 0.35, so an opaque 255 becomes 89 and a
// colour that is already translucent gets fainter still. It only signals that no menu item is
// enabled; the button still opens its menu.
void paintRowMenuButton(juce::Graphics& g, juce::Rectangle<int> box, bool strong)
{
    const float factor = strong ? 1.0f : 0.35f;
    const auto faded = [factor](ThemeColour c) {
        const auto colour = themeColour(c);
        return colour.withAlpha(static_cast<std::uint8_t>(std::min(255.0f, std::round(colour.getAlpha() * factor))));
    };
    const auto b = box.toFloat();
    g.setColour(faded(ThemeColour::outline));
    g.drawEllipse(b.getX() + 0.5f, b.getY() + 0.5f, std::max(b.getWidth() - 1.0f, 0.0f),
                  std::max(b.getHeight() - 1.0f, 0.0f), 1.0f);
    g.setColour(faded(ThemeColour::textMuted));
    // The three dots sit at -5, 0 and +5 px from the centre; the 1.3 is half their 2.6 px
    // diameter.
    for (int k = -1; k <= 1; ++k)
        g.fillEllipse(b.getCentreX() + 5.0f * k - 1.3f, b.getCentreY() - 1.3f, 2.6f, 2.6f);
}

juce::String drumSubtitle(const cs::QubSummary& row)
{
    return utf8(logic::drumAndArticulations(row));
}

juce::String countOf(std::uint64_t count)
{
    return utf8(logic::formatCount(count));
}

} // namespace

MySharesTable::MySharesTable(Owner& page, logic::MySharesModel& model, CommunityHooks& outward)
    : owner(page), shares(model), hooks(outward)
{
    setNameAndTitle(*this, "My Shares table");
}

std::unique_ptr<juce::AccessibilityHandler> MySharesTable::createAccessibilityHandler()
{
    return accessibilityFor(*this, juce::AccessibilityRole::table);
}

// The clip is passed on so that a repaint of a small or scrolled area draws only the rows it
// touches.
void MySharesTable::paint(juce::Graphics& g)
{
    paintRows(g, g.getClipBounds());
}

void MySharesTable::mouseDown(const juce::MouseEvent& event)
{
    click({event.x, event.y});
}

void MySharesTable::mouseMove(const juce::MouseEvent& event)
{
    // The sign is tested before the division because integer division truncates towards zero: a y
    // of -5 would otherwise give row 0 and light up the first row.
    int row = event.y < 0 ? -1 : event.y / rowHeight;
    if (row >= rowCount())
        row = -1;
    // Mouse moves arrive far more often than the row changes, so the repaint is kept for a real
    // change.
    if (row != hoverRow) {
        hoverRow = row;
        repaint();
    }
}

void MySharesTable::mouseExit(const juce::MouseEvent&)
{
    if (hoverRow != -1) {
        hoverRow = -1;
        repaint();
    }
}

// Both the header and the rows take their columns from here, which keeps the titles above their
// cells. Each side keeps an 18 px margin. On the SHARED tab the weights add up to 9.1, so a row
// 946 px wide has 910 px to share: the first column runs from 18 to 248, the second is 110 px
// wide, and the last ends at 928. The result has at least one column for either set, so callers
// may use back() unchecked.
std::vector<juce::Rectangle<int>> MySharesTable::columnLayout(juce::Rectangle<int> row) const
{
    std::vector<float> weights;
    if (shares.tab == MyTab::shared)
        for (const auto& column : sharedColumns)
            weights.push_back(column.weight);
    else
        for (const auto& column : accountColumns)
            weights.push_back(column.weight);
    float sum = 0.0f;
    for (float w : weights)
        sum += w;
    const float available = static_cast<float>(std::max(0, row.getWidth() - 36));
    float x = static_cast<float>(row.getX() + 18);
    std::vector<juce::Rectangle<int>> columns;
    for (float w : weights) {
        // The position is summed in floating point and rounded only for output, so rounding errors
        // don't pile up towards the right-hand columns.
        const float width = available * w / sum;
        columns.emplace_back(static_cast<int>(std::lround(x)), row.getY(), static_cast<int>(std::lround(width)),
                             std::max(0, row.getHeight()));
        x += width;
    }
    return columns;
}

// Only counts rows, without asking whether the list has been answered; listShowsRows decides that.
// The SHARED tab counts display rows, in which collections and their members are entries of their
// own.
int MySharesTable::rowCount() const
{
    switch (shares.tab) {
    case MyTab::shared: return static_cast<int>(shares.displayRows().size());
    case MyTab::got: return static_cast<int>(shares.got.rows.size());
    case MyTab::liked: return static_cast<int>(shares.liked.rows.size());
    }
    return 0;
}

juce::Rectangle<int> MySharesTable::menuButtonBounds(juce::Rectangle<int> row) const
{
    const auto last = columnLayout(row).back();
    return {last.getRight() - 28, row.getY() + row.getHeight() / 2 - 14, 28, 28};
}

// A collection entry gives null because its index points into the collections, not the rows, and
// an index past the end gives null too. The pointer leads into the model's own vector, so it must
// not be kept across a change of the rows.
const cs::MineRow* MySharesTable::rowOfEntry(const MySharesModel::Row& entry) const
{
    if (entry.kind == MySharesModel::RowKind::Collection || entry.index >= shares.mine.rows.size())
        return nullptr;
    return &shares.mine.rows[entry.index];
}

// The entry is found from the row's y position, so the rectangle must be in table coordinates,
// with its top at a multiple of rowHeight; a row moved elsewhere would get another entry's button.
// An empty rectangle means there is no button: the painter then skips it, and a click can't hit it
// because an empty rectangle contains no point.
juce::Rectangle<int> MySharesTable::actionButtonBounds(juce::Rectangle<int> row) const
{
    if (shares.tab != MyTab::shared)
        return {};
    const auto entries = shares.displayRows();
    const int index = row.getY() / rowHeight;
    if (index < 0 || index >= static_cast<int>(entries.size()))
        return {};
    const auto* share = rowOfEntry(entries[static_cast<std::size_t>(index)]);
    if (share == nullptr)
        return {};
    const auto action = shares.rowAction(*share);
    const auto label = logic::shareActionLabel(static_cast<std::uint8_t>(action));
    // Contact support is dropped when the owner doesn't offer it, and since painting and clicking
    // both come through here, the button is neither seen nor pressed.
    if (label.empty() || (action == logic::RowAction::contactSupport && !owner.offersSupport()))
        return {};
    // The text width is rounded up before the 24 px of padding is added, so a label of 61.2 px
    // gives a button of 86 px. It ends 6 px left of the menu button.
    const int width = static_cast<int>(std::ceil(textWidth(utf8(label), capsType))) + 24;
    const auto menu = menuButtonBounds(row);
    return {menu.getX() - width - 6, row.getY() + row.getHeight() / 2 - 14, width, 28};
}

// Null on the SHARED tab, whose rows are of another type, and for an index outside the list. The
// pointer leads into the model's list and lasts only as long as that list is unchanged.
const cs::AccountListRow* MySharesTable::accountRow(int index) const
{
    if (shares.tab == MyTab::shared || index < 0)
        return nullptr;
    const auto& rows = shares.tab == MyTab::got ? shares.got.rows : shares.liked.rows;
    return index < static_cast<int>(rows.size()) ? &rows[static_cast<std::size_t>(index)] : nullptr;
}

// Worked out again for both painting and clicking, since the label and its width follow the
// download's state. A label of 80.2 px gives 104.2, rounded up to 105; while downloading or in the
// library it gives 118.5, so 119. The pill grows leftwards from the column's right edge and is cut
// to the column's width, so it can't run into the date beside it.
juce::Rectangle<int> MySharesTable::statusPillBounds(int index) const
{
    const auto* row = accountRow(index);
    if (row == nullptr)
        return {};
    const auto label = utf8(shares.listItemLabel(shares.tab, *row));
    const auto action = shares.listItemAction(*row);
    float width = textWidth(label, TypeSpec{12.0f, 700, 1.0f}) + 24.0f;
    if (action == logic::GetAction::Downloading || action == logic::GetAction::InLibrary)
        width += 14.3f;
    const auto last = columnLayout({0, rowHeight * index, getWidth(), rowHeight}).back();
    const int w = std::min(static_cast<int>(std::ceil(width)), last.getWidth());
    return {last.getRight() - w, rowHeight * index + 14, w, 26};
}

// Chooses between rows and the message of paintState. An answered but empty list counts as having
// no rows, and on the SHARED tab either a share or a collection is enough.
bool MySharesTable::listShowsRows() const
{
    switch (shares.tab) {
    case MyTab::shared:
        return (shares.mineLoaded || shares.mineState == logic::ListState::ok) &&
               (!shares.mine.rows.empty() || !shares.mine.collections.empty());
    case MyTab::got: return listHasAnswer(shares.got) && !shares.got.rows.empty();
    case MyTab::liked: return listHasAnswer(shares.liked) && !shares.liked.rows.empty();
    }
    return false;
}

void MySharesTable::paintColumnHeader(juce::Graphics& g, juce::Rectangle<int> header) const
{
    const auto columns = columnLayout(header);
    for (std::size_t i = 0; i < columns.size(); ++i) {
        auto title =
            juce::String::fromUTF8(shares.tab == MyTab::shared ? sharedColumns[i].title : accountColumns[i].title);
        // Both account tabs use one column set, and column 5 shows the time stored with the entry,
        // so only its title has to differ.
        if (shares.tab == MyTab::liked && i == 5)
            title = "LIKED";
        paintText(g, title, capsType, ThemeColour::textMuted, columns[i], juce::Justification::centredLeft,
                  Overflow::Ellipsis);
    }
    g.setColour(themeColour(ThemeColour::divider));
    g.fillRect(header.getX(), header.getY() + 37, header.getWidth(), 1);
}

// Takes the clip in table coordinates. The background and divider are drawn before the cells, so
// the hover tint stays underneath the text.
void MySharesTable::paintRows(juce::Graphics& g, juce::Rectangle<int> clip)
{
    const int width = getWidth();
    if (!listShowsRows()) {
        paintState(g, {0, 0, width, getHeight()});
        return;
    }
    // Clicks test the message's button before the rows, so a box left from an earlier message
    // would swallow presses on the rows now in its place.
    stateButtonBox = {};
    const int count = rowCount();
    const auto entries = shares.displayRows();
    for (int i = 0; i < count; ++i) {
        const int y = rowHeight * i;
        // Rows wholly above the clip are skipped, and the first one below it ends the loop,
        // because the rows run downwards in order.
        if (y + rowHeight <= clip.getY())
            continue;
        if (y >= clip.getBottom())
            break;
        if (i == hoverRow) {
            g.setColour(themeColour(ThemeColour::outlineHover, 0x1A));
            g.fillRect(0, y, width, rowHeight);
        }
        g.setColour(themeColour(ThemeColour::divider));
        g.fillRect(0, y + rowHeight - 1, width, 1);
        const juce::Rectangle<int> row(0, y, width, rowHeight);
        if (shares.tab == MyTab::shared)
            paintSharedRow(g, row, entries[static_cast<std::size_t>(i)]);
        else if (const auto* account = accountRow(i))
            paintAccountRow(g, i, row, *account);
    }
    const bool answered = shares.tab == MyTab::shared ? shares.mineLoaded
                          : shares.tab == MyTab::got  ? shares.got.loaded
                                                      : shares.liked.loaded;
    const auto stale = shares.tab == MyTab::shared ? shares.mineLastResult
                       : shares.tab == MyTab::got  ? shares.got.lastResult
                                                   : shares.liked.lastResult;
    using logic::ListState;
    // Rows from an earlier answer stay on screen when a later request fails, and this line says
    // that they may be old. It sits 4 px below the last row and is 20 px high, so it shows only if
    // the component reaches at least 24 px past its rows. A signIn result adds no line.
    if (answered && (stale == ListState::offline || stale == ListState::unavailable || stale == ListState::failed)) {
        g.setColour(themeColour(ThemeColour::textMuted));
        g.setFont(makeFont(plain13));
        g.drawText(juce::String::fromUTF8(stale == ListState::offline
                                              ? "You’re offline. This may not be the latest."
                                              : "This may not be the latest: My Shares didn’t answer."),
                   0, count * rowHeight + 4, width, 20, juce::Justification::centred, true);
    }
}

// Besides drawing, this records the button's box and caption for click, so a new button can be
// pressed only once it has been painted.
void MySharesTable::paintState(juce::Graphics& g, juce::Rectangle<int> box)
{
    using logic::ListState;
    const bool emptyAnswer = shares.showEmpty(shares.tab);
    juce::String message, label;
    if (emptyAnswer) {
        message = juce::String::fromUTF8(shares.tab == MyTab::shared ? "You haven’t shared a QUB yet."
                                         : shares.tab == MyTab::got  ? "QUBs you get from the Community show here."
                                                                     : "QUBs you like show here.");
    } else {
        // A list that was loaded before is treated as ok whatever its latest state, and so gets
        // neither an error message nor a button here.
        const auto state = shares.tab == MyTab::shared ? (shares.mineLoaded ? ListState::ok : shares.mineState)
                           : shares.tab == MyTab::got  ? (shares.got.loaded ? ListState::ok : shares.got.state)
                                                       : (shares.liked.loaded ? ListState::ok : shares.liked.state);
        switch (state) {
        case ListState::notAsked: message = juce::String::fromUTF8("Loading…"); break;
        case ListState::ok: break;
        case ListState::offline:
            message = juce::String::fromUTF8("You’re offline. QUBs you already got still work.");
            label = "TRY AGAIN";
            break;
        case ListState::unavailable:
            message = juce::String::fromUTF8("The Community isn’t available right now.");
            label = "TRY AGAIN";
            break;
        case ListState::signIn:
            message = "Sign in to the Brontal store to see your shares.";
            label = "SIGN IN";
            break;
        case ListState::failed:
            message = juce::String::fromUTF8("My Shares didn’t load.");
            label = "TRY AGAIN";
            break;
        }
    }
    g.setColour(themeColour(ThemeColour::textMuted));
    g.setFont(makeFont(plain14));
    g.drawText(message, box.getX(), box.getY() + (box.getHeight() - 24) / 2 - 16, box.getWidth(), 24,
               juce::Justification::centred, true);
    stateButtonBox = {};
    // Stored even when empty; click compares it with the SIGN IN caption to choose what the button
    // does.
    stateButtonText = label;
    if (label.isEmpty())
        return;
    // The message sits just above the middle and the button just below. In a box 400 px high the
    // message covers 172 to 196 and the button 209 to 239.
    stateButtonBox = {box.getX() + box.getWidth() / 2 - 60, box.getY() + box.getHeight() / 2 + 24 - 15, 120, 30};
    drawPill(g, stateButtonBox.toFloat(), label, capsType, themeColour(ThemeColour::text),
             themeColour(ThemeColour::outline), std::nullopt);
}

// Handles the three kinds of entry: a collection, a member indented by 26 px, and a share on its
// own. The last two draw the same cells from a MineRow, while a collection has its figures put
// together from the model.
void MySharesTable::paintSharedRow(juce::Graphics& g, juce::Rectangle<int> row, const MySharesModel::Row& entry)
{
    const auto c = columnLayout(row);
    bool strong = false;
    if (entry.kind == MySharesModel::RowKind::Collection) {
        const auto& collection = shares.mine.collections[entry.index];
        const auto pill = shares.collectionStatusKind(collection);
        // One live member is enough to show figures, even when the collection's own status isn't
        // live.
        const bool data = collection.live_count > 0 || pill == RowStatus::live;
        const bool expanded = shares.expandedCollections.count(collection.id) != 0;
        g.setColour(themeColour(ThemeColour::text));
        g.fillPath(
            glyphPath(expanded ? GlyphKind::triangleDown : GlyphKind::chevronRight,
                      juce::Rectangle<float>(static_cast<float>(c[0].getX() - 4),
                                             static_cast<float>(row.getY() + row.getHeight() / 2 - 9), 18.0f, 18.0f),
                      22.0f));
        paintNameCell(g, {c[0].getX() + 20, c[0].getY(), std::max(c[0].getWidth() - 20, 0), c[0].getHeight()},
                      collection.wave, collection.drum, collection.name, utf8(shares.collectionSizeText(collection)));
        paintStatusPill(g, c[1], pill);
        paintTextCell(g, c[2], utf8(dash), ThemeColour::textMuted);
        paintGetsCell(g, c[3], shares.collectionGets30d(collection), pill == RowStatus::takenDown, data);
        std::uint64_t ratings = 0;
        double sum = 0.0;
        // Each member's average is weighted by its number of ratings, so that a rarely rated
        // member doesn't pull as hard as a popular one. Three ratings averaging 5.0 and one of 1.0
        // give 16 / 4 = 4.0, not the 3.0 of a plain mean.
        for (std::size_t m : shares.membersOf(collection)) {
            ratings += shares.mine.rows[m].rating.count;
            sum += shares.mine.rows[m].rating.count * shares.mine.rows[m].rating.avg;
        }
        // The zero test avoids a division by zero when no member has been rated; the cell then
        // shows its dash.
        paintRatingCell(g, c[4], ratings == 0 ? 0.0 : sum / static_cast<double>(ratings), ratings, data);
        paintTextCell(g, c[5], data ? countOf(collection.stats.likes) : utf8(dash), ThemeColour::text);
        // The later of the two times is used, so an entry whose updated time is 0 still shows when
        // it was created.
        paintTextCell(g, c[6],
                      utf8(logic::formatTimeAgo(std::max(collection.created, collection.updated), shares.nowSeconds)),
                      ThemeColour::textMuted);
        const auto open = shares.rowIsOpen(collection);
        strong = open.canView || open.canUnshare || shares.collectionCanDelete(collection);
    } else if (const auto* share = rowOfEntry(entry)) {
        const auto pill = shares.rowStatusKind(*share);
        // A version of 0 means there are no figures to show yet, so gets, rating and likes all
        // turn into dashes.
        const bool data = share->version > 0;
        auto name = c[0];
        if (entry.kind == MySharesModel::RowKind::CollectionMember)
            name = {name.getX() + 26, name.getY(), std::max(name.getWidth() - 26, 0), name.getHeight()};
        paintNameCell(g, name, share->wave, share->drum, share->name, drumSubtitle(*share));
        paintStatusPill(g, c[1], pill);
        paintTextCell(g, c[2], utf8(logic::versionText(*share)), ThemeColour::text);
        paintGetsCell(g, c[3], share->gets_30d, pill == RowStatus::takenDown, data);
        paintRatingCell(g, c[4], share->rating.avg, share->rating.count, data);
        paintTextCell(g, c[5], data ? countOf(share->likes) : utf8(dash), ThemeColour::text);
        paintTextCell(g, c[6], utf8(logic::formatTimeAgo(std::max(share->created, share->updated), shares.nowSeconds)),
                      ThemeColour::textMuted);
        const auto action = actionButtonBounds(row);
        if (!action.isEmpty()) {
            const auto kind = shares.rowAction(*share);
            const auto label = utf8(logic::shareActionLabel(static_cast<std::uint8_t>(kind)));
            // Only the fix gets the filled accent pill, which sets it apart from the outlined
            // actions.
            if (kind == logic::RowAction::fixIt)
                drawPill(g, action.toFloat(), label, capsType, themeColour(ThemeColour::textOnAccent),
                         themeColour(ThemeColour::accent), themeColour(ThemeColour::accent));
            else
                drawPill(g, action.toFloat(), label, capsType, themeColour(ThemeColour::text),
                         themeColour(ThemeColour::outline), std::nullopt);
        }
        const auto allowed = shares.rowCanUnshare(*share);
        // The menu button is drawn strong if at least one item of the row's menu would be enabled;
        // these are the same three questions that showRowMenu asks.
        strong = allowed.canView || allowed.canUnshare || shares.rowCanDelete(*share);
    }
    const auto& last = c.back();
    paintRowMenuButton(g, {last.getRight() - 28, row.getY() + row.getHeight() / 2 - 14, 28, 28}, strong);
}

// The index must be the one the account was read from, because statusPillBounds looks the entry up
// again by it.
void MySharesTable::paintAccountRow(juce::Graphics& g, int index, juce::Rectangle<int> row,
                                   const cs::AccountListRow& account)
{
    const auto c = columnLayout(row);
    paintNameCell(g, c[0], account.wave, account.drum, account.name, drumSubtitle(account));
    paintTextCell(g, c[1], utf8(account.handle), ThemeColour::text);
    paintTextCell(g, c[2], utf8(logic::versionText(account)), ThemeColour::text);
    paintRatingCell(g, c[3], account.rating.avg, account.rating.count, true);
    paintTextCell(g, c[4], countOf(account.likes), ThemeColour::text);
    paintTextCell(g, c[5], utf8(logic::formatTimeAgo(account.at, shares.nowSeconds)), ThemeColour::textMuted);
    const auto action = shares.listItemAction(account);
    drawActionPill(g, statusPillBounds(index).toFloat(), static_cast<std::uint8_t>(action),
                   utf8(shares.listItemLabel(shares.tab, account)), accountPillType,
                   shares.downloadOf(account.id).progress);
}

// The message's button is tested first, since it lies in the same area where rows would be. A
// press below the last row does nothing.
void MySharesTable::click(juce::Point<int> at)
{
    if (!stateButtonBox.isEmpty() && stateButtonBox.contains(at)) {
        if (stateButtonText == "SIGN IN") {
            owner.askSignIn();
        } else {
            // The retry only changes the model; the refresh and notify that follow let the owner
            // issue the request that is now due.
            shares.retryTab();
            owner.refreshAndNotify();
        }
        return;
    }
    if (at.y < 0)
        return;
    const int i = at.y / rowHeight;
    if (i >= rowCount())
        return;
    const juce::Rectangle<int> row(0, rowHeight * i, getWidth(), rowHeight);
    if (shares.tab == MyTab::shared)
        clickSharedRow(shares.displayRows()[static_cast<std::size_t>(i)], row, at);
    else
        clickAccountRow(i, at);
}

// The order of the tests matters: the menu button comes first, because a press anywhere else on a
// collection row opens or closes it. On other rows only the action button reacts.
void MySharesTable::clickSharedRow(const MySharesModel::Row& entry, juce::Rectangle<int> row, juce::Point<int> at)
{
    const auto last = columnLayout(row).back();
    if (juce::Rectangle<int>(last.getRight() - 28, row.getY() + 13, 28, 28).contains(at)) {
        showRowMenu(entry, menuButtonBounds(row));
        return;
    }
    if (entry.kind == MySharesModel::RowKind::Collection) {
        const auto& id = shares.mine.collections[entry.index].id;
        shares.toggleCollection(id);
        owner.refreshAndNotify();
        return;
    }
    const auto* share = rowOfEntry(entry);
    if (share == nullptr || !actionButtonBounds(row).contains(at))
        return;
    // Copied before any call goes out, because a callback may change the rows that share points
    // into.
    const std::string id = share->id, name = share->name;
    switch (shares.rowAction(*share)) {
    case logic::RowAction::shareNewVersion:
    case logic::RowAction::shareAgain:
        // Without a sharing hook the press has no effect.
        if (hooks.sharing != nullptr)
            hooks.sharing->shareNewVersion(id, name);
        break;
    case logic::RowAction::fixIt: owner.fixIt(id); break;
    case logic::RowAction::details: owner.showDetails(id); break;
    case logic::RowAction::contactSupport: owner.contactSupport(id); break;
    case logic::RowAction::none: break;
    }
}

// The pill acts on the download, while the rest of the row opens the QUB.
void MySharesTable::clickAccountRow(int index, juce::Point<int> at)
{
    const auto* account = accountRow(index);
    if (account == nullptr)
        return;
    // A copy, so the id stays valid if a call below changes the list that account points into.
    const std::string id = account->id;
    if (!statusPillBounds(index).contains(at)) {
        owner.openQub(id);
        return;
    }
    switch (shares.listItemAction(*account)) {
    case logic::GetAction::Get:
    case logic::GetAction::Update:
    case logic::GetAction::TryAgain:
        if (hooks.downloads != nullptr) {
            const auto answer = hooks.downloads->getQub(id);
            // A started download is noted in the model as queued at 0 right away, so the refresh
            // below can already show it. Of the other answers only signIn is acted on.
            if (answer == logic::GetAnswer::started)
                shares.noteDownload(id, {logic::DownloadView::Queued, 0});
            else if (answer == logic::GetAnswer::signIn)
                owner.askSignIn();
        }
        break;
    case logic::GetAction::SignIn: owner.askSignIn(); break;
    case logic::GetAction::Downloading:
    case logic::GetAction::InLibrary: break;
    }
    // Runs after every press on the pill, including the states that do nothing, so the page and
    // the row are brought up to date in each case.
    owner.refreshAndNotify();
}

// Actions that aren't allowed stay in the menu but are disabled, so its shape is the same for each
// row of a kind. The menu is asynchronous: this returns at once and the choice arrives later in
// the callback.
void MySharesTable::showRowMenu(const MySharesModel::Row& entry, juce::Rectangle<int> box)
{
    const bool isCollection = entry.kind == MySharesModel::RowKind::Collection;
    std::string id;
    juce::PopupMenu menu;
    if (isCollection) {
        const auto& collection = shares.mine.collections[entry.index];
        id = collection.id;
        const auto open = shares.rowIsOpen(collection);
        menu.addItem(viewItem, "View in Community", open.canView);
        menu.addItem(unshareItem, juce::String::fromUTF8("Unshare collection…"), open.canUnshare);
        menu.addSeparator();
        menu.addItem(deleteItem, juce::String::fromUTF8("Delete collection…"), shares.collectionCanDelete(collection));
    } else if (const auto* share = rowOfEntry(entry)) {
        id = share->id;
        const auto allowed = shares.rowCanUnshare(*share);
        menu.addItem(viewItem, "View in Community", allowed.canView);
        menu.addItem(unshareItem, juce::String::fromUTF8("Unshare…"), allowed.canUnshare);
        menu.addSeparator();
        menu.addItem(deleteItem, juce::String::fromUTF8("Delete…"), shares.rowCanDelete(*share));
    } else {
        // An entry that no longer has a row gets no menu at all.
        return;
    }
    // The menu's target area is given in screen coordinates, even though the menu itself is placed
    // inside the editor's root component.
    const auto area = localAreaToGlobal(box);
    // The table may be deleted while the menu is open; the safe pointer then turns null and the
    // callback stops. The id is captured by value for a similar reason, as the rows can change in
    // the meantime.
    juce::Component::SafePointer<MySharesTable> self(this);
    menu.showMenuAsync(
        juce::PopupMenu::Options().withTargetScreenArea(area).withParentComponent(&edit::findEditorRoot(*this)),
        [self, id, isCollection](int result) {
            if (self == nullptr || result == 0)
                return;
            // Unshare and delete only ask the page, which puts its confirmation in between, so
            // nothing is removed from here directly.
            auto& page = self->owner;
            if (result == viewItem && isCollection)
                page.openCollection(id);
            else if (result == viewItem)
                page.openQub(id);
            else if (result == unshareItem)
                page.askUnshare(id, isCollection);
            else if (result == deleteItem)
                page.askDelete(id, isCollection);
        });
}

} // namespace bt6::ui::community
