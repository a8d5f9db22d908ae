#pragma once

#include "ui/edit/panels/HitBar.h"
#include "ui/edit/timeline/TimelineNavigator.h"

namespace bt6::ui::edit {

/// Turns what the user does to hits, on the lane and on the hit bar, into operations of the model.
class HitIntents {
public:
    HitIntents(const ViewContext&, DetailLane&, HitBar&, TimelineNavigator&);

    /// Selects the next or the previous hit, wrapping round, and brings it into view and to the ear.
    void stepSelectedHit(int direction);

    /// Runs before a step leaves the selected hit.
    std::function<void()> beforeStep;

private:
    void select(std::optional<HitKey>);
    void nudge(HitKey, std::int64_t deltaSamples, float velocityDelta, std::uint32_t gesture);
    void addHitAtPlayhead();
    void previewSelectedHit();

    const ViewContext& context;
    DetailLane& lane;
    TimelineNavigator& navigator;
    std::optional<double> lastPreviewMs;
};

} // namespace bt6::ui::edit
