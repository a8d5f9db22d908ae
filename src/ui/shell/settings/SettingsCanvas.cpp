/*
 * Lays the settings cards out in two to five columns and paints their frames, while the rows on
 * them are child components. setRoom() gives the width and least height, and layOut() then settles
 * the real height from the tallest column. Each row gets a callback to refresh() of the whole
 * canvas, which lays out again only when some row's height no longer fits what it wants.
 */
#include "ui/shell/settings/SettingsCanvas.h"

#include "ui/widgets/theme/Paint.h"

namespace bt6::ui::shell {
namespace {

constexpr int firstColumnX = 24;
constexpr int firstCardY = 8;
constexpr int cardGap = 20;
constexpr int cardHeaderHeight = 50;
constexpr int cardFooterHeight = 12;
constexpr int narrowestColumnPitch = 580;
constexpr int fewestColumns = 2;
constexpr int mostColumns = 5;

// Two and five columns use the places fixed in the card, which must be valid indexes for that
// count. In between, the card goes to the shortest column, the leftmost on a tie: ends of 300, 208
// and 208 give column 1.
int columnFor(const SettingsCard& card, const std::vector<int>& columnEnds)
{
    if (columnEnds.size() == fewestColumns)
        return card.narrowColumn;
    if (columnEnds.size() == mostColumns)
        return card.widestColumn;
    return static_cast<int>(std::ranges::min_element(columnEnds) - columnEnds.begin());
}

} // namespace

SettingsCanvas::SettingsCanvas(SettingsModel& model) : TitledComponent("Settings cards")
{
    for (const auto& spec : settingsCards()) {
        Card card{spec};
        for (const auto& row : spec.rows)
            addAndMakeVisible(*card.rows.emplace_back(SettingsRowView::create(row, spec.accentLane, model, [this] { refresh(); })));
        cards.push_back(std::move(card));
    }
}

void SettingsCanvas::refresh()
{
    bool heightsChanged = false;
    for (const auto& card : cards) {
        for (const auto& row : card.rows) {
            row->refresh();
            // Asked after the row's own refresh, which may change the height it wants.
            heightsChanged |= row->getHeight() != row->wantedHeight();
        }
    }
    if (heightsChanged)
        layOut();
}

void SettingsCanvas::setRoom(int width, int newLeastHeight, int newContentWidth)
{
    leastHeight = newLeastHeight;
    contentWidth = newContentWidth;
    setSize(width, getHeight());
    layOut();
}

void SettingsCanvas::layOut()
{
    // A content width of 1800 leaves 1796, which gives 3 columns with a pitch of 598 and cards 578
    // wide. At 900 the room is raised to 1160, so there are still 2 columns.
    const int room = std::max(contentWidth - 4, fewestColumns * narrowestColumnPitch);
    const int columnCount = std::min(room / narrowestColumnPitch, mostColumns);
    const int pitch = room / columnCount;

    std::vector<int> columnEnds(static_cast<std::size_t>(columnCount), firstCardY);
    for (auto& card : cards) {
        const int column = columnFor(card.spec, columnEnds);
        auto& end = columnEnds[static_cast<std::size_t>(column)];
        card.layOut(firstColumnX + column * pitch, end, pitch - cardGap);
        end = card.bounds.getBottom() + cardGap;
    }

    constexpr int shadowRoom = 6;
    // Each column end includes the gap for a next card; it is taken off again and replaced by room
    // for the shadow.
    setSize(getWidth(), std::max(std::ranges::max(columnEnds) - cardGap + shadowRoom, leastHeight));
    repaint();
}

std::vector<juce::Rectangle<int>> SettingsCanvas::cardBounds() const
{
    std::vector<juce::Rectangle<int>> bounds;
    for (const auto& card : cards)
        bounds.push_back(card.bounds);
    return bounds;
}

void SettingsCanvas::paint(juce::Graphics& g)
{
    for (const auto& card : cards)
        card.paint(g);
}

void SettingsCanvas::Card::layOut(int x, int y, int width)
{
    int rowTop = y + cardHeaderHeight;
    for (const auto& row : rows) {
        row->setBounds(x, rowTop, width, row->wantedHeight());
        rowTop = row->getBottom();
    }
    // With y at 8 and rows of 60 and 100, the rows end at 218 and the card is 222 high.
    bounds = {x, y, width, rowTop + cardFooterHeight - y};
}

void SettingsCanvas::Card::paint(juce::Graphics& g) const
{
    const auto face = bounds.toFloat();
    paintSoftShadow(g, face, Theme::cardRadius);
    fillAndStrokeThemed(g, face, Theme::cardRadius, ThemeColour::backgroundAlt, ThemeColour::outline);

    const auto accent = accentColour(spec.accentLane);
    g.setColour(accent);
    g.setFont(makeFont(type::tab));
    g.drawText(spec.title, bounds.reduced(SettingsRowView::margin, 9).withHeight(25), juce::Justification::centredLeft, false);
    g.setColour(accent.withAlpha(0.65f));
    g.fillRect(face.reduced(12.0f, 0.0f).withY(face.getY() + 40.75f).withHeight(2.5f));
}

} // namespace bt6::ui::shell
