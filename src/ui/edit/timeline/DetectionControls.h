#pragma once

#include "ui/edit/panels/HitBar.h"
#include "ui/edit/timeline/TimelineNavigator.h"

namespace bt6::ui::edit {

/// Ties the threshold lines and the retrigger slider to the model. While one is dragged, only the stretch around the
/// view and the playhead is detected again.
class DetectionControls {
public:
    DetectionControls(const ViewContext&, WaveColumn&, HitBar&);

    void syncFromModel();
    void tick();

private:
    ThresholdOverlay::LineHooks hooksFor(DetectionControl);
    void previewRetrigger(std::optional<float> ms);
    void updateScanWindow();
    std::optional<core::Range> scanWindow() const;

    const ViewContext& context;
    DetailLane& lane;
    ThresholdOverlay& lines;
    HitBar& hitBar;
};

} // namespace bt6::ui::edit
