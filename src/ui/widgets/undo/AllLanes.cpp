/*
 * Supports moving one control for all lanes at once: it derives the matching parameter ids, words
 * the tooltip hint, and tracks Alt and the pointer for the badge. Mouse and modifier events all
 * end in one update, which repaints the control or reports the change of key. The mirroring of
 * values is not done here; the callback only tells the owner that Alt went down or up.
 */
#include "ui/widgets/undo/AllLanes.h"

#include "core/Lane.h"
#include "ui/widgets/theme/Paint.h"

#include <algorithm>

namespace bt6::ui {

std::vector<std::string> siblingLaneParamIds(std::string_view id)
{
    const auto dot = id.find('.');
    const auto ownWord = id.substr(0, dot);
    // Without a dot, `ownWord` is the whole id, so the missing dot is tested by itself. An id that
    // ends at its first dot names no parameter and is refused too.
    if (dot == std::string_view::npos || dot + 1 == id.size() || std::ranges::count(core::laneWords, ownWord) == 0)
        return {};

    std::vector<std::string> siblings;
    // The tail keeps its dot, so "kick.eq.low" puts ".eq.low" after each other lane word.
    for (const auto word : core::laneWords)
        if (word != ownWord)
            siblings.push_back(std::string(word).append(id.substr(dot)));
    return siblings;
}

juce::String withAllLanesHint(const juce::String& tooltip)
{
    // The gesture is made with Alt held, which is the key's name on this platform.
    const juce::String hint = "Alt-drag: all lanes.";
    if (tooltip.isEmpty())
        return hint;
    // An existing hint is left alone, so adding it again changes nothing.
    return tooltip.endsWith(hint) ? tooltip : tooltip + "\n" + hint;
}

void addAllLanesDragHint(juce::SettableTooltipClient& client)
{
    client.setTooltip(withAllLanesHint(client.getTooltip()));
}

void paintAllLanesBadge(juce::Graphics& g, juce::Rectangle<float> badge)
{
    constexpr float thickness = 1.1f;
    // A 9 by 9 badge gets a radius of 2.34 and centres 2.94 from its edges. The extra 0.6 holds
    // the outer half of the 1.1 stroke, which would otherwise cross the edge.
    const float radius = 0.26f * std::min(badge.getWidth(), badge.getHeight());
    const auto centres = badge.reduced(radius + 0.6f);

    g.setColour(themeColour(ThemeColour::accent, 0x99));
    g.drawEllipse(squareAround(centres.getTopLeft(), 2.0f * radius), thickness);
    g.drawEllipse(squareAround(centres.getBottomRight(), 2.0f * radius), thickness);
    g.drawLine({centres.getTopLeft(), centres.getBottomRight()}, thickness);
}

AllLanesKey::AllLanesKey(juce::Component& owner, const bool& enabledFlag, std::function<void()> onChange)
    : control(owner), enabled(enabledFlag), onGestureChange(std::move(onChange))
{}

void AllLanesKey::paintBadge(juce::Graphics& g) const
{
    if (showsBadge())
        paintAllLanesBadge(g, juce::Rectangle(control.getWidth() - 10, 1, 9, 9).toFloat());
}

void AllLanesKey::update(juce::ModifierKeys modifiers, bool nowHovering)
{
    // Both must be read before the fields change, since they are compared with the new state
    // below.
    const bool showedBadge = showsBadge(), wasHeld = altHeld;
    altHeld = modifiers.isAltDown();
    hovering = nowHovering;

    if (showsBadge() != showedBadge)
        control.repaint();
    // Entering or leaving the control with Alt unchanged does not call back; a change of Alt does,
    // even when the pointer is elsewhere.
    if (enabled && altHeld != wasHeld && onGestureChange)
        onGestureChange();
}

} // namespace bt6::ui
