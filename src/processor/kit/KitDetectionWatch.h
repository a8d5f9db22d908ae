#pragma once

#include "processor/ProcessorContext.h"

namespace bt6 {

/// Follows each lane's "kit.threshold" and "kit.detail". A change filters the lane's hits anew where the candidates of
/// a whole-track pass are still good, and otherwise marks the lane to be detected again; while a standalone export runs,
/// the change waits. Under the state lock.
class KitDetectionWatch {
public:
    explicit KitDetectionWatch(ProcessorContext& shared);

    /// Whether a lane's candidates are still what a pass over the loaded file would find. Empty for never.
    std::function<bool(int lane)> areCandidatesCurrent;
    /// Has the loaded file's kit split again: the hits of a restored state replaced the split's, and with them the hit
    /// spectra and reference hits that rank the library. Empty in a plug-in.
    std::function<void()> splitAgain;

    /// Any thread. The next poll takes the values as they are, as it should those of a restored state.
    void requestSnapshot() noexcept { snapshotRequested = true; }

    void pollKitDetection();

private:
    struct Setting {
        const std::atomic<float>* parameter = nullptr;
        float seen = 0.0f;

        bool takeChange() noexcept { return std::exchange(seen, parameter->load()) != seen; }
    };

    void markStale(int lane);

    ProcessorContext& context;
    core::PerLane<Setting> thresholdsDb;
    core::PerLane<Setting> detailsPercent;
    std::atomic<bool> snapshotRequested{true};
};

} // namespace bt6
