/*
 * Builds and strokes the paths of a waveform and copies pixels between images. outlineOf walks the
 * two heights of each edge, and bodyOf closes that line along the base so that it can be filled.
 * strokeWithHalo lays the fill down first, then the glow from strokeHalo, and the line on top.
 */
#include "ui/edit/waves/WavePaint.h"

#include "ui/widgets/theme/Paint.h"

#include <cstring>

namespace bt6::ui::edit {

juce::Colour waveColour(int lane) noexcept
{
    return lane < 0 ? juce::Colour(0xFFF2C14E) : Theme::instance().laneColour(lane);
}

juce::Colour waveFillColour(juce::Colour outline) noexcept
{
    return outline.interpolatedWith(themeColour(ThemeColour::plot), 0.18f).withAlpha(1.0f);
}

juce::Path outlineOf(const ColumnEdges& edges, int first, int last, float left, float baseY)
{
    const auto pointAt = [&](int edge, const std::vector<float>& heights) {
        return juce::Point(left + static_cast<float>(edge), baseY - heights[static_cast<std::size_t>(edge)]);
    };
    juce::Path path;
    // Room for two lines at each edge, at three values a line, with some to spare for the lines
    // that bodyOf adds.
    path.preallocateSpace(6 * (last - first + 3));
    path.startNewSubPath(pointAt(first, edges.edgeMax));
    for (int edge = first + 1; edge <= last; ++edge) {
        const auto arrival = pointAt(edge, edges.edgeLeft), departure = pointAt(edge, edges.edgeMax);
        // For heights 3, 5, 2 the line reaches edge 1 at 3 and steps up to 5; at edge 2 both
        // heights are 5, so it goes straight on and slopes down to 2 at edge 3.
        path.lineTo(arrival);
        if (edge < last && departure != arrival)
            path.lineTo(departure);
    }
    return path;
}

juce::Path bodyOf(const ColumnEdges& edges, int first, int last, float left, float baseY)
{
    auto path = outlineOf(edges, first, last, left, baseY);
    path.lineTo(left + static_cast<float>(last), baseY);
    path.lineTo(left + static_cast<float>(first), baseY);
    path.closeSubPath();
    return path;
}

void strokeWithHalo(juce::Graphics& g, const juce::Path& path, juce::Colour colour, HaloOptions options)
{
    if (options.fill) {
        g.setColour(colour.withMultipliedAlpha(options.fillAlpha));
        g.fillPath(path);
    }
    if (options.halo)
        strokeHalo(g, path, colour, false);
    g.setColour(colour);
    g.strokePath(path, roundStroke(1.0f));
}

void strokeHalo(juce::Graphics& g, const juce::Path& path, juce::Colour colour, bool shifted)
{
    g.setColour(colour.withMultipliedAlpha(0.25f));
    g.strokePath(path, roundStroke(4.0f), juce::AffineTransform::translation(shifted ? 2.0f : 0.0f, 0.0f));
}

juce::Rectangle<int> copyImageRegion(const juce::Image& source, juce::Image& destination, juce::Rectangle<int> area)
{
    area = area.getIntersection(source.getBounds()).getIntersection(destination.getBounds());
    if (area.isEmpty())
        return {};

    // Both images must be ARGB, as the rows are copied as raw four-byte pixels. They go one by one
    // because the two line strides can differ.
    const juce::Image::BitmapData from(source, area.getX(), area.getY(), area.getWidth(), area.getHeight());
    const juce::Image::BitmapData to(destination, area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                                     juce::Image::BitmapData::writeOnly);
    for (int row = 0; row < area.getHeight(); ++row)
        std::memcpy(to.getLinePointer(row), from.getLinePointer(row),
                    static_cast<std::size_t>(area.getWidth()) * sizeof(juce::PixelARGB));
    return area;
}

} // namespace bt6::ui::edit
