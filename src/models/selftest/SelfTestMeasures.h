#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

/// The tools with which two ways of computing the separator are compared for speed and for agreement.
namespace bt6::kitsense {

class StemModel;

struct TimedRunPlan {
    int hopFrames = 0;
    int warmUpBlocks = 0;
    int measuredBlocks = 0;
    std::optional<double> strideSeconds; ///< Paces the blocks; without it they follow at once.
};

/// Means over the measured blocks.
struct TimedRunResult {
    double wallMs = 0.0;
    double cpuMs = 0.0; ///< Of the calling thread.
};

/// Feeds the model a test signal that is the same on every run, and appends what the measured blocks give to
/// `capture`, if there is one. Nothing when `abandoned` said so.
std::optional<TimedRunResult> timedRun(StemModel& model, const TimedRunPlan& plan, std::vector<float>* capture,
                                       const std::function<bool()>& abandoned);

struct NullDepth {
    bool pass = false;
    double worstDb = -300.0;
    std::int64_t frames = 0;
};

/// Compares two captures, ordered by frame, output, channel. They pass with at least 4096 frames and every output's
/// error 60 dB below that output or below the whole.
NullDepth nullDepth(std::span<const float> reference, std::span<const float> test, int outputs, int channels);

/// How many workers, 1 to 8, can share a device that each keeps busy for `busyMs` of every `strideMs`.
int gpuShareCount(double busyMs, double strideMs) noexcept;

/// Lets one self-test run at a time in the whole process.
class GauntletGate {
public:
    /// The lock owns the gate unless the deadline passed first.
    static std::unique_lock<std::timed_mutex> acquire(std::chrono::steady_clock::time_point deadline);
};

} // namespace bt6::kitsense
