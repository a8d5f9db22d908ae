#include "sources/instrument/DetectorSnapshotCache.h"

#include "dsp/detect/TriggerDetector.h"

namespace bt6 {

DetectorSnapshotCache::Snapshot DetectorSnapshotCache::find(const detect::DetectorSettings& settings,
                                                            int sampleCount) const
{
    const std::scoped_lock lock(mutex);
    return findLocked(settings, sampleCount);
}

void DetectorSnapshotCache::store(const detect::Al6& detector, int sampleCount, int measured)
{
    constexpr std::size_t mostSnapshots = 4;
    auto copy = std::make_shared<const detect::Al6>(detector);

    const std::scoped_lock lock(mutex);
    if (findLocked(detector.settings(), sampleCount))
        return;
    if (entries.size() >= mostSnapshots)
        entries.erase(entries.begin());
    entries.push_back({std::move(copy), sampleCount, measured});
}

DetectorSnapshotCache::Snapshot DetectorSnapshotCache::findLocked(const detect::DetectorSettings& settings,
                                                                  int sampleCount) const
{
    for (const Snapshot& entry : entries)
        if (entry.sampleCount == sampleCount && entry.detector->settings() == settings)
            return entry;
    return {};
}

} // namespace bt6
