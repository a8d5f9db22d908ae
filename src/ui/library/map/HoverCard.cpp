/*
 * Works out the box, texts and fonts of a small card beside a map dot, then paints them.
 * layoutHoverCard does all measuring and placing and keeps the result in a HoverCard;
 * paintHoverCard only reads it, using the fonts the widths were measured with. A default card is
 * not valid and paints nothing.
 */
#include "ui/library/map/HoverCard.h"

#include "core/Utf8.h"
#include "ui/library/map/DrumIcons.h"
#include "ui/widgets/sets/QubEntry.h"
#include "ui/widgets/theme/Paint.h"

#include <algorithm>
#include <cmath>

namespace bt6::ui::library {
namespace {

constexpr TypeSpec nameType = type::buttonSmall;
constexpr TypeSpec detailType = type::bodySmall;
constexpr float cardHeight = 26.0f;
constexpr float edgeInset = 4.0f;
constexpr int textColumnLeft = 32;
constexpr int textColumnRoom = 42;
constexpr int detailGap = 6;

} // namespace

bool HoverCard::nameIsCut() const noexcept
{
    // Both widths are whole pixels, so a single missing pixel already counts as cut.
    return valid && static_cast<float>(nameWidth) - static_cast<float>(nameArea.getWidth()) > 0.5f;
}

juce::String communityCardDetail(const QubEntry& entry)
{
    // The community record tells whether its details are still on the way; its text names the author.
    if (entry.communityFlag)
        return "Details on the way";
    if (!entry.communityText.empty())
        return "by " + core::utf8(entry.communityText);
    return {};
}

HoverCard layoutHoverCard(const QubEntry& entry, int lane, bool community, juce::Point<float> dot, int paneWidth,
                          int paneHeight)
{
    HoverCard card;
    card.valid = true;
    card.unclassified = entry.isArticulationRow;
    card.iconLane = lane;
    card.name = core::utf8(entry.name);
    if (community) {
        if (card.name.isEmpty())
            card.name = "Community QUB";
        card.detail = communityCardDetail(entry);
    }
    card.nameFont = makeFont(nameType);
    card.detailFont = makeFont(detailType);

    const int nameWidth = textWidthCeil(card.name, card.nameFont);
    const int detailRoom = community ? textWidthCeil(card.detail, card.detailFont) + detailGap : 0;
    card.nameWidth = nameWidth;
    // The 42 px are the 32 before the text and 10 after it. A name of 100 px gives a card of 142,
    // unless the pane less 8 px is narrower.
    const float width =
        std::min(static_cast<float>(std::max(paneWidth - 8, 1)), static_cast<float>(nameWidth + detailRoom + 42));

    // The card goes to the right of the dot and above it, and is pushed back inside the pane. In a
    // pane 300 wide, a card of 142 for a dot at x = 250 moves from 264 to 154. The inner max keeps
    // the upper limit from falling below the lower one, which std::clamp does not allow.
    const float x = std::clamp(dot.x + 14.0f, edgeInset, std::max(paneWidth - width - edgeInset, edgeInset));
    const float y =
        std::clamp(dot.y - cardHeight - 8.0f, edgeInset, std::max(paneHeight - cardHeight - edgeInset, edgeInset));
    card.card = {x, y, width, cardHeight};

    const auto box = card.card.toNearestInt();
    // Rounding treats position and size separately, so a dot at a fraction of a pixel does not
    // change the column's width.
    const int column = std::max(box.getWidth() - textColumnRoom, 0);
    card.nameArea = {box.getX() + textColumnLeft, box.getY(), column, static_cast<int>(cardHeight)};
    if (community) {
        // The name comes before the detail. In a column of 100, a name of 80 leaves the detail 100
        // - 86 = 14 px; a name of 100 leaves it none, and paintHoverCard skips it.
        card.nameArea.setWidth(std::min(column, nameWidth));
        const int detailLeft = card.nameArea.getRight() + detailGap;
        card.detailArea = {detailLeft, box.getY(), std::max(column - (detailLeft - card.nameArea.getX()), 0),
                           static_cast<int>(cardHeight)};
    }
    return card;
}

void paintHoverCard(juce::Graphics& g, const HoverCard& card)
{
    if (!card.valid)
        return;
    // 13 is half the card's height, the largest radius that still makes sense for its ends.
    fillAndStrokeThemed(g, card.card, std::min(13.0f, Theme::cornerRadius), ThemeColour::popup, ThemeColour::outline);
    const auto icon = drumIconForLane(card.iconLane, card.unclassified);
    // The 18 px icon is centred in the height of 26 and ends 6 px before the text column.
    drawDrumIcon(g, {card.card.getX() + 8.0f, card.card.getY() + 4.0f, 18.0f, 18.0f}, static_cast<int>(icon),
                 themeColour(ThemeColour::accent));

    g.setFont(card.nameFont);
    g.setColour(themeColour(ThemeColour::textStrong));
    g.drawText(card.name, card.nameArea, juce::Justification::centredLeft, true);
    if (card.detail.isNotEmpty() && !card.detailArea.isEmpty()) {
        g.setFont(card.detailFont);
        g.setColour(themeColour(ThemeColour::textMuted));
        g.drawText(card.detail, card.detailArea, juce::Justification::centredLeft, true);
    }
}

} // namespace bt6::ui::library
