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

struct DotPainter {
    juce::Graphics& g;
    const MapDotScene& scene;
    MapView view = scene.view();
    float radius = dotRadius(scene.compact);
    juce::Path halo = makeHalo(radius);

    static juce::Path makeHalo(float r)
    {
        juce::Path circle, ring;
        circle.addCentredArc(0, 0, r + 1.0f, r + 1.0f, 0.0f, 0.0f, juce::MathConstants<float>::twoPi, true);
        circle.closeSubPath();
        juce::PathStrokeType(haloWidth).createStrokedPath(ring, circle);
        return ring;
    }

    juce::Point<float> at(double x, double y) const { return view.toPane(x, y).toFloat(); }

    void dot(juce::Point<float> p, juce::Colour colour)
    {
        if (scene.darkPalette) {
            const auto alpha = static_cast<juce::uint8>(std::min(255L, std::lround(colour.getAlpha() / 4.0)));
            g.setColour(colour.withAlpha(alpha));
            g.fillPath(halo, juce::AffineTransform::translation(p));
        }
        const auto box = juce::Rectangle<float>(2 * radius, 2 * radius).withCentre(p);
        g.setColour(colour);
        g.fillEllipse(box);
        g.setColour(scene.background);
        g.drawEllipse(box, outlineWidth);
    }

    void ring(juce::Point<float> p, juce::Colour colour)
    {
        const float r = radius + 0.75f;
        const auto box = juce::Rectangle<float>(2 * r, 2 * r).withCentre(p);
        g.setColour(scene.background);
        g.drawEllipse(box, 3.5f);
        g.setColour(colour);
        g.drawEllipse(box, outlineWidth);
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
            groupColours && colourSafe
                ? contrastPair(laneColours[static_cast<std::size_t>(i)], muted, background, true)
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
