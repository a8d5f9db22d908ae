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
    return scene.laneColours[static_cast<std::size_t>(std::clamp(lane, 0, laneCount - 1))];
}

const ContrastPair& lanePairOf(const MapDotScene& scene, int lane)
{
    return scene.lanePairs[static_cast<std::size_t>(std::clamp(lane, 0, laneCount - 1))];
}

/// A circle of the radius stroked with the width, around the origin, as two ellipses filled even-odd; made once
/// and filled at every dot.
juce::Path ringPath(float radius, float width)
{
    juce::Path ring;
    const float outer = radius + width / 2.0f, inner = radius - width / 2.0f;
    ring.addEllipse(-outer, -outer, 2 * outer, 2 * outer);
    ring.addEllipse(-inner, -inner, 2 * inner, 2 * inner);
    ring.setUsingNonZeroWinding(false);
    return ring;
}

juce::Path discPath(float radius)
{
    juce::Path disc;
    disc.addEllipse(-radius, -radius, 2 * radius, 2 * radius);
    return disc;
}

struct DotPainter {
    juce::Graphics& g;
    const MapDotScene& scene;
    MapView view = scene.view();
    float radius = dotRadius(scene.compact);
    juce::Path halo = ringPath(radius + 1.0f, haloWidth);
    juce::Path disc = discPath(radius);
    juce::Path outline = ringPath(radius, outlineWidth);
    juce::Path communityBase = ringPath(radius + 0.75f, 3.5f);
    juce::Path communityRing = ringPath(radius + 0.75f, outlineWidth);

    juce::Point<float> at(double x, double y) const { return view.toPane(x, y).toFloat(); }

    void fillAt(const juce::Path& shape, juce::Point<float> p, juce::Colour colour)
    {
        g.setColour(colour);
        g.fillPath(shape, juce::AffineTransform::translation(p));
    }

    /// The renderer builds its edge table over the whole clip, so each dot clips to its own few pixels first.
    juce::Rectangle<int> reach(juce::Point<float> p) const
    {
        return juce::Rectangle<float>(2 * (radius + 3.0f), 2 * (radius + 3.0f))
            .withCentre(p)
            .getSmallestIntegerContainer();
    }

    void dot(juce::Point<float> p, juce::Colour colour)
    {
        const juce::Graphics::ScopedSaveState saved(g);
        if (!g.reduceClipRegion(reach(p)))
            return;
        if (scene.darkPalette) {
            const auto alpha = static_cast<juce::uint8>(std::min(255L, std::lround(colour.getAlpha() / 4.0)));
            fillAt(halo, p, colour.withAlpha(alpha));
        }
        fillAt(disc, p, colour);
        fillAt(outline, p, scene.background);
    }

    void ring(juce::Point<float> p, juce::Colour colour)
    {
        const juce::Graphics::ScopedSaveState saved(g);
        if (!g.reduceClipRegion(reach(p)))
            return;
        fillAt(communityBase, p, scene.background);
        fillAt(communityRing, p, colour);
    }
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
    for (int i = 0; i < laneCount; ++i)
        laneColours[static_cast<std::size_t>(i)] = theme.laneColour(i);
    laneAccent = theme.laneColour(std::clamp(lane, 0, laneCount - 1));
    lanePair = contrastPair(laneAccent, muted, background, colourSafe);
    for (int i = 0; i < laneCount; ++i)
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
    if (keyed.empty())
        for (std::size_t i = 0; i < scene.dots.size(); ++i)
            if (!scene.dots[i].unclassified)
                keyed.emplace_back(-std::hypot(scene.dots[i].x - scene.focusX, scene.dots[i].y - scene.focusY), i);
    std::sort(keyed.begin(), keyed.end());

    std::vector<double> fractions(scene.dots.size(), -1.0);
    const std::size_t m = keyed.size();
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
    const bool ranked = t >= 0.0;
    t = std::clamp(t, 0.0, 1.0);
    const auto rankedMix = [t](const ContrastPair& pair) {
        return mixColour(pair.muted, pair.colour, std::max(0.15 + 0.85 * t, pair.minMix));
    };
    const int category = mapGroupOf(dot.lane);
    if (scene.groupColours) {
        if (!ranked)
            return scene.colourSafe ? laneColourOf(scene, dot.lane)
                                    : ensureContrast(groupRampColour(category, 1.0), scene.background, 2.0);
        if (scene.colourSafe)
            return rankedMix(lanePairOf(scene, dot.lane));
        return ensureContrast(groupRampColour(category, t), scene.background, 2.0)
            .withAlpha(static_cast<juce::uint8>(std::lround((0.45 + 0.55 * t) * 255.0)));
    }
    if (!ranked)
        return scene.laneAccent;
    return scene.colourSafe ? rankedMix(scene.lanePair) : heatColour(t);
}

void paintDots(juce::Graphics& g, const MapDotScene& scene)
{
    DotPainter painter{g, scene};
    for (const auto& other : scene.otherDots)
        painter.dot(painter.at(other.x, other.y), otherDotColour(scene, other.lane).withAlpha(otherDotAlpha));

    const auto fractions = rankFractions(scene);
    for (std::size_t i = 0; i < scene.dots.size(); ++i) {
        const auto& dot = scene.dots[i];
        painter.dot(painter.at(dot.x, dot.y), dotColour(scene, dot, fractions[i]));
    }

    for (const auto& community : scene.communityDots)
        painter.ring(painter.at(community.x, community.y), otherDotColour(scene, community.lane));
}

} // namespace bt6::ui::library
