#pragma once

#include "ui/mix/StripHost.h"

namespace bt6::ui::mix {

/// The shape that tells a lane apart where its colour may not, in the current colour.
void paintLaneGlyph(juce::Graphics&, juce::Rectangle<float> area, int lane);

/// The lane's mark and name at the top of its strip. A click selects the lane.
class StripHeader final : public juce::Button {
public:
    StripHeader(StripHost&, int lane);

    void paintButton(juce::Graphics&, bool highlighted, bool down) override;

private:
    const int lane;
};

} // namespace bt6::ui::mix
