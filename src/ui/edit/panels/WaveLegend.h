#pragma once

#include "ui/widgets/services/Accessibility.h"
#include "ui/widgets/theme/Theme.h"

namespace bt6::ui::edit {

/// Says what the marks on the waveform mean. It takes no clicks.
class WaveLegend : public TitledComponent {
public:
    WaveLegend();

    static int preferredWidth();

    /// The lane whose colour marks detected hits, or `noAccentLane`.
    void setLaneAccent(int lane);

    void paint(juce::Graphics&) override;

private:
    int laneAccent = noAccentLane;
};

} // namespace bt6::ui::edit
