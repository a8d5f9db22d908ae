#pragma once

#include <memory>
#include <mutex>
#include <vector>

namespace bt6::detect {
class Al6;
struct DetectorSettings;
} // namespace bt6::detect

namespace bt6 {

/// The last four detectors that learned an instrument's samples, so that the next one with the same settings can be a
/// copy. Not the audio thread.
class DetectorSnapshotCache {
public:
    struct Snapshot {
        std::shared_ptr<const detect::Al6> detector; ///< null when none was found
        int sampleCount = 0;
        int measured = 0;

        explicit operator bool() const noexcept { return detector != nullptr; }
    };

    DetectorSnapshotCache() = default;

    /// An instrument is copied to change its rate, which voids what was learned: a copy starts empty.
    DetectorSnapshotCache(const DetectorSnapshotCache&) {}
    DetectorSnapshotCache& operator=(const DetectorSnapshotCache&) = delete;

    Snapshot find(const detect::DetectorSettings& settings, int sampleCount) const;

    /// The first detector stored for a setting stays; a fifth setting pushes the oldest out.
    void store(const detect::Al6& detector, int sampleCount, int measured);

private:
    Snapshot findLocked(const detect::DetectorSettings& settings, int sampleCount) const;

    mutable std::mutex mutex;
    std::vector<Snapshot> entries;
};

} // namespace bt6
