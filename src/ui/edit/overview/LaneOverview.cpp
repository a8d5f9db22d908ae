/*
 * Draws the lanes as stacked rows, with or without a window onto the timeline. With no window,
 * waves and labels of the whole timeline are baked into a background image; with one, the image
 * holds just the plain rows, and the row cache draws waves over it at each paint. The setters
 * therefore choose between dropping the image, repainting everything and repainting a strip.
 * Clicks and wheel turns are passed on through callbacks.
 */
#include "ui/edit/overview/LaneOverview.h"

#include "core/text/Capitals.h"
#include "ui/widgets/sets/QubDrag.h"
#include "ui/widgets/theme/Paint.h"
#include "ui/widgets/theme/RoundedClip.h"

namespace bt6::ui::edit {

LaneOverview::LaneOverview() : TitledComponent("LaneOverview") {}

void LaneOverview::invalidateBackground()
{
    // The next paint sees the missing key and renders the image again.
    backgroundKey.reset();
    repaint();
}

void LaneOverview::setCurrentLane(int lane)
{
    if (std::exchange(currentLane, lane) != lane)
        invalidateBackground();
}

void LaneOverview::setAudibleLanes(unsigned mask)
{
    if (std::exchange(audibleLanes, mask) != mask)
        invalidateBackground();
}

void LaneOverview::setFixedScale(bool shouldBeFixed)
{
    if (std::exchange(fixedScale, shouldBeFixed) != shouldBeFixed)
        repaint();
}

void LaneOverview::setDropLane(int lane)
{
    if (std::exchange(dropLane, lane) != lane)
        repaint();
}

void LaneOverview::setClipShape(juce::Rectangle<float> shape, float radius)
{
    // The comparison must come before the members are overwritten.
    if (std::pair(clipShape, clipRadius) != std::pair(shape, radius))
        repaint();
    clipShape = shape;
    clipRadius = radius;
}

void LaneOverview::setWindow(std::int64_t start, std::int64_t end)
{
    // A start at or past the end stands for no window, which shows the whole timeline.
    const auto shown = start < end ? juce::Range(start, end) : juce::Range<std::int64_t>();
    const auto before = std::exchange(window, shown);
    // Gaining or losing the window changes whether waves belong in the image; merely moving it
    // does not.
    if (before.isEmpty() != shown.isEmpty())
        invalidateBackground();
    else if (before != shown)
        repaint();
}

void LaneOverview::setRowPeaks(int row, const PeakData& peaks, std::int64_t newTimelineSamples)
{
    if (!core::isLane(row))
        return;

    const auto changed = waves[row].setPeaks(peaks);
    // Cached columns before the first changed sample can stay.
    if (changed)
        cache.peaksChangedFrom(row, changed->getStart());

    const auto length = std::max<std::int64_t>(newTimelineSamples, 0);
    const bool stretched = std::exchange(timelineSamples, length) != length;
    // Without a window the waves are in the image, and a new length rescales them all. With one, a
    // new length alone needs no repaint.
    if (window.isEmpty() && (changed || stretched))
        invalidateBackground();
    else if (changed)
        repaintRange(*changed);
}

void LaneOverview::setPlayLimit(std::int64_t playhead, std::int64_t stamp)
{
    // A negative playhead lifts the limit. The same stamp moves the current limit, and another
    // stamp starts a new one with fresh floors.
    if (playhead < 0) {
        if (std::exchange(playLimit, std::nullopt))
            repaint();
    } else if (playLimit && playLimit->stamp == stamp) {
        // The strip spans both playhead positions in either order, so a jump back is repainted
        // too.
        if (const auto before = std::exchange(playLimit->sample, playhead); before != playhead && !window.isEmpty())
            repaintRange(juce::Range<std::int64_t>::between(before, playhead));
    } else {
        playLimit = PlayLimit{playhead, stamp};
        // What each row already covered at the start stays visible, wherever the playhead goes.
        std::ranges::transform(waves, playLimit->rowFloor.begin(), &RowWave::coverage);
        repaint();
    }
}

std::int64_t LaneOverview::rowValidEnd(int row) const
{
    if (!playLimit || !core::isLane(row))
        return std::numeric_limits<std::int64_t>::max();
    // With floor 5000 and coverage 9000, a playhead at 3000 gives 5000, at 7000 gives 7000 and at
    // 12000 gives 9000.
    return std::max(playLimit->rowFloor[row], std::min(playLimit->sample, waves[row].coverage()));
}

// Call this only while a window is set: an empty one makes the samples per pixel zero, and xOf()
// divides by it.
void LaneOverview::repaintRange(juce::Range<std::int64_t> samples)
{
    const auto plot = plotArea();
    if (plot.isEmpty())
        return;

    const double spp = static_cast<double>(window.getLength()) / plot.getLength();
    const auto xOf = [&](std::int64_t sample, int margin) {
        const double x = plot.getStart() + static_cast<double>(sample - window.getStart()) / spp + margin;
        // Clamping while still a double keeps samples far outside the window from overflowing the
        // int.
        return static_cast<int>(std::clamp<double>(x, plot.getStart(), plot.getEnd()));
    };
    const int reach = peakDecimationFor(spp) + 1;
    repaint(getLocalBounds().withLeft(xOf(samples.getStart(), -reach)).withRight(xOf(samples.getEnd(), reach)));
}

float LaneOverview::opacityOf(int lane) const
{
    // Bit n stands for lane n: a mask of 5 shows lanes 0 and 2 in full and dims the others.
    return (audibleLanes >> lane & 1u) != 0 ? 1.0f : disabledOpacity;
}

void LaneOverview::paintLabel(juce::Graphics& g, int lane) const
{
    const auto places = geometry();
    g.setColour(accentColour(lane).withMultipliedAlpha(opacityOf(lane)));
    g.setFont(makeFont(type::heading));
    g.drawText(core::asciiUpper(core::laneNames[lane]),
               places.row(lane).withX(places.xOf(12.0f)).withWidth(places.xOf(300.0f)).getSmallestIntegerContainer(),
               juce::Justification::centredLeft, false);
}

void LaneOverview::renderBackground(const BackgroundKey& key)
{
    const auto& places = key.geometry;
    // The image has physical pixels, so it stays sharp on scaled displays; the transform below
    // lets the drawing go on in logical units.
    const auto pixels = (getLocalBounds().toFloat() * key.pixelScale).getSmallestIntegerContainer();
    background = juce::Image(juce::Image::ARGB, pixels.getWidth(), pixels.getHeight(), true);
    backgroundKey = key;

    juce::Graphics g(background);
    g.addTransform(juce::AffineTransform::scale(key.pixelScale));
    g.fillAll(themeColour(ThemeColour::plot));
    for (int lane = 0; lane < core::laneCount; ++lane) {
        const auto row = places.row(lane);
        const auto fill = [&](juce::Rectangle<float> area, std::uint8_t alpha) {
            g.setColour(accentColour(lane).withAlpha(alpha));
            g.fillRect(area);
        };
        if (lane == currentLane) {
            fill(row, 18);
            fill(row.withWidth(places.xOf(3.0f)), 230);
        }
        fill(row.withSizeKeepingCentre(row.getWidth(), 0.8f).withLeft(places.xOf(96.0f)), 51);
    }

    const auto plot = places.plotArea();
    for (int lane = 0; lane < core::laneCount && window.isEmpty(); ++lane) {
        waves[lane].draw(g,
                         {.samples = {0.0, static_cast<double>(timelineSamples)},
                          .columnCount = plot.getLength(),
                          .left = static_cast<float>(plot.getStart()),
                          .centreY = places.row(lane).getCentreY(),
                          .amplitude = places.amplitude()},
                         accentColour(lane), opacityOf(lane) * rowOpacity(lane == currentLane), {0, plot.getLength()});
        paintLabel(g, lane);
    }

    g.setColour(themeColour(ThemeColour::outline));
    g.fillRect(places.row(0).withY(places.yOf(127.0f)).withHeight(1.0f));
}

void LaneOverview::paint(juce::Graphics& g)
{
    if (getLocalBounds().isEmpty())
        return;

    // Holds only what can change without a setter call. The current lane, audible lanes and peaks
    // are absent, so their setters must drop the image themselves.
    const BackgroundKey key{geometry(), g.getInternalContext().getPhysicalPixelScaleFactor(),
                            Theme::instance().isColourSafe()};
    if (backgroundKey != key)
        renderBackground(key);

    const RowCache::View view{key.geometry, window, key.pixelScale, key.colourSafe, currentLane};
    const bool showsRows = !window.isEmpty() && !plotArea().isEmpty();
    if (showsRows)
        cache.update(view);

    const ScopedDisabledLayer layer(g, *this);
    paint::paintInsideRounded(g, clipShape, clipRadius, [&] {
        g.setOpacity(1.0f);
        // Undoes the pixel scale: at a scale of 2, an image 200 wide covers 100 units.
        g.drawImageTransformed(background, juce::AffineTransform::scale(1.0f / key.pixelScale));
        for (int lane = 0; lane < core::laneCount && showsRows; ++lane)
            cache.drawRow(g, view, lane, rowValidEnd(lane), opacityOf(lane));
        // A second pass, so that no row's wave lies over a label.
        for (int lane = 0; lane < core::laneCount && showsRows; ++lane)
            paintLabel(g, lane);
    });
}

void LaneOverview::paintOverChildren(juce::Graphics& g)
{
    if (!core::isLane(dropLane))
        return;
    const auto target = geometry().row(dropLane).reduced(1.0f);
    widgets::paintDropHighlight(g, target, cornerRadiusFor(target));
}

std::optional<int> LaneOverview::laneAt(float y) const
{
    const float rows = y / geometry().rowHeight();
    // Rows are numbered by rounding down: y 55 at row height 20 is 2.75, hence lane 2. Points
    // above the first row or below the last give nothing.
    return rows >= 0.0f && rows < core::laneCount ? std::optional(static_cast<int>(rows)) : std::nullopt;
}

void LaneOverview::mouseUp(const juce::MouseEvent& event)
{
    if (const auto lane = laneAt(event.position.y); isEnabled() && lane && *lane != currentLane)
        juce::NullCheckedInvocation::invoke(onLaneClicked, *lane);
}

void LaneOverview::mouseWheelMove(const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    if (!isEnabled() || !onWheel)
        return;

    const auto shareRightOf = [&](double left) {
        // The width check avoids dividing by zero when the component is no wider than the label
        // column.
        return getWidth() > left ? std::clamp((event.position.x - left) / (getWidth() - left), 0.0, 1.0) : 0.0;
    };
    const double share = shareRightOf(geometry().labelWidth());
    const auto shown = window.isEmpty() ? juce::Range<std::int64_t>(0, timelineSamples) : window;

    // A window is that of the detail lane, which spans the label column too.
    onWheel(shown.getStart() + std::llround(static_cast<double>(shown.getLength()) * share),
            window.isEmpty() ? share : shareRightOf(0.0), wheel.deltaX, wheel.deltaY);
}

} // namespace bt6::ui::edit
