#pragma once

#include "ui/edit/header/HitChips.h"
#include "ui/edit/header/SampleReadout.h"
#include "ui/edit/header/StemButtons.h"
#include "ui/edit/header/VelocityEntry.h"
#include "ui/edit/view/SetHeading.h"

namespace bt6::ui::edit {

/// The row above the waveform. At its left the lane's sample set or, while a hit is selected, that hit's readouts; at
/// its right the buttons that act on the whole lane.
class HeaderStrip : public TitledComponent {
public:
    HeaderStrip(const ViewContext&, juce::AudioProcessorValueTreeState&, shell::ParamUndo&);

    /// What the strip needs to show everything.
    static int preferredWidth();

    void syncFromModel(const SetHeading&);

    void resized() override;

    StemButtons stems;
    VelocityEntry velocity;
    widgets::B6IconButton alignment{widgets::Icon::Waveform, "Show Alignment"};
    widgets::B6IconButton redetect{widgets::Icon::Refresh, "RE-DETECT"};
    widgets::B6IconButton zoomOut{widgets::Icon::ZoomOut, "Zoom out"};
    widgets::B6IconButton zoomIn{widgets::Icon::ZoomIn, "Zoom in"};

private:
    const ViewContext& context;
    SampleReadout sampleReadout;
    SampleChip sampleChip;
    DrumChip drumPick;
};

} // namespace bt6::ui::edit
