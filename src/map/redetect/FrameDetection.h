#pragma once

#include "map/hits/DetectionRun.h"
#include "map/hits/FeatureTrackSet.h"

// Detecting a lane from its feature columns, without audio: fast enough to follow a control while it is dragged, and
// by the same rules as the lanes. Stateless; any thread but the audio thread.

namespace bt6::map {

/// Brings the profile's values into their ranges.
DetectionRunSettings makeDetectionRunSettings(engine::EnvelopeSettings profile, int rate, int step,
                                              DetectionOptions options) noexcept;

/// The options with which a run finds what the lanes find.
inline constexpr DetectionOptions laneDetectionOptions{true, true, true, true, true, true};

/// Whether two runs are bound to give the same.
bool sameDetectionResult(const DetectionRunSettings& a, const DetectionRunSettings& b) noexcept;

/// The hits and the suppressed peaks in `range`. The run begins 1.2 s before it, to be settled by then.
DetectionResult detectFromFrames(ColumnView columns, Range range, const DetectionRunSettings& settings,
                                 std::uint32_t tag = 0, int lane = 0);

/// The hits that only the retrigger window takes away, with their velocities.
std::vector<SuppressedPeak> retriggerSuppressedHits(ColumnView columns, Range range,
                                                    const engine::EnvelopeSettings& profile, int rate, int step,
                                                    DetectionOptions options);

} // namespace bt6::map
