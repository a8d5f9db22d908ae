#pragma once

#include "ui/edit/panels/EnvelopePanel.h"
#include "ui/edit/rail/HitPulse.h"
#include "ui/widgets/choices/B6SegmentGroup.h"
#include "ui/widgets/services/GestureVisibilityWatcher.h"

namespace bt6::ui::edit {

/// The box at the foot of the rail: the envelope or the velocity map of the edit target, tied to the model.
class ShapeBox : public TitledComponent {
public:
    explicit ShapeBox(const ViewContext&);

    /// Commits a running gesture whose target has changed under it.
    void endStaleGestures();
    void endGestures();

    /// Ends everything that refers to the backend.
    void releaseBackend();

    void syncFromModel();
    void syncHitVelocities();

    /// `tracking` is the lane's dynamic tracking, 0..1.
    void tick(float tracking);

    void paint(juce::Graphics&) override;
    void resized() override;

private:
    void wireVelocityMap();
    void wireEnvelopePanel();
    void syncVelocityMap(const state::LayerBlock&);
    void syncEnvelopePanel(const state::LayerBlock&);
    void showSelectedTab();

    const ViewContext& context;
    widgets::B6SegmentGroup tabs{{"ENVELOPE", "VELOCITY"}, widgets::B6SegmentGroup::Style::Standard, "Velocity / Envelope tab"};
    EnvelopePanel envelopePanel;
    VelocityMap velocityMap;
    HitPulse pulse{context, velocityMap};
    std::optional<std::pair<EditTarget, bool>> gestureTarget; ///< With the curve link.
    widgets::GestureVisibilityWatcher velocityWatcher{velocityMap, [this] { pulse.clear(); }};
};

} // namespace bt6::ui::edit
