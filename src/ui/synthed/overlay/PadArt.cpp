/*
 * Paints the morph pad's looping animation and its numbered markers into images, so that the pad
 * only has to copy pixels when it repaints. Each look becomes one tall strip in which soft blobs
 * circle the frame's centre, one frame below the other. get builds the whole set through drawLayer
 * and drawMarker, and the pad picks a frame by its rectangle.
 */
#include "ui/synthed/overlay/PadArt.h"

#include <cmath>
#include <numbers>

namespace bt6::ui::synthed {
namespace {

constexpr float twoPi = 2.0f * std::numbers::pi_v<float>;

/// The base layer and the two hues that the pad blends towards on its left and its right.
struct LayerLook {
    // The halo has the core's colour with zero alpha, so a blob fades out without changing hue.
    juce::Colour core, halo;
    int blobs;
    // Turns around the centre per loop; the sign gives the direction. It has to be a whole number
    // for the last frame to lead back into the first.
    float drift;
};

const std::array<LayerLook, 3> looks{{
    {juce::Colour(0xFF54EAFF), juce::Colour(0x0054EAFF), 3, 1.0f},
    {juce::Colour(0xFF6E7BFF), juce::Colour(0x006E7BFF), 4, -1.0f},
    {juce::Colour(0xFFFFA25C), juce::Colour(0x00FFA25C), 4, 2.0f},
}};

void paintFrame(juce::Graphics& g, const LayerLook& look, int frame, float top)
{
    const float size = PadArt::frameSize, centre = size / 2.0f;
    // Dividing by the frame count leaves frame 60 one step short of a full turn, so the loop shows
    // no position twice in a row.
    const float phase = twoPi * static_cast<float>(frame) / PadArt::frameCount;
    for (int b = 0; b < look.blobs; ++b) {
        const float angle = look.drift * phase + twoPi * static_cast<float>(b) / static_cast<float>(look.blobs);
        // Reach varies between 0.10 and 0.26 of the frame and radius between 0.27 and 0.37, so a
        // blob can extend past the frame's edge. drawLayer's clip relies on nothing else to keep
        // it out of the neighbouring frames.
        const float reach = size * (0.18f + 0.08f * std::sin(phase * 2.0f + static_cast<float>(b)));
        const juce::Point<float> at(centre + reach * std::cos(angle), top + centre + reach * std::sin(angle));
        const float radius = size * (0.32f + 0.05f * std::cos(phase + static_cast<float>(b)));
        g.setGradientFill(juce::ColourGradient(look.core.withMultipliedAlpha(0.55f), at, look.halo,
                                               at.translated(radius, 0.0f), true));
        g.fillEllipse(at.x - radius, at.y - radius, radius * 2.0f, radius * 2.0f);
    }
}

juce::Image drawLayer(const LayerLook& look)
{
    juce::Image strip(juce::Image::ARGB, PadArt::frameSize, PadArt::frameSize * PadArt::frameCount, true);
    juce::Graphics g(strip);
    for (int frame = 0; frame < PadArt::frameCount; ++frame) {
        // Clips only ever shrink, so each frame's clip must be undone before the next; otherwise
        // the second frame would have nowhere to draw.
        const juce::Graphics::ScopedSaveState saved(g);
        g.reduceClipRegion(PadArt::frame(frame));
        paintFrame(g, look, frame, static_cast<float>(PadArt::frameSize * frame));
    }
    return strip;
}

juce::Image drawMarker(int variation)
{
    juce::Image marker(juce::Image::ARGB, PadArt::markerWidth, PadArt::markerHeight, true);
    juce::Graphics g(marker);
    const juce::Rectangle<float> ring(5.0f, 5.0f, 28.0f, 28.0f);
    g.setColour(juce::Colour(0x66000000));
    g.fillEllipse(ring.translated(0.0f, 2.0f));
    g.setColour(juce::Colour(0xFF0A0E0F));
    g.fillEllipse(ring);
    g.setColour(juce::Colour(0xFF54EAFF));
    g.drawEllipse(ring.reduced(1.0f), 2.0f);
    g.setColour(juce::Colours::white);
    g.setFont(juce::FontOptions(13.0f, juce::Font::bold));
    g.drawText(juce::String(variation), ring, juce::Justification::centred, false);
    juce::Path tip;
    // The tip starts at y = 33, where the ring ends, and stops at 40, inside the 41 pixel height.
    tip.addTriangle(15.0f, 33.0f, 23.0f, 33.0f, 19.0f, 40.0f);
    g.setColour(juce::Colour(0xFF54EAFF));
    g.fillPath(tip);
    return marker;
}

} // namespace

const PadArt& PadArt::get()
{
    static const PadArt art = [] {
        PadArt drawn;
        for (std::size_t i = 0; i < looks.size(); ++i)
            drawn.layers[i] = drawLayer(looks[i]);
        // Index 0 holds the marker that reads "1".
        for (int i = 0; i < markerCount; ++i)
            drawn.markers[static_cast<std::size_t>(i)] = drawMarker(i + 1);
        return drawn;
    }();
    return art;
}

} // namespace bt6::ui::synthed
