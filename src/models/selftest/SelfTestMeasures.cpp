/*
 * Times a separator model on a generated signal, compares two captured outputs, derives a share
 * count from the timings, and provides the lock that admits one holder at a time within the
 * process. The signal depends only on the block number and hop size, so runs with the same plan
 * get identical input and their captures can be compared sample by sample.
 */
#include "models/selftest/SelfTestMeasures.h"

#include "core/Clock.h"
#include "models/Stems.h"
#include "models/separator/StemModel.h"
#include "platform/ThreadTuning.h"

#include <numbers>
#include <numeric>
#include <thread>

namespace bt6::kitsense {

namespace {

/// Three tones, with noise that differs between the channels.
void fillTestSignal(std::span<float> interleaved, int block) noexcept
{
    const auto frames = std::ssize(interleaved) / 2;
    // Seeding from the block number makes a block's noise independent of the blocks before it.
    // Unsigned arithmetic wraps, here and in the generator step.
    std::uint32_t noiseState = 1812 + static_cast<std::uint32_t>(block) * 2654435761u;
    for (std::ptrdiff_t frame = 0; frame < frames; ++frame) {
        // Counting frames from block 0 keeps the tones' phase continuous across block borders.
        const double angle = 2.0 * std::numbers::pi * static_cast<double>(frame + block * frames) / modelRate;
        const auto tones = static_cast<float>(0.25 * std::sin(118.0 * angle) + 0.15 * std::sin(1370.0 * angle) +
                                              0.08 * std::sin(6100.0 * angle));
        noiseState = noiseState * 1664525 + 1013904223;
        // The upper 24 bits fit a float exactly and scale to [0, 1), so the noise lies in [-0.05,
        // 0.05).
        const float noise = (static_cast<float>(noiseState >> 8) * 0x1p-24f - 0.5f) * 0.1f;
        interleaved[2 * frame] = tones + noise;
        interleaved[2 * frame + 1] = 0.9f * (tones + noise) - noise;
    }
}

double depthDb(double error, double reference) noexcept
{
    // Both arguments are energies, hence the factor 10: an error of one millionth gives -60 dB.
    // The added 1e-30 makes a zero error -300 dB instead of minus infinity, and the lower bound
    // avoids dividing by zero for a silent reference.
    return 10.0 * std::log10(error / std::max(reference, 1e-300) + 1e-30);
}

} // namespace

std::optional<TimedRunResult> timedRun(StemModel& model, const TimedRunPlan& plan, std::vector<float>* capture,
                                       const std::function<bool()>& abandoned)
{
    // Without a stride the due time stays at the start, so the sleeps return at once and the hops
    // run back to back.
    const double strideMs = plan.strideSeconds.value_or(0.0) * 1000.0;
    std::vector<float> input(2 * plan.hopFrames);
    TimedRunResult means;

    double dueMs = core::monotonicMillis();
    for (int block = 0; block < plan.warmUpBlocks + plan.measuredBlocks; ++block, dueMs += strideMs) {
        if (abandoned())
            return std::nullopt;
        // A slow warm-up must not leave the measured blocks running to catch up.
        if (block > 0 && block == plan.warmUpBlocks && core::monotonicMillis() > dueMs)
            dueMs = core::monotonicMillis() + strideMs;
        // A block that is already late gives a negative duration, which does not wait. Due times
        // advance by the stride, not from the end of the last hop, so delays do not add up.
        std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(dueMs - core::monotonicMillis()));

        fillTestSignal(input, block);
        // Read after the signal is made, so that generating it is not timed.
        const TimedRunResult before{core::monotonicMillis(), platform::threadCpuMillis()};
        const int produced = model.process(input.data(), plan.hopFrames);
        if (block < plan.warmUpBlocks)
            continue;

        means.cpuMs += (platform::threadCpuMillis() - before.cpuMs) / plan.measuredBlocks;
        means.wallMs += (core::monotonicMillis() - before.wallMs) / plan.measuredBlocks;
        // Copied after both clocks are read, so capturing adds nothing to this block's figures.
        // Warm-up output is never captured.
        if (produced > 0 && capture != nullptr)
            std::ranges::copy(model.stream()->output(), std::back_inserter(*capture));
    }
    return means;
}

NullDepth nullDepth(std::span<const float> reference, std::span<const float> test, int outputs, int channels)
{
    constexpr std::int64_t leastFrames = 4096;
    constexpr double requiredDb = -60.0;

    NullDepth result;
    if (outputs <= 0 || channels <= 0 || reference.size() != test.size() ||
        std::ssize(reference) % (outputs * channels) != 0)
        return result;
    result.frames = std::ssize(reference) / (outputs * channels);

    std::vector<double> errors(outputs), energies(outputs);
    for (std::size_t i = 0; i < reference.size(); ++i) {
        const double difference = double{test[i]} - reference[i];
        // A NaN or infinity in either input ends the comparison before `pass` can be set.
        if (!std::isfinite(difference))
            return result;
        // Samples run by channel, then output, then frame. With 4 outputs of 2 channels, sample 13
        // belongs to output 13 / 2 % 4 = 2.
        errors[i / channels % outputs] += difference * difference;
        energies[i / channels % outputs] += double{reference[i]} * reference[i];
    }

    const double total = std::accumulate(energies.begin(), energies.end(), 0.0);
    result.pass = result.frames >= leastFrames && total > 0.0;
    for (int output = 0; output < outputs; ++output) {
        const double depth = depthDb(errors[output], energies[output]);
        result.worstDb = std::max(result.worstDb, depth);
        // An output fails only when its error is too large against both its own energy and the
        // total. A nearly silent one with energy 1e-6 and error 1e-9 beside a total of 1 has
        // depths of -30 and -90 dB, so it does not fail, though `worstDb` still takes in the -30.
        if (depth > requiredDb && depthDb(errors[output], total) > requiredDb)
            result.pass = false;
    }
    return result;
}

int gpuShareCount(double busyMs, double strideMs) noexcept
{
    constexpr double mostSharers = 8.0;
    const auto usable = [](double ms) { return std::isfinite(ms) && ms > 0.0; };
    // A stride of 100 ms and a busy time of 30 ms give 3; a busy time above the stride gives 1.
    // Clamping before the cast keeps the quotient within int range.
    return usable(busyMs) && usable(strideMs) ? static_cast<int>(std::clamp(strideMs / busyMs, 1.0, mostSharers)) : 1;
}

std::unique_lock<std::timed_mutex> GauntletGate::acquire(std::chrono::steady_clock::time_point deadline)
{
    // One mutex serves the whole process. The wait may end at the deadline without it, so the
    // caller must check whether the returned lock owns it.
    static std::timed_mutex gate;
    // The thread sanitizer follows timed locks only on the system clock.
    return {gate, std::chrono::system_clock::now() + (deadline - std::chrono::steady_clock::now())};
}

} // namespace bt6::kitsense
