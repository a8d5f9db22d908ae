/*
 * Computes the map's colours: ramps for drum groups and heat, mixes that reach a wanted contrast,
 * and fills with readable text for group chips. Ramp colours come out with alpha 0, and the
 * functions that build on them set the alpha. The contrast functions compare relative luminances,
 * and groupChipColours combines ramps and contrast for the callback that lightInGroupColors
 * installs.
 */
#include "ui/library/map/MapColours.h"

#include "core/Lane.h"
#include "ui/library/browse/RelativeLuminance.h"
#include "ui/widgets/theme/Theme.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace bt6::ui::library {
namespace {

constexpr std::array<RampStop, 3> kickRamp{{{0.0, 194, 55, 158}, {0.5, 214, 37, 80}, {1.0, 242, 59, 59}}};
constexpr std::array<RampStop, 3> snareRamp{{{0.0, 154, 95, 46}, {0.5, 232, 154, 44}, {1.0, 255, 138, 28}}};
constexpr std::array<RampStop, 3> tomRamp{{{0.0, 143, 209, 60}, {0.5, 198, 226, 58}, {1.0, 245, 224, 67}}};
constexpr std::array<RampStop, 5> cymbalRamp{
    {{0.0, 138, 92, 224}, {0.25, 59, 127, 224}, {0.5, 60, 196, 232}, {0.75, 31, 168, 168}, {1.0, 46, 196, 134}}};
constexpr std::array<RampStop, 5> heatRamp{
    {{0.0, 110, 90, 184}, {0.25, 74, 136, 216}, {0.5, 79, 191, 122}, {0.75, 201, 207, 76}, {1.0, 245, 176, 66}}};

// Luminance above which a colour is pulled towards black rather than white.
constexpr double lightBackgroundLuminance = 0.18;
constexpr int contrastSteps = 64;
constexpr double mutedStrength = 0.64618;
constexpr double pairRatio = 2.0;

juce::uint8 channel(double value)
{
    return static_cast<juce::uint8>(std::lround(std::clamp(value, 0.0, 255.0)));
}

double luminance(juce::Colour c)
{
    return browse::relativeLuminance(c.getARGB());
}

} // namespace

// Stops must be sorted by position and start at 0. For the kick ramp, x = 0.75 lies halfway
// between the last two stops and gives (228, 48, 70).
juce::Colour rampColour(std::span<const RampStop> stops, double x)
{
    if (stops.empty())
        return juce::Colour(0u);
    if (stops.size() == 1)
        return juce::Colour::fromRGBA(stops[0].red, stops[0].green, stops[0].blue, 0);
    x = std::clamp(x, 0.0, 1.0);
    std::size_t segment = 0;
    for (std::size_t i = 0; i + 1 < stops.size(); ++i)
        if (stops[i].position < x)
            segment = i;
    const auto& a = stops[segment];
    const auto& b = stops[segment + 1];
    const double span = b.position - a.position;
    const double t = span > 0.0 ? (x - a.position) / span : 0.0;
    const auto lerp = [t](juce::uint8 from, juce::uint8 to) { return channel(from + (to - from) * t); };
    return juce::Colour::fromRGBA(lerp(a.red, b.red), lerp(a.green, b.green), lerp(a.blue, b.blue), 0);
}

juce::Colour mixColour(juce::Colour from, juce::Colour to, double t)
{
    const auto lerp = [t](juce::uint8 a, juce::uint8 b) { return channel(a + (b - a) * t); };
    return juce::Colour::fromRGBA(lerp(from.getRed(), to.getRed()), lerp(from.getGreen(), to.getGreen()),
                                  lerp(from.getBlue(), to.getBlue()), 255);
}

double contrastRatio(double a, double b)
{
    // The order of the arguments does not matter. Equal luminances give 1, black against white
    // gives 1.05 / 0.05 = 21.
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

double contrastRatio(juce::Colour a, juce::Colour b)
{
    return contrastRatio(luminance(a), luminance(b));
}

juce::Colour groupRampColour(int category, double x)
{
    switch (category) {
    case 1: return rampColour(snareRamp, x);
    case 2: return rampColour(tomRamp, x);
    // The ramps are arrays of different lengths, so the cast to a span gives both branches one
    // type. Categories from 3 up take the cymbal ramp.
    default: return rampColour(category <= 0 ? std::span<const RampStop>(kickRamp) : cymbalRamp, x);
    }
}

juce::Colour heatColour(double t)
{
    t = std::clamp(t, 0.0, 1.0);
    // Low heat is also fainter: alpha runs from 115 at t = 0 through 185 at 0.5 to 255 at 1.
    return rampColour(heatRamp, t).withAlpha(static_cast<juce::uint8>(std::lround((0.45 + 0.55 * t) * 255.0)));
}

juce::Colour ensureContrast(juce::Colour colour, juce::Colour background, double ratio)
{
    const double backgroundLuminance = luminance(background);
    // At a luminance of 0.18 black and white contrast about equally, near 4.6, so the target can
    // reach any ratio up to about 4.5.
    const auto target = backgroundLuminance > lightBackgroundLuminance ? juce::Colours::black : juce::Colours::white;
    // The smallest sufficient mix wins, so a colour that already contrasts enough keeps its hue
    // and only becomes opaque.
    for (int i = 0; i <= contrastSteps; ++i) {
        const auto mixed = mixColour(colour, target, static_cast<double>(i) / contrastSteps);
        if (contrastRatio(luminance(mixed), backgroundLuminance) >= ratio)
            return mixed;
    }
    // Reached only when even the pure target misses the ratio; the result then falls short of it.
    return target;
}

ContrastPair contrastPair(juce::Colour colour, juce::Colour muted, juce::Colour background, bool darken)
{
    ContrastPair pair;
    // The cast selects the overload taking 0 to 255 rather than the one taking a fraction.
    pair.colour = colour.withAlpha(static_cast<juce::uint8>(255));
    if (darken) {
        // A channel of 200 becomes 129. The `muted` argument is not used in this case.
        const auto dim = [](juce::uint8 c) { return channel(c * mutedStrength); };
        pair.muted = juce::Colour::fromRGBA(dim(colour.getRed()), dim(colour.getGreen()), dim(colour.getBlue()), 255);
    } else {
        pair.muted = muted.withAlpha(static_cast<juce::uint8>(255));
    }
    const double backgroundLuminance = luminance(background);
    pair.minMix = 1.0;
    // Walking down from the full colour and stopping at the first failure means that each tested
    // mix from minMix to 1 passes. If step 31 is the first to fail, minMix is 32 / 64 = 0.5. It
    // also stays 1 when the full colour itself fails.
    for (int n = contrastSteps; n >= 0; --n) {
        const double t = static_cast<double>(n) / contrastSteps;
        if (contrastRatio(luminance(mixColour(pair.muted, pair.colour, t)), backgroundLuminance) < pairRatio)
            break;
        pair.minMix = t;
    }
    return pair;
}

GroupChipColours groupChipColours(int category)
{
    static constexpr std::array<int, 4> laneOfGroup{core::Lane::Kick, core::Lane::Snare, core::Lane::Toms,
                                                    core::Lane::Hat};
    // Keeps the index inside laneOfGroup; larger categories share the last group's colours.
    category = std::clamp(category, 0, 3);
    const auto fill =
        Theme::instance().isColourSafe()
            ? themeColour(static_cast<ThemeColour>(static_cast<int>(ThemeColour::laneKick) + laneOfGroup[category]))
            : ensureContrast(groupRampColour(category, 1.0), themeColour(ThemeColour::plot), 2.0);
    const auto dark = themeColour(ThemeColour::textOnAccent), light = themeColour(ThemeColour::textStrong);
    // The text colour with the higher contrast wins, and a tie goes to the dark one.
    return {fill, contrastRatio(dark, fill) >= contrastRatio(light, fill) ? dark : light};
}

void lightInGroupColors(widgets::B6SegmentGroup& group, std::function<bool()> lit)
{
    // `lit` is moved into the group's callback and asked at each call, so what it captures must
    // live as long as that callback. An empty `lit` counts as lit.
    group.onColours = [lit = std::move(lit)](int index) -> std::optional<widgets::B6SegmentGroup::OnColors> {
        if (lit && !lit())
            return std::nullopt;
        const auto colours = groupChipColours(index);
        return widgets::B6SegmentGroup::OnColors{colours.fill, colours.text};
    };
}

} // namespace bt6::ui::library
