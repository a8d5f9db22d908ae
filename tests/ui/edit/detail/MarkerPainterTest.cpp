/*
 * Checks that MarkerPainter gives, pixel for pixel, the picture that simple drawing gives. A fixed
 * crowd of markers is drawn twice on equal backgrounds: once by paintPlainly, the reference, and
 * once by the painter together with a StemRows that puts off some of the stems. Both routes take
 * their sizes, lane and stem alpha from the same painter, so the comparison is about how things
 * are drawn and not about the metrics. samePixels then compares the two images for each mix of
 * kit, corner radius and scale.
 */
#include "ui/edit/detail/MarkerPainter.h"

#include "ui/widgets/theme/Paint.h"
#include "ui/widgets/theme/RoundedClip.h"

#include <gtest/gtest.h>

#include <random>

namespace bt6::ui::edit {
namespace {

/// A marker as the lane's picture describes it, drawn with nothing but the renderer's own calls.
void paintPlainly(juce::Graphics& g, const MarkerPainter& painter, const logic::MarkerView& marker)
{
    const auto& metrics = painter.metrics;
    const auto x = static_cast<float>(marker.x), tipY = static_cast<float>(metrics.headY(marker.velocity));
    const auto xScale = static_cast<float>(metrics.xScale), yScale = static_cast<float>(metrics.yScale);
    const float stemWidth = marker.selected ? 1.6f : 1.0f;
    // The stem runs from the tip of the head to the bottom of the lane, centred on x: at x = 10 an
    // unselected stem covers 9.5 to 10.5, a selected one 9.2 to 10.8.
    juce::Rectangle stem(x - stemWidth / 2.0f, tipY, stemWidth, static_cast<float>(metrics.height) - tipY);
    const auto stemColour = themeColour(marker.crossed ? ThemeColour::danger : ThemeColour::positive);
    g.setColour(stemColour.withAlpha(marker.selected ? 0.95f : 0.65f));
    // removeFromTop also shortens the stem, so the second fill starts where this one ends. If they
    // overlapped, the translucent colours would blend twice there.
    g.fillRect(stem.removeFromTop(7.0f * yScale));
    g.setColour(stemColour.withAlpha(marker.selected ? 0.95f : painter.stemAlpha));
    g.fillRect(stem);

    const auto halfWidth = static_cast<float>(metrics.headHalfWidth(marker.velocity));
    const auto headHeight = static_cast<float>(metrics.headHeight(marker.velocity));
    const juce::Rectangle head(x - halfWidth, tipY - headHeight, 2.0f * halfWidth, headHeight);
    const auto triangleIn = [](juce::Rectangle<float> box) {
        juce::Path triangle;
        triangle.addTriangle(box.getTopLeft(), box.getTopRight(), {box.getCentreX(), box.getBottom()});
        return triangle;
    };
    // A crossed marker ends here with its two strokes and gets neither lane shape nor ring, even
    // when it is selected.
    if (marker.crossed) {
        g.setColour(themeColour(ThemeColour::danger, marker.selected ? 255 : 230));
        g.drawLine({head.getTopLeft(), head.getBottomRight()}, 1.6f);
        g.drawLine({head.getTopRight(), head.getBottomLeft()}, 1.6f);
        return;
    }
    // The cast picks JUCE's 8-bit alpha, where 217 of 255 is about 85 %. A plain int would fit the
    // float overload equally well and be ambiguous.
    g.setColour(accentColour(painter.accentLane).withAlpha(static_cast<std::uint8_t>(marker.selected ? 255 : 217)));
    g.fillPath(triangleIn(head));
    if (Theme::instance().isColourSafe() && painter.accentLane == 1) {
        // Lane 1's shape is a square.
        g.setColour(accentColour(painter.accentLane));
        g.fillRect(squareAround({head.getRight() + 4.0f, head.getCentreY()}, 6.0f));
    }
    if (marker.selected) {
        // The negative trim moves the top edge up: at a yScale of 1 the ring's box reaches 4.5
        // pixels above the head's box but only 3 below it.
        const auto ring = head.expanded(3.0f * xScale, 3.0f * yScale).withTrimmedTop(-1.5f * yScale);
        g.setColour(themeColour(ThemeColour::textStrong).withAlpha(0.75f));
        g.strokePath(triangleIn(ring), juce::PathStrokeType(1.2f));
    }
}

/// Crowded markers of every kind, some of them over the edges and the rounded corners.
std::vector<logic::MarkerView> crowd(int width, std::uint32_t seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> across(-12.0, width + 12.0);
    std::uniform_real_distribution<float> loudness(0.05f, 1.0f);
    std::vector<logic::MarkerView> markers;
    // Markers 0, 17, 34 and so on are crossed, and 0, 29, 58 and so on selected. As 17 * 29 is
    // 493, only marker 0 is both.
    for (int i = 0; i < 400; ++i)
        markers.push_back(
            {.x = across(random), .velocity = loudness(random), .crossed = i % 17 == 0, .selected = i % 29 == 0});
    // Four markers of full velocity sit right at the edges: for a width of 300 at 0.3, 2.5, 299.3
    // and 296.8, with only the first selected.
    for (const double x : {0.3, 2.5, width - 0.7, width - 3.2})
        markers.push_back({.x = x, .velocity = 1.0f, .selected = x < 1.0});
    return markers;
}

// Equality is exact, with no tolerance for rounding. The bounds come from the first image, so both
// must have the same size, as the two pictures of a pass do.
bool samePixels(const juce::Image& a, const juce::Image& b)
{
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt(x, y) != b.getPixelAt(x, y))
                return false;
    return true;
}

TEST(MarkerPainter, PaintsWhatTheRenderersOwnCallsPaint)
{
    constexpr int width = 300, height = 170;
    const auto markers = crowd(width, 11);
    // One StemRows serves all the passes, so anything it kept from a pass of another scale or
    // format would show as a difference in a later one.
    StemRows stems;
    // Numbers the twelve passes: 0 to 7 run without the colour-safe palette, 8 to 11 with it, and
    // these last four all have kit true and so accent lane 1.
    int pass = 0;
    for (const bool kit : {true, false, true})
        for (const float radius : {0.0f, 6.0f})
            for (const float scale : {1.0f, 2.0f}) {
                // The last pass draws the lanes' shapes beside the heads, as the colour-safe palette does.
                Theme::instance().setColourSafe(pass++ >= 8);
                // Windows are painted without an alpha channel.
                const auto format = scale > 1.0f ? juce::Image::RGB : juce::Image::ARGB;
                SCOPED_TRACE(testing::Message()
                             << "kit " << kit << ", corner radius " << radius << ", scale " << scale);
                const MarkerPainter painter{logic::MarkerMetrics::of(width, height, kit, false, {}), kit ? 1 : -1,
                                            0.4f};
                const auto picture = [&](auto paintAll) {
                    // Naming the software image type keeps JUCE from using a native one, whose
                    // renderer may round differently on each platform.
                    juce::Image image(format, static_cast<int>(width * scale), static_cast<int>(height * scale), true,
                                      juce::SoftwareImageType());
                    juce::Graphics g(image);
                    g.addTransform(juce::AffineTransform::scale(scale));
                    g.fillAll(themeColour(ThemeColour::plot));
                    const juce::Rectangle<float> lane(0.0f, 0.0f, static_cast<float>(width),
                                                      static_cast<float>(height));
                    paint::paintInsideRounded(g, radius > 0.0f ? lane : juce::Rectangle<float>(), radius,
                                              [&] { paintAll(g); });
                    return image;
                };
                const auto plain = picture([&](juce::Graphics& g) {
                    for (const auto& marker : markers)
                        paintPlainly(g, painter, marker);
                });
                // As the lane paints them: the stems where only stems fall are filled row by row at the end.
                const auto painted = picture([&](juce::Graphics& g) {
                    stems.begin(g);
                    // All head areas are reserved before the first marker is painted, since a
                    // later marker's head may cover an earlier marker's stem. With reserving and
                    // painting in one loop, that stem could be put off to the end and land on top
                    // of the head.
                    for (const auto& marker : markers)
                        stems.reserve(g, painter.headArea(marker).toFloat());
                    for (const auto& marker : markers)
                        painter.paint(g, marker, &stems);
                    stems.finish();
                });
                EXPECT_TRUE(samePixels(painted, plain));
            }
    // The theme is one object for the whole process, so the palette is switched back for the tests
    // that run afterwards.
    Theme::instance().setColourSafe(false);
}

} // namespace
} // namespace bt6::ui::edit
