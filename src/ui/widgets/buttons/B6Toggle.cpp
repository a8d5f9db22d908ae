/*
 * Paints the switch and reports pointer and modifier events to allLanesKey as well as to the base
 * class. Where a handler does both, the key comes first: the base class may fire the click inside
 * mouseUp, and owners then ask isAllLanesGesture(), which must already reflect that event.
 */
#include "ui/widgets/buttons/B6Toggle.h"

#include "ui/widgets/services/Accessibility.h"
#include "ui/widgets/theme/Paint.h"

namespace bt6::ui::widgets {

B6Toggle::B6Toggle(const juce::String& name)
{
    setNameAndTitle(*this, name);
}

void B6Toggle::paintButton(juce::Graphics& g, bool highlighted, bool)
{
    constexpr float aspect = 11.0f / 6.0f;
    const ScopedDisabledLayer layer(g, *this);
    const auto box = getLocalBounds().toFloat();
    // The track keeps its 11:6 shape inside whatever bounds it gets. A box of 44 by 30 allows a
    // height of 24, so the unit is 1 and the track is centred with 3 left over above and below.
    const float height = std::min(box.getWidth() / aspect, box.getHeight()), unit = height / 24.0f;
    const auto track = box.withSizeKeepingCentre(height * aspect, height);
    const float radius = cornerRadiusFor(track, Theme::pillRadius);
    const bool hovered = highlighted && isEnabled();

    // In that example the inset leaves 38 by 18, so the handle is 18 across and rests against the
    // right end when on, the left end when off.
    auto travel = track.reduced(3.0f * unit);
    const float diameter = travel.getHeight();
    if (getToggleState()) {
        const auto accent = themeColour(ThemeColour::accent);
        const auto handle = travel.removeFromRight(diameter);
        g.setColour(hovered ? accent.brighter(0.06f) : accent);
        g.fillRoundedRectangle(track, radius);
        // The glow goes over the filled track but under the handle, so this order matters.
        paintGlow(g, handle, diameter / 2.0f, accent.brighter(0.5f), 2.0f * unit, 0.3f);
        g.setColour(themeColour(ThemeColour::handleOnAccent));
        g.fillEllipse(handle);
    } else {
        fillAndStrokeThemed(g, track, radius, ThemeColour::well,
                            hovered ? ThemeColour::outlineHover : ThemeColour::outline);
        g.setColour(themeColour(ThemeColour::text));
        g.fillEllipse(travel.removeFromLeft(diameter));
    }
    // The badge is painted last so that neither track nor handle covers it.
    allLanesKey.paintBadge(g);
}

void B6Toggle::mouseMove(const juce::MouseEvent& event)
{
    allLanesKey.mouseOver(event);
}

void B6Toggle::mouseEnter(const juce::MouseEvent& event)
{
    allLanesKey.mouseOver(event);
    ToggleButton::mouseEnter(event);
}

void B6Toggle::mouseExit(const juce::MouseEvent& event)
{
    allLanesKey.mouseLeft(event);
    ToggleButton::mouseExit(event);
}

void B6Toggle::mouseDown(const juce::MouseEvent& event)
{
    allLanesKey.mouseOver(event);
    ToggleButton::mouseDown(event);
}

void B6Toggle::mouseDrag(const juce::MouseEvent& event)
{
    allLanesKey.mouseOver(event);
    ToggleButton::mouseDrag(event);
}

void B6Toggle::mouseUp(const juce::MouseEvent& event)
{
    allLanesKey.mouseOver(event);
    ToggleButton::mouseUp(event);
}

void B6Toggle::modifierKeysChanged(const juce::ModifierKeys& modifiers)
{
    allLanesKey.modifiersChanged(modifiers);
    ToggleButton::modifierKeysChanged(modifiers);
}

} // namespace bt6::ui::widgets
