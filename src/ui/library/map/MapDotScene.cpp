/*
 * Turns a scene snapshot into a picture of the dot layer and draws it into a graphics context.
 * takePalette has to fill the colour fields first; paintDots then ranks the current group's dots,
 * picks a colour for each and blends them pixel by pixel into an image at device resolution. The
 * order of painting decides what ends up on top: dots of other groups, then the current group,
 * then community rings. Painting reads the scene and writes to an image of its own.
 */
#include "ui/library/map/MapDotScene.h"

#include "ui/library/model/LibraryLanes.h"
#include "ui/widgets/theme/Theme.h"

#include <algorithm>
#include <cmath>

namespace bt6::ui::library {
namespace {

constexpr juce::uint8 otherDotAlpha = 140;
constexpr float outlineWidth = 1.5f;
constexpr float haloWidth = 2.0f;

juce::Colour laneColourOf(const MapDotScene& scene, int lane)
{
    return scene.laneColours[static_cast<std::size_t>(std::clamp(lane, 0, core::laneCount - 1))];
}

const ContrastPair& lanePairOf(const MapDotScene& scene, int lane)
{
    return scene.lanePairs[static_cast<std::size_t>(std::clamp(lane, 0, core::laneCount - 1))];
}

/// How much of a pixel whose centre lies `distance` from a circle's centre the circle's disc covers.
float discCoverage(float radius, float distance)
{
    // A ramp one pixel wide, centred on the edge, does the antialiasing: with radius 7, a pixel
    // 6.5 away is fully covered, one at 7 gets 0.5 and one at 7.5 gets 0.
    return std::clamp(radius - distance + 0.5f, 0.0f, 1.0f);
}

float ringCoverage(float inner, float outer, float distance)
{
    // Needs inner <= outer; the difference then stays within 0..1.
    return discCoverage(outer, distance) - discCoverage(inner, distance);
}

/// Draws the dots straight into an image of device pixels. A path fill costs an edge table over the whole clip,
/// which on ten thousand dots takes far longer than a frame; each dot here touches only its own pixels.
class DotRaster {
public:
    // The size is rounded up so that a fractional scale does not cut off the last row or column,
    // and is at least 1 so that an empty pane still gets a valid image. The image starts out
    // transparent.
    DotRaster(const MapDotScene& scene, float pixelScale)
        : scene(scene), scale(pixelScale),
          image(juce::Image::ARGB, std::max(1, static_cast<int>(std::ceil(scene.width * pixelScale))),
                std::max(1, static_cast<int>(std::ceil(scene.height * pixelScale))), true, juce::SoftwareImageType()),
          pixels(image, juce::Image::BitmapData::readWrite), radius(dotRadius(scene.compact) * pixelScale)
    {}

    const juce::Image& picture() const { return image; }

    juce::Point<float> at(double x, double y) const { return (view.toPane(x, y) * scale).toFloat(); }

    /// Halo (dark palettes only), the filled dot, then its outline in the background colour.
    void dot(juce::Point<float> p, juce::Colour colour)
    {
        const auto fill = colour.getPixelARGB();
        // A quarter of the fill's alpha: 255 gives 64, and 140 gives 35.
        const auto halo =
            colour.withAlpha(static_cast<juce::uint8>(std::min(255L, std::lround(colour.getAlpha() / 4.0))))
                .getPixelARGB();
        const auto edge = scene.background.getPixelARGB();
        // At scale 1 with radius 7 the halo spans 7 to 9 and the outline 6.25 to 7.75, so the
        // outline, blended last, covers the fill's rim and the halo's inner part. The halo's outer
        // edge reaches furthest and so bounds the pixel walk.
        const float haloInner = radius + scale * (1.0f - haloWidth / 2.0f), haloOuter = haloInner + scale * haloWidth;
        const float edgeInner = radius - scale * outlineWidth / 2.0f, edgeOuter = edgeInner + scale * outlineWidth;
        forEachPixel(p, haloOuter, [&](juce::PixelARGB& pixel, float d) {
            if (scene.darkPalette)
                blend(pixel, halo, ringCoverage(haloInner, haloOuter, d));
            blend(pixel, fill, discCoverage(radius, d));
            blend(pixel, edge, ringCoverage(edgeInner, edgeOuter, d));
        });
    }

    /// A hollow ring: a wide one in the background colour under a thin one in the colour.
    void ring(juce::Point<float> p, juce::Colour colour)
    {
        const auto base = scene.background.getPixelARGB(), line = colour.getPixelARGB();
        const float r = radius + 0.75f * scale;
        const float baseHalf = 1.75f * scale, lineHalf = outlineWidth / 2.0f * scale;
        forEachPixel(p, r + baseHalf, [&](juce::PixelARGB& pixel, float d) {
            blend(pixel, base, ringCoverage(r - baseHalf, r + baseHalf, d));
            blend(pixel, line, ringCoverage(r - lineHalf, r + lineHalf, d));
        });
    }

private:
    template <typename Shade>
    void forEachPixel(juce::Point<float> centre, float reach, Shade&& shade)
    {
        // The box is clamped to the image, so a dot wholly outside leaves an empty loop and one on
        // the border is drawn in part.
        const int x0 = std::max(0, static_cast<int>(std::floor(centre.x - reach - 1.0f)));
        const int y0 = std::max(0, static_cast<int>(std::floor(centre.y - reach - 1.0f)));
        const int x1 = std::min(pixels.width - 1, static_cast<int>(std::ceil(centre.x + reach + 1.0f)));
        const int y1 = std::min(pixels.height - 1, static_cast<int>(std::ceil(centre.y + reach + 1.0f)));
        for (int y = y0; y <= y1; ++y) {
            auto* row = reinterpret_cast<juce::PixelARGB*>(pixels.getLinePointer(y));
            const float dy = static_cast<float>(y) + 0.5f - centre.y;
            for (int x = x0; x <= x1; ++x) {
                const float dx = static_cast<float>(x) + 0.5f - centre.x;
                const float d = std::sqrt(dx * dx + dy * dy);
                // Beyond reach + 0.5 discCoverage is 0, so the box's corners can be skipped.
                if (d < reach + 0.5f)
                    shade(row[x], d);
            }
        }
    }

    // Takes the colour by value because its alpha is scaled here, while the callers reuse the same
    // colour for the next pixel.
    static void blend(juce::PixelARGB& pixel, juce::PixelARGB colour, float coverage)
    {
        if (coverage <= 0.0f)
            return;
        colour.multiplyAlpha(static_cast<int>(coverage * 255.0f + 0.5f));
        pixel.blend(colour);
    }

    // Members are initialised in this order: pixels maps the memory of image and so has to follow
    // it. The scene is held by reference and must outlive the raster.
    const MapDotScene& scene;
    const float scale;
    const MapView view = scene.view();
    juce::Image image;
    juce::Image::BitmapData pixels;
    const float radius;
};

} // namespace

void MapDotScene::takePalette(int lane, bool groupColouring)
{
    const auto& theme = Theme::instance();
    colourSafe = theme.isColourSafe();
    darkPalette = true; // This theme has no light palette.
    groupColours = groupColouring;
    background = themeColour(ThemeColour::plot);
    muted = themeColour(ThemeColour::laneNeutral);
    for (int i = 0; i < core::laneCount; ++i)
        laneColours[static_cast<std::size_t>(i)] = theme.laneColour(i);
    laneAccent = theme.laneColour(std::clamp(lane, 0, core::laneCount - 1));
    // Reads muted, background and colourSafe, which therefore have to be set above.
    lanePair = contrastPair(laneAccent, muted, background, colourSafe);
    // dotColour reads these pairs when both group colouring and the colour-safe palette are on;
    // otherwise a fixed white and grey pair fills the slots.
    for (int i = 0; i < core::laneCount; ++i)
        lanePairs[static_cast<std::size_t>(i)] =
            groupColours && colourSafe ? contrastPair(laneColours[static_cast<std::size_t>(i)], muted, background, true)
                                       : ContrastPair{juce::Colours::white, juce::Colour(0xFF808080u), 0.0};
}

std::vector<double> rankFractions(const MapDotScene& scene)
{
    std::vector<std::pair<double, std::size_t>> keyed;
    for (std::size_t i = 0; i < scene.dots.size(); ++i)
        if (!scene.dots[i].unclassified && scene.dots[i].rankKey >= 0)
            keyed.emplace_back(scene.dots[i].rankKey, i);
    // Without a single usable rank key, distance from the focus ranks the dots instead. It is
    // negated so that the nearest dot sorts last and gets fraction 1.
    if (keyed.empty())
        for (std::size_t i = 0; i < scene.dots.size(); ++i)
            if (!scene.dots[i].unclassified)
                keyed.emplace_back(-std::hypot(scene.dots[i].x - scene.focusX, scene.dots[i].y - scene.focusY), i);
    // Equal keys fall back to the dot's index, so the order does not vary between paints.
    std::sort(keyed.begin(), keyed.end());

    std::vector<double> fractions(scene.dots.size(), -1.0);
    const std::size_t m = keyed.size();
    // Fractions follow the place in the order, not the size of the key: keys 10, 40 and 90 give 0,
    // 0.5 and 1. A lone dot gets 1, which also avoids dividing by zero.
    for (std::size_t k = 0; k < m; ++k)
        fractions[keyed[k].second] = m == 1 ? 1.0 : static_cast<double>(k) / static_cast<double>(m - 1);
    return fractions;
}

juce::Colour otherDotColour(const MapDotScene& scene, int lane)
{
    if (scene.groupColours && !scene.colourSafe)
        return ensureContrast(groupRampColour(mapGroupOf(lane), 1.0), scene.background, 2.0);
    return laneColourOf(scene, lane);
}

juce::Colour dotColour(const MapDotScene& scene, const MapDotScene::Dot& dot, double t)
{
    if (dot.unclassified)
        return scene.muted.withAlpha(otherDotAlpha);
    // Has to be read before the clamp, which turns the unranked -1 into 0.
    const bool ranked = t >= 0.0;
    t = std::clamp(t, 0.0, 1.0);
    const auto rankedMix = [t](const ContrastPair& pair) {
        // The least similar dot still gets 15% of the strong colour, or minMix if that is more; t
        // = 0.5 gives 0.575 and t = 1 the full colour.
        return mixColour(pair.muted, pair.colour, std::max(0.15 + 0.85 * t, pair.minMix));
    };
    const int category = mapGroupOf(dot.lane);
    if (scene.groupColours) {
        if (!ranked)
            return scene.colourSafe ? laneColourOf(scene, dot.lane)
                                    : ensureContrast(groupRampColour(category, 1.0), scene.background, 2.0);
        if (scene.colourSafe)
            return rankedMix(lanePairOf(scene, dot.lane));
        // Less similar dots also turn more transparent: alpha is 115 at t = 0 and 255 at t = 1.
        return ensureContrast(groupRampColour(category, t), scene.background, 2.0)
            .withAlpha(static_cast<juce::uint8>(std::lround((0.45 + 0.55 * t) * 255.0)));
    }
    if (!ranked)
        return scene.laneAccent;
    return scene.colourSafe ? rankedMix(scene.lanePair) : heatColour(t);
}

void paintDots(juce::Graphics& g, const MapDotScene& scene)
{
    // Rasterising at the physical scale and drawing back at its inverse maps image pixels one to
    // one onto device pixels, so the dots stay sharp on scaled displays.
    const float scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    DotRaster raster(scene, scale);
    for (const auto& other : scene.otherDots)
        raster.dot(raster.at(other.x, other.y), otherDotColour(scene, other.lane).withAlpha(otherDotAlpha));

    const auto fractions = rankFractions(scene);
    for (std::size_t i = 0; i < scene.dots.size(); ++i) {
        const auto& dot = scene.dots[i];
        raster.dot(raster.at(dot.x, dot.y), dotColour(scene, dot, fractions[i]));
    }

    for (const auto& community : scene.communityDots)
        raster.ring(raster.at(community.x, community.y), otherDotColour(scene, community.lane));

    g.drawImageTransformed(raster.picture(), juce::AffineTransform::scale(1.0f / scale));
}

} // namespace bt6::ui::library
