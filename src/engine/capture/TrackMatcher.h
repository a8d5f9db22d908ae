#pragma once

#include "engine/StereoSpan.h"
#include "engine/capture/BlockFingerprint.h"
#include "engine/capture/CaptureRings.h"
#include "engine/plan/TriggerPlan.h"

#include <optional>

namespace bt6::engine {

/// Fingerprints the input, and notices where it is no longer the track that was analysed. Audio thread.
class TrackMatcher {
public:
    explicit TrackMatcher(CaptureRings& out) noexcept : rings(out) {}

    void write(ConstStereoSpan input, std::int64_t position, int sampleRate, const map::TriggerPlan* plan) noexcept;

    /// Ends a mismatch that is going on.
    void reset() noexcept;

private:
    void finishBlock(int sampleRate, const map::TriggerPlan* plan) noexcept;
    void noteMismatch(const MismatchSpan::Sample& sample) noexcept;
    void noteMatch() noexcept;
    void closeMismatch() noexcept;

    CaptureRings& rings;

    std::array<float, fingerprintFrames> left{};
    std::array<float, fingerprintFrames> right{};
    std::int64_t blockStart = 0;
    std::optional<std::int64_t> expectedPosition;

    MismatchSpan span; ///< open once it has enough mismatching blocks
    int matchesInARow = 0;
};

} // namespace bt6::engine
