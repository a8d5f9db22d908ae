/*
 * Places and paints the head of a collection's page. getAllBounds sizes the pill from the model's
 * current label and action, and the caller passes that rectangle to paintCollectionHeader, which
 * fits the name and the meta line between the back pill and it. Nothing is stored here, so a
 * changed label or action moves the pill the next time the bounds are asked for.
 */
#include "ui/community/CollectionHeader.h"

#include "core/Utf8.h"
#include "ui/community/DrawingKit.h"
#include "ui/widgets/theme/Paint.h"

#include <algorithm>
#include <cmath>

namespace bt6::ui::community {
namespace {

using core::utf8;

constexpr TypeSpec pillType = type::button;
constexpr TypeSpec titleType = type::heading;
constexpr TypeSpec metaType = type::bodySmall;

bool showsProgressIcon(std::uint8_t action)
{
    return action == static_cast<std::uint8_t>(logic::GetAction::Downloading) ||
           action == static_cast<std::uint8_t>(logic::GetAction::InLibrary);
}

} // namespace

juce::Rectangle<int> getAllBounds(const logic::CommunityModel& model, int paneWidth, int paneHeight)
{
    const auto label = utf8(model.getAllLabel());
    float inner = textWidth(label, pillType) + 24.0f;
    // The states drawn with a progress icon need 18.7 more for it beside the label.
    if (showsProgressIcon(model.getAllAction()))
        inner += 18.7f;
    const int d = static_cast<int>(std::ceil(inner)) + 12;
    // The right edge stays put while the label grows leftwards: in a pane 800 wide a pill of 100
    // starts at 694 and ends at 794.
    const int x = std::max(paneWidth - 12, 0) + 6 - d;
    // Centres the 34 high pill in a band of at most 56, so a tall pane gives y = 28 - 17 = 11.
    const int y = std::min(std::max(paneHeight, 0), 56) / 2 - 17;
    return {x, y, d, 34};
}

juce::String collectionMetaLine(const logic::CollectionSummary& collection)
{
    juce::StringArray items;
    if (!collection.handle.empty())
        items.add(utf8("by " + collection.handle));
    if (collection.count != 0)
        items.add(utf8(logic::formatCount(collection.count) + (collection.count == 1 ? " QUB" : " QUBs")));
    if (!collection.description.empty())
        items.add(utf8(collection.description));
    return items.joinIntoString(juce::String::fromUTF8("  \xc2\xb7  "));
}

void paintCollectionHeader(juce::Graphics& g, const logic::CommunityModel& model, int backPillRight,
                           juce::Rectangle<int> getAll)
{
    const int x0 = backPillRight + 16;
    const int w = getAll.getX() - 16 - x0;
    g.setColour(themeColour(ThemeColour::textStrong));
    g.setFont(makeFont(titleType).withHeight(24.0f));
    g.drawText(utf8(model.collection().summary().name), juce::Rectangle<int>{x0, 4, w, 28},
               juce::Justification::centredLeft, true);
    paintText(g, collectionMetaLine(model.collection().summary()), metaType, ThemeColour::textMuted, {x0, 32, w, 18},
              juce::Justification::centredLeft, Overflow::Ellipsis);
    const auto action = model.getAllAction();
    drawActionPill(g, getAll.toFloat(), action, utf8(model.getAllLabel()), pillType, model.getAllProgress());
}

} // namespace bt6::ui::community
