#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <string>
#include <vector>

namespace bt6::ui::qubedit::logic {
struct SessionHitHistogram;
}

namespace bt6::ui::qubedit {

/// Where the axis under the band area draws. Level v (0 to 1) lies at x = scale × v - offset. Pure functions.
namespace axislayout {

/// One tick for each velocity step that the session's hits reach, taller where more of them fall.
std::vector<juce::Rectangle<float>> hitTicks(const logic::SessionHitHistogram* hits, int scale, int offset, int width,
                                             int height);

struct Label {
    juce::String text;
    juce::Rectangle<float> box;
    float x = 0.0f; ///< where the mark on the top edge stands
};

/// The level of each band boundary in dB, for those whose box reaches into the axis.
std::vector<Label> boundaryLabels(const std::vector<double>& boundaries, int scale, int offset, int width);

/// The fixed dB scale along the bottom, linear in level.
std::vector<Label> dbScale(int scale, int offset, int width, int height);

} // namespace axislayout

/// The thin axis under the band area: how the analysed track's hits spread over the velocity range, where the band
/// boundaries lie with their level in dB, and a dB scale, all scrolled with the band columns. It only paints.
/// Message thread.
class SessionHitsAxis : public juce::Component, public juce::SettableTooltipClient {
public:
    SessionHitsAxis();
    ~SessionHitsAxis() override;

    void paint(juce::Graphics&) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    /// Not owned; null means no analysed track.
    const logic::SessionHitHistogram* hits = nullptr;
    std::int32_t lane = 1;
    std::int32_t scale = 1;         ///< the band content's width, px
    std::int32_t offset = 0;        ///< its horizontal scroll, px
    std::vector<double> boundaries; ///< levels 0 to 1
};

} // namespace bt6::ui::qubedit
