#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstdint>

namespace bt6::ui {

/// An entry of the active palette. Views hold these, never colour values, so that a palette switch reaches everything.
enum class ThemeColour : std::uint16_t {
    background = 0,
    backgroundAlt = 1,
    raised = 2, ///< Button faces.
    well = 3,   ///< Recessed tracks and fields.
    outline = 4,
    divider = 5,
    outlineHover = 6,
    textStrong = 7,
    text = 8,
    textMuted = 9,
    accent = 10,
    accentWash = 11,
    textOnAccent = 12,
    positive = 13,
    danger = 14,
    warning = 15,
    laneKick = 16,
    laneSnare = 17,
    laneHat = 18,
    laneToms = 19,
    laneRide = 20,
    laneCrash = 21,
    laneNeutral = 22, ///< A drum kind that maps to no lane.
    sheetTop = 23,
    sheetBottom = 24,
    popup = 25,
    plot = 26,  ///< Behind waveforms, curves and maps.
    faint = 27, ///< Slider and progress tracks.
    thumb = 28,
    scrim = 29,
    haloEnd = 30,
    haloStart = 31,
    paleAccent = 32,
    handleOnAccent = 33,
    black = 34,
    nearBlack = 35,
    info = 36,
};

/// The lane of a control that wears the theme's accent instead of a lane's.
inline constexpr int noAccentLane = -1;

/// The process-wide palette choice and corner radii. Message thread.
class Theme {
public:
    class Listener {
    public:
        virtual ~Listener() = default;
        virtual void themeChanged() = 0;
    };

    static constexpr float cardRadius = 16.0f;   ///< Cards and modal panels.
    static constexpr float cornerRadius = 10.0f; ///< Controls, menus and tooltips.
    static constexpr float sheetRadius = 20.0f;  ///< Large sheets and the editor's frame.
    static constexpr float pillRadius = 99.0f;   ///< Always limited to half the height.
    static constexpr float smallRadius = 6.0f;   ///< Marks and badges.

    static Theme& instance();

    juce::Colour colour(ThemeColour) const noexcept;

    /// Lanes outside 0..5 get the nearest lane's accent.
    juce::Colour laneColour(int lane) const noexcept;

    bool isColourSafe() const noexcept { return colourSafe; }

    /// Tells the listeners when this changes the palette.
    void setColourSafe(bool shouldBeColourSafe);

    void addListener(Listener*);
    void removeListener(Listener*);

private:
    Theme() = default;

    bool colourSafe = false;
    juce::ListenerList<Listener> listeners;
};

juce::Colour themeColour(ThemeColour) noexcept;

/// The theme colour with its alpha byte replaced.
juce::Colour themeColour(ThemeColour, std::uint8_t alpha) noexcept;

/// The lane's accent, or the theme's for a negative lane.
juce::Colour accentColour(int accentLane) noexcept;

/// `radius`, limited to half the height so that a short shape gets round ends.
float cornerRadiusFor(juce::Rectangle<float> shape, float radius = Theme::cornerRadius) noexcept;

} // namespace bt6::ui
