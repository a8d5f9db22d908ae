#pragma once

#include "core/Lane.h"
#include "ui/widgets/services/EngineField.h"

#include <functional>
#include <optional>

namespace bt6::ui::edit {

class EditViewModel;

/// The model's share that edits the lanes' engine fields. Switches travel as 0 and 1.
class EngineFieldSettings {
public:
    explicit EngineFieldSettings(EditViewModel& owner);

    /// Where the values really live. What the read hook does not answer is kept here.
    std::function<bool(EngineField, int lane, float value)> engineWriteHook;
    std::function<std::optional<float>(EngineField, int lane)> engineReadHook;

    float engineValue(EngineField, int lane) const;

    /// Without an undo step.
    void pushEngineValue(EngineField, int lane, float value);

    /// Takes note of a value that was set elsewhere.
    void updateEngineCache(EngineField, int lane, float value);

    /// On the current lane: an undo step, or the live value while a gesture on the field is open.
    void setEngineValue(EngineField, float value, bool newStep = true);

    void beginEngineGesture(EngineField);
    void commitEngineSetting(bool newStep = true);

    /// Puts the start value back, if a gesture on that field is open.
    void cancelEngineGesture(EngineField);

    /// Nothing unless a gesture on that field of the current lane is open.
    std::optional<float> engineGestureStart(EngineField) const;

private:
    static constexpr std::size_t fieldCount = static_cast<std::size_t>(EngineField::KitDetail) + 1;

    struct Change {
        EngineField field = EngineField::Articulation;
        int lane = 0;
        float before = 0.0f;
        float after = 0.0f;
    };

    void record(const Change&, bool alreadyApplied, bool newStep);

    EditViewModel& model;
    core::PerLane<std::array<float, fieldCount>> values;
    std::optional<Change> gesture;
};

} // namespace bt6::ui::edit
