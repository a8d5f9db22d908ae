#pragma once

#include "engine/SignalRing.h"
#include "engine/StereoSpan.h"
#include "engine/capture/CaptureConfig.h"
#include "engine/capture/CaptureRings.h"

namespace bt6::engine {

/// Cuts a lane's raw input from 82 ms before an onset to 207 ms after it. Audio thread, but for `prepare`.
class ContextCapture {
public:
    static int contextFrames(const CaptureConfig& config) noexcept;

    void prepare(const CaptureConfig& config);
    void clear() noexcept;

    /// `inputSilent`: the input is known to be +0 throughout.
    void feed(ConstStereoSpan input, std::int64_t position, bool inputSilent = false) noexcept;

    /// Ignored when the input before the onset was not heard, or the same cut is waiting already.
    void schedule(CaptureTargets::Target target, CaptureRings& rings) noexcept;

    /// Hands over the cuts whose end has been heard.
    void publish(std::uint8_t lane, CaptureRings& rings) noexcept;

private:
    SignalRing history;
    std::vector<float> mono;
    core::FixedList<CaptureTargets::Target, 16> pending;
    int framesBefore = 0;
    int length = 0;
    std::int64_t windowFrames = 0;
};

} // namespace bt6::engine
