/*
 * Paints a horizontal slider in layers: empty track, fill, thumb. `paintControl` turns the value
 * into one x position that both the fill and the thumb use, so they meet.
 */
#include "ui/widgets/sliders/B6HSlider.h"

#include "ui/widgets/theme/Paint.h"

namespace bt6::ui::widgets {
namespace {

constexpr float trackHeight = 4.0f;
constexpr float trackRadius = trackHeight / 2.0f;

} // namespace

B6HSlider::B6HSlider(const juce::String& name, FillStyle style) : B6Slider(name, LinearHorizontal), fillStyle(style) {}

void B6HSlider::paintControl(juce::Graphics& g)
{
    constexpr float radius = thumbRadius;
    const auto box = getLocalBounds().toFloat();
    // Leaves a thumb radius free at each end: a width of 114 gives a track of 100 from x = 7. The
    // lower bound keeps a tiny control from getting a negative width.
    const auto track = box.withSizeKeepingCentre(std::max(box.getWidth() - 2.0f * radius, 0.0f), trackHeight);
    const float thumbX = track.getX() + track.getWidth() * linearProportion();

    g.setColour(themeColour(ThemeColour::faint));
    g.fillRoundedRectangle(track, trackRadius);
    paintFill(g, track, thumbX);
    // In a control narrower than the thumb, this keeps the dot from being cut off at the left.
    paintGlowDot(g, {std::max(thumbX, radius), track.getCentreY()}, 2.0f * radius);
}

void B6HSlider::paintFill(juce::Graphics& g, juce::Rectangle<float> track, float thumbX) const
{
    const auto accent = accentColour(accentLane);
    if (fillStyle == FillStyle::bipolar) {
        const float centreX = track.getCentreX();
        g.setColour(themeColour(ThemeColour::outline));
        g.fillRect(track.withSizeKeepingCentre(1.0f, 10.0f));
        g.setColour(accent.withMultipliedAlpha(0.75f));
        // Starts at whichever of thumb and centre is further left. The minimum of 1 px keeps a
        // mark at the centre value.
        g.fillRoundedRectangle(track.withX(std::min(thumbX, centreX)).withWidth(std::max(std::abs(thumbX - centreX), 1.0f)),
                               trackRadius);
        return;
    }

    const auto filled = track.withRight(thumbX);
    if (filled.getWidth() <= 0.5f)
        return;
    if (fillStyle == FillStyle::gradient)
        g.setGradientFill(juce::ColourGradient::horizontal(accent.withAlpha(std::uint8_t{0x4c}), accent, filled));
    else
        g.setColour(themeColour(ThemeColour::textMuted));
    g.fillRoundedRectangle(filled, trackRadius);
}

} // namespace bt6::ui::widgets
