/*
 * Turns colour roles into ARGB values through one table with a standard and a colour-safe column.
 * A single shared `Theme` holds the switch between them, and the free functions read it on each
 * call, so a colour fetched earlier does not follow a later switch. Listeners are told when the
 * switch changes, which is their moment to fetch colours again.
 */
#include "ui/widgets/theme/Theme.h"

#include <algorithm>
#include <iterator>

namespace bt6::ui {
namespace {

struct PaletteEntry {
    std::uint32_t standard;
    std::uint32_t colourSafe;
};

// Rows are found by the numeric value of `ThemeColour`, so their order must match the enumeration.
// The assertion below catches a missing or surplus row, but not two that changed places.
constexpr PaletteEntry palette[] = {
    {0xff050c19, 0xff050c19}, // background
    {0xff0d1c31, 0xff0d1c31}, // backgroundAlt
    {0xff132844, 0xff132844}, // raised
    {0xff061222, 0xff061222}, // well
    {0xff1f4f86, 0xff5e6ba5}, // outline
    {0xff143659, 0xff454f7d}, // divider
    {0xff3a7fc4, 0xff6a77b0}, // outlineHover
    {0xffffffff, 0xffffffff}, // textStrong
    {0xffdce6f5, 0xffdce6f5}, // text
    {0xff8fa3c2, 0xff8fa3c2}, // textMuted
    {0xfffd683f, 0xfffd683f}, // accent
    {0x2efd683f, 0x2efd683f}, // accentWash
    {0xff14100c, 0xff14100c}, // textOnAccent
    {0xff3cfb9d, 0xff4dc3ff}, // positive
    {0xffff4d63, 0xffff5a6a}, // danger
    {0xffffb547, 0xffffd23f}, // warning
    {0xffff5a3c, 0xffe69f00}, // laneKick
    {0xffffb03a, 0xff56b4e9}, // laneSnare
    {0xfffcfc6d, 0xfff0e442}, // laneHat
    {0xff3cfb9d, 0xff17c48f}, // laneToms
    {0xff279ff2, 0xff6ab4ff}, // laneRide
    {0xffb56bff, 0xffcc79a7}, // laneCrash
    {0xff7f8fb0, 0xff8b93ad}, // laneNeutral
    {0xff0a1a30, 0xff0a1a30}, // sheetTop
    {0xff050c19, 0xff050c19}, // sheetBottom
    {0xff0d1c31, 0xff0d1c31}, // popup
    {0xff030d1c, 0xff030d1c}, // plot
    {0x26ffffff, 0x1fffffff}, // faint
    {0xffffffff, 0xffffffff}, // thumb
    {0xa6030812, 0xa6030812}, // scrim
    {0xff7f5cff, 0xff7f5cff}, // haloEnd
    {0xff35c6ff, 0xff35c6ff}, // haloStart
    {0xffcfe3ff, 0xffcfe3ff}, // paleAccent
    {0xffffffff, 0xffffffff}, // handleOnAccent
    {0xff000000, 0xff000000}, // black
    {0xff14100c, 0xff14100c}, // nearBlack
    {0xff279ff2, 0xff6ab4ff}, // info
};
static_assert(std::size(palette) == static_cast<std::size_t>(ThemeColour::info) + 1);

} // namespace

Theme& Theme::instance()
{
    static Theme theme;
    return theme;
}

juce::Colour Theme::colour(ThemeColour index) const noexcept
{
    const auto& entry = palette[static_cast<std::size_t>(index)];
    return juce::Colour(colourSafe ? entry.colourSafe : entry.standard);
}

// Relies on the lane colours being consecutive. Lanes out of range take the nearest end: -3 gives
// `laneKick`, and a number too high gives `laneCrash`.
juce::Colour Theme::laneColour(int lane) const noexcept
{
    constexpr int first = static_cast<int>(ThemeColour::laneKick);
    constexpr int last = static_cast<int>(ThemeColour::laneCrash);
    return colour(static_cast<ThemeColour>(first + std::clamp(lane, 0, last - first)));
}

void Theme::setColourSafe(bool shouldBeColourSafe)
{
    // The new value is stored before the listeners run, so they already read the new colours.
    // Setting the same value again notifies nobody.
    if (std::exchange(colourSafe, shouldBeColourSafe) != shouldBeColourSafe)
        listeners.call(&Listener::themeChanged);
}

void Theme::addListener(Listener* listener)
{
    if (listener != nullptr)
        listeners.add(listener);
}

void Theme::removeListener(Listener* listener)
{
    listeners.remove(listener);
}

juce::Colour themeColour(ThemeColour index) noexcept
{
    return Theme::instance().colour(index);
}

// Replaces the entry's own alpha instead of scaling it, so a translucent entry such as
// `accentWash` loses its 0x2e.
juce::Colour themeColour(ThemeColour index, std::uint8_t alpha) noexcept
{
    return themeColour(index).withAlpha(alpha);
}

juce::Colour accentColour(int accentLane) noexcept
{
    // A negative lane means the general accent. It is tested here because `laneColour` would clamp
    // it to the first lane.
    return accentLane < 0 ? themeColour(ThemeColour::accent) : Theme::instance().laneColour(accentLane);
}

float cornerRadiusFor(juce::Rectangle<float> shape, float radius) noexcept
{
    // Half the height is the limit: a shape 20 high with radius 16 gets 10, which makes its ends
    // semicircles.
    return std::min(shape.getHeight() / 2.0f, radius);
}

} // namespace bt6::ui
