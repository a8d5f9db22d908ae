/*
 * Paints a vertical fader from back to front: groove, fill, scale ticks, thumb. `paintControl`
 * derives the sizes from the bounds, and the thumb, the top of the fill and the ticks all get
 * their height from `yInGroove`, so they line up.
 */
#include "ui/widgets/sliders/B6Fader.h"

#include "ui/widgets/theme/Paint.h"

namespace bt6::ui::widgets {
namespace {

constexpr int fullRangeDragPixels = 125;

float yInGroove(juce::Rectangle<float> groove, double proportion)
{
    // Y grows downwards, so proportion 0 is the bottom and 1 the top: in a groove from 10 to 110,
    // 0.25 lies at 85.
    return groove.getBottom() - groove.getHeight() * static_cast<float>(std::clamp(proportion, 0.0, 1.0));
}

void paintTick(juce::Graphics& g, juce::Rectangle<float> groove, double proportion, bool major)
{
    // Ticks shrink to the room beside the groove. With the groove at x = 8 a major tick is 5 long,
    // from 1 to 6; with almost no room none is drawn.
    const float length = std::min(major ? 6.0f : 3.5f, groove.getX() - 3.0f);
    if (length <= 0.5f)
        return;

    const auto across = groove.withY(std::round(yInGroove(groove, proportion))).withHeight(1.0f);
    g.setColour(themeColour(major ? ThemeColour::text : ThemeColour::outline));
    g.fillRect(across.withWidth(length).withRightX(groove.getX() - 2.0f));
    g.fillRect(across.withWidth(length).withX(groove.getRight() + 2.0f));
    if (major) {
        g.setColour(themeColour(ThemeColour::textStrong, 0x73));
        // The major mark also crosses the groove, one pixel in from each side.
        g.fillRect(across.reduced(1.0f, 0.0f));
    }
}

} // namespace

B6Fader::B6Fader(const juce::String& name) : B6Slider(name, LinearVertical)
{
    // Without snapping a drag counts from where it began, and the sensitivity below sets how many
    // pixels span the range.
    setSliderSnapsToMousePosition(false);
    setMouseDragSensitivity(fullRangeDragPixels);
}

void B6Fader::paintControl(juce::Graphics& g)
{
    const auto box = getLocalBounds().toFloat();
    const float thumbHeight = std::clamp(std::round(0.14f * box.getHeight()), 14.0f, 22.0f);
    const float grooveWidth = std::clamp(std::round(0.24f * box.getWidth()), 5.0f, 8.0f);
    // Shorter than the box by one thumb, so the thumb fits at both ends: a height of 100 gives a
    // thumb of 14 and a groove from 7 to 93.
    const auto groove = box.withSizeKeepingCentre(grooveWidth, box.getHeight() - thumbHeight);
    const float thumbY = yInGroove(groove, valueToProportionOfLength(getValue()));

    fillAndStrokeThemed(g, groove, grooveWidth / 2.0f, ThemeColour::background, ThemeColour::divider);
    // At the minimum the thumb's centre lies below the inset bottom, which leaves no height and no
    // fill.
    if (const auto fill = groove.reduced(1.5f).withTop(thumbY); fill.getHeight() > 1.0f) {
        g.setColour(accentColour(accentLane).withAlpha(std::uint8_t{0xeb}));
        g.fillRoundedRectangle(fill, fill.getWidth() / 2.0f);
    }
    paintScale(g, groove);
    paintThumb(g, box.withY(thumbY - thumbHeight / 2.0f).withHeight(thumbHeight));
}

void B6Fader::paintScale(juce::Graphics& g, juce::Rectangle<float> groove)
{
    // A range of 0 to 1 gets five even ticks, while -60 to 6 goes on to the decibel marks.
    if (getMinimum() >= std::min(0.0, getMaximum())) {
        for (const double proportion : {0.0, 0.25, 0.5, 0.75, 1.0})
            paintTick(g, groove, proportion, false);
        return;
    }

    // Placed by the slider's own value mapping, so a mark sits where the thumb's centre would for
    // that value, even in a skewed range.
    for (const int db : {6, 0, -6, -12, -24, -48})
        if (db >= getMinimum() && db <= getMaximum())
            paintTick(g, groove, valueToProportionOfLength(db), db == 0);
}

void B6Fader::paintThumb(juce::Graphics& g, juce::Rectangle<float> thumb) const
{
    constexpr float radius = 3.5f;
    const auto state = visualState(*this);
    // Hover and press add up to 0.22, which brightens the top by 0.44 in all and eases the
    // bottom's darkening from 0.24 to 0.13.
    const float lift = (state.hover ? 0.06f : 0.0f) + (state.down ? 0.16f : 0.0f);
    const auto cap = themeColour(ThemeColour::thumb);

    // The shadow lies 1.5 px lower and is painted first, so the cap covers all but its edge.
    g.setColour(themeColour(ThemeColour::background, 0x8c));
    g.fillRoundedRectangle(thumb.expanded(0.5f, 0.0f).translated(0.0f, 1.5f), radius);
    g.setGradientFill(juce::ColourGradient::vertical(cap.brighter(0.22f + lift), cap.darker(0.24f - 0.5f * lift), thumb));
    g.fillRoundedRectangle(thumb, radius);
    g.setColour(themeColour(state.hover || state.down ? ThemeColour::outlineHover : ThemeColour::outline));
    strokeInside(g, thumb, radius);

    const auto paintLine = [&](float y, float inset) { g.fillRect(thumb.reduced(inset, 0.0f).withY(y).withHeight(1.0f)); };
    const float gripOffset = std::round(0.26f * thumb.getHeight());
    g.setColour(themeColour(ThemeColour::textStrong, 0x24));
    paintLine(thumb.getY() + 1.0f, radius);
    g.setColour(themeColour(ThemeColour::background, 0x47));
    paintLine(thumb.getCentreY() - gripOffset, 5.0f);
    paintLine(thumb.getCentreY() + gripOffset, 5.0f);

    g.setColour(accentColour(accentLane));
    g.fillRoundedRectangle(thumb.withSizeKeepingCentre(thumb.getWidth() - 6.0f, 2.0f), 1.0f);
}

} // namespace bt6::ui::widgets
