#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The round buttons of the similarity map's top edge. The speaker and heatmap toggles also sit in the hit editor's
// sample pane.
namespace bt6::ui::library {

/// Maps a point of a 24-unit glyph square onto the largest square centred in a button's bounds.
struct GlyphSquare {
    float unit = 0.0f;
    juce::Point<float> origin;

    static GlyphSquare in(juce::Rectangle<float> bounds) noexcept;
    juce::Point<float> at(float gx, float gy) const noexcept { return origin + juce::Point(gx, gy) * unit; }
    juce::AffineTransform transform() const noexcept;
};

/// The face behind every map button: a rounded box filled in the button colour.
void paintMapButtonFace(juce::Graphics&, juce::Rectangle<float> bounds, bool outlineHovered);

/// Switches previews of the dot under the pointer.
class SpeakerToggle : public juce::Button {
public:
    SpeakerToggle(const juce::String& name, bool initiallyOn);

    void paintButton(juce::Graphics&, bool highlighted, bool down) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;
};

/// Switches the dots between drum-group colours and a similarity heatmap.
class HeatmapToggle : public juce::Button {
public:
    HeatmapToggle(const juce::String& name, bool initiallyOn);

    void paintButton(juce::Graphics&, bool highlighted, bool down) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    /// The heat of the glyph's dot in row i and column j: 1 in the middle, 0 in the corners.
    static double dotHeat(int row, int column) noexcept;
};

/// The speaker in glyph units: a box and a cone.
juce::Path speakerGlyphPath();

} // namespace bt6::ui::library

namespace bt6::ui::community {

/// Shows or hides the community's sample sets on the map.
class CommunityMapToggle : public juce::Button {
public:
    CommunityMapToggle();

    void paintButton(juce::Graphics&, bool highlighted, bool down) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;
};

/// Two people, in the glyph's own design units.
juce::Path communityGlyphPath();

} // namespace bt6::ui::community
