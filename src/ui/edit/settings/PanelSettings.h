#pragma once

#include "ui/edit/settings/PanelField.h"

#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace bt6::ui::edit {

class EditViewModel;

/// One field going from one value to another.
struct FieldChange {
    LayerRef where;
    PanelField field = PanelField::Trim;
    int index = 0;
    float before = 0.0f;
    float after = 0.0f;
};

/// The model's share that edits layer mixes, curves and envelopes. Operations named `set...`, `reset...` and
/// `commit...` leave an undo step unless they change nothing; those named `write...` leave none.
class PanelSettings {
public:
    explicit PanelSettings(EditViewModel& owner) : model(owner) {}

    /// Where the panels really live. Without a source they are kept here.
    std::function<state::EditPanelState()> panelSource;
    std::function<void(const state::EditPanelState& before, const state::EditPanelState& after)> panelStateHook;
    std::function<void()> panelChangedHook;

    state::EditPanelState panelSnapshot() const;

    /// Both change the panels in one go and tell the hooks; the second also tells the listeners.
    void writePanelState(const std::function<void(state::EditPanelState&)>& edit);
    void editPanelState(const std::function<void(state::EditPanelState&)>& edit);

    /// Of the edit target: the selected stacked set, else the current lane's own.
    state::LayerBlock currentLayerBlock() const;
    float panelValue(PanelField, int index = 0) const;

    void writeFields(std::span<const FieldChange>);
    void restoreFields(std::span<const FieldChange>);

    void setPanelField(PanelField, int index, float value);
    /// For a control that commits without a gesture; the velocity map ends its gestures as one step instead.
    void setPanelFieldAllLanes(PanelField, int index, float value);
    void setEnvelope(state::EnvelopeTimes, bool allLanes);
    void resetVelocity(bool allLanes);

    void commitFields(std::vector<FieldChange>, const char* stepName);

    /// A drag on the velocity map or the envelope panel. Each update replaces the one before, so letting go of Alt
    /// gives the other lanes their values back. The drag is dropped when the loaded sets change under it.
    void beginPanelGesture();
    void updatePanelGesture(PanelField, float value, bool allLanes);
    void updateEnvelopeGesture(state::EnvelopeTimes, bool allLanes);
    void endPanelGesture();
    void cancelPanelGesture();

private:
    /// The values of every lane and of one stacked set at one moment.
    struct Values {
        state::EditPanelState panels;
        state::LayerBlock targetBlock;
        LayerRef target;
        int layer = 0;

        /// Appends the change of the field at the target, or on every lane's own set.
        void addChanges(std::vector<FieldChange>&, PanelField, int index, float value, bool allLanes) const;
        std::vector<FieldChange> envelopeChanges(state::EnvelopeTimes, bool allLanes) const;
    };

    struct Gesture {
        Values start;
        std::uint64_t revision = 0;
        std::vector<FieldChange> changes;
        bool isEnvelope = false;
    };

    Values currentValues() const;
    bool gestureHolds();
    void replaceGestureChanges(std::vector<FieldChange>);
    void record(std::vector<FieldChange>, const char* stepName, bool alreadyApplied);

    EditViewModel& model;
    state::EditPanelState panelState;
    std::optional<Gesture> gesture;
};

} // namespace bt6::ui::edit
