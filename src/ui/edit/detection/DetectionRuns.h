#pragma once

#include "ui/edit/backend/TrackDetection.h"

#include <optional>

namespace bt6::ui::edit {

class EditViewModel;

/// Makes the track map follow the detection profile with no more work than the change needs: a rebuild where that is
/// enough, else a new detection, and during a drag only of the stretch on show and only so often.
class DetectionRuns {
public:
    explicit DetectionRuns(EditViewModel& owner) : model(owner) {}

    /// One step of a drag that began at `saved`.
    void preview(const DetectionProfile& saved, const DetectionProfile& wanted, double nowMs);

    /// Stores the profile for good. `before` is what the lanes had been detected with outside a preview.
    void commit(const DetectionProfile& before, const DetectionProfile& after);

    map::DetectionRunSettings settingsFor(const DetectionProfile&) const;

    /// What a preview detects again; nothing for whole lanes.
    std::optional<map::Range> viewRange;

private:
    bool needsFullRedetect(const DetectionProfile& from, const DetectionProfile& to) const;
    void redetectLanes(const DetectionProfile&, std::optional<map::Range>);
    std::int64_t windowSamples(const DetectionProfile&) const;

    EditViewModel& model;
    std::optional<DetectionProfile> previewed; ///< What the hits in `openRange` were last detected with.
    std::optional<map::Range> openRange;
    std::optional<std::int64_t> appliedWindow;
    std::optional<double> lastStepMs;
};

} // namespace bt6::ui::edit
