#pragma once

#include "ui/edit/detection/DetectionRuns.h"

#include <functional>

namespace bt6::ui::edit {

/// The two lines over the waveform. Both are levels in 0..1.
enum class DetectionControl { Threshold, Detail };

/// The model's share that tunes detection. In Kit mode the controls are engine fields of the current lane; otherwise
/// they are the track's profile, of which Live mode has only a threshold of its own.
class DetectionTuning {
public:
    explicit DetectionTuning(EditViewModel& owner) : model(owner), runs(owner) {}

    /// Where the threshold locks really live: Drum mode's, Live mode's, then a bit for each lane of a kit.
    std::function<std::uint8_t()> lockMaskHook;
    std::function<void(std::uint8_t)> lockMaskChangedHook;

    bool thresholdLocked() const;
    void setThresholdLocked(bool);

    float detectionValue(DetectionControl) const;

    /// Where the threshold line lies: the level that decides. A threshold that nobody has adjusted stands for a floor
    /// that follows the current lane's level, and the line shows that floor under the lane's loudest hits: every hit
    /// over the line plays, and one under it plays where the lane had been softer for a while (`map::LaneFloors`).
    float thresholdInEffect() const;

    /// A step of a drag. The set that ends it makes all of it one undo step.
    void previewDetection(DetectionControl, float value, double nowMs);
    void previewRetrigger(float ms, double nowMs);

    /// Catches up with a throttled step, or with a view range that has moved.
    void refreshDetectionPreview(double nowMs);
    void setViewRange(std::optional<map::Range> range) noexcept { runs.viewRange = range; }
    bool isPreviewingDetection() const noexcept { return savedProfile.has_value(); }

    /// Gives up a drag.
    void endDetectionPreview();

    /// When `continuesFrom` is what the control had before the latest undo step, the change joins that step.
    void setDetection(DetectionControl, float value, std::optional<float> continuesFrom = std::nullopt);
    void setRetriggerWindow(float ms);

    void forgetLastDetectionChange() noexcept { lastChange.reset(); }

    /// True when the analysis was dropped outside the undo history, whose steps then no longer hold.
    bool redetect();
    /// The latest re-detection, or its undo or redo, left the work to the processor's analysis of the host's track.
    bool redetectHandedToAnalysis() const noexcept { return handedToAnalysis; }

private:
    struct Change {
        DetectionControl control;
        std::uint8_t lockBit; ///< Stands for the mode and the lane.
        float valueBefore;
        std::uint64_t serial;

        bool operator==(const Change&) const = default;
    };

    bool startAfresh(bool analysisDropped);
    std::uint8_t lockBit() const;
    std::uint8_t lockMask() const { return lockMaskHook ? lockMaskHook() : ownLockMask; }
    bool isBarred(DetectionControl) const;
    float DetectionProfile::*fieldOf(DetectionControl) const;
    float valueBeforeDrag(DetectionControl) const;
    void previewProfile(float DetectionProfile::*field, float value, double nowMs);
    void setProfile(float DetectionProfile::*field, float value, const char* stepName, bool newStep);

    EditViewModel& model;
    DetectionRuns runs;
    std::optional<DetectionProfile> savedProfile; ///< The background analysis is frozen while there is one.
    std::optional<Change> lastChange;
    std::uint8_t ownLockMask = 0;
    bool handedToAnalysis = false;
};

} // namespace bt6::ui::edit
