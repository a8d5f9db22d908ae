/*
 * Draws a lane's mark beside its name and makes the whole header one button that selects the lane.
 */
#include "ui/mix/strips/StripHeader.h"

#include "ui/widgets/theme/Paint.h"

namespace bt6::ui::mix {

void paintLaneGlyph(juce::Graphics& g, juce::Rectangle<float> area, int lane)
{
    // Maps fractions of the area to points, so the shapes scale with it: at(0.5, 0) is the middle
    // of the top edge, at(1, 1) the bottom right corner.
    const auto at = [area](float x, float y) { return area.getRelativePoint(x, y); };
    const float bar = 0.3f * area.getWidth();

    switch (lane) {
    case core::Lane::Kick: return g.fillEllipse(area);
    case core::Lane::Snare: return g.fillRect(area);
    case core::Lane::Hat: return g.fillPath(polyline({at(0.5f, 0.0f), at(1.0f, 1.0f), at(0.0f, 1.0f)}));
    case core::Lane::Toms:
        return g.fillPath(polyline({at(0.5f, 0.0f), at(1.0f, 0.5f), at(0.5f, 1.0f), at(0.0f, 0.5f)}));
    case core::Lane::Ride:
        // Two chevrons, each half the area wide: the first has its tip at the middle, the second
        // at the right edge.
        for (const float x : {0.0f, 0.5f})
            g.strokePath(polyline({at(x, 0.0f), at(x + 0.5f, 0.5f), at(x, 1.0f)}), juce::PathStrokeType(1.6f));
        return;
    case core::Lane::Crash:
        // Two crossed bars make a plus. In a mark 7 pixels wide each is 2.1 pixels thick.
        g.fillRect(area.withSizeKeepingCentre(bar, area.getHeight()));
        return g.fillRect(area.withSizeKeepingCentre(area.getWidth(), bar));
    default: return;
    }
}

StripHeader::StripHeader(StripHost& host, int laneIndex) : Button("Strip header"), lane(laneIndex)
{
    setButtonText(host.laneName(lane));
    setTitle(host.laneName(lane) + " header");
    setMouseCursor(juce::MouseCursor::PointingHandCursor);
    // The lambda keeps a reference to the host, which must therefore outlive the button.
    onClick = [&host, laneIndex] { host.selectLane(laneIndex); };
}

void StripHeader::paintButton(juce::Graphics& g, bool, bool)
{
    auto area = getLocalBounds().reduced(2, 0);
    const auto mark = area.removeFromLeft(7).withSizeKeepingCentre(7, 7).toFloat();
    g.setColour(accentColour(lane));
    // The plain disc tells lanes apart by colour alone, so the colour-safe theme draws a shape per
    // lane instead.
    Theme::instance().isColourSafe() ? paintLaneGlyph(g, mark, lane) : g.fillEllipse(mark);
    paintText(g, getButtonText(), type::heading, ThemeColour::textStrong, area.withTrimmedLeft(6),
              juce::Justification::centredLeft, Overflow::Ellipsis);
}

} // namespace bt6::ui::mix
