/*
 * Decides how many bytes of converted sample tails are worth caching. It adds up the filter work
 * of the tails that need another rate, turns that into the time for a burst of voices, and caches
 * the share which exceeds the affordable time. The cost of the work is given by the caller or
 * measured once per process.
 */
#include "engine/install/StreamingPlan.h"

#include "core/Clock.h"
#include "dsp/resample/Resampler.h"
#include "sources/instrument/SampleSource.h"

#include <algorithm>
#include <limits>

namespace bt6::engine {
namespace {

constexpr double voicesInBurst = 8.0;
/// Whatever a burst would take beyond this is to come from the cache.
constexpr double affordableBurstSeconds = 0.001;
constexpr std::uint64_t memoryDivisor = 16;

double measureResampler()
{
    // The fastest of the eight runs counts, since interruptions can only make a run slower.
    constexpr int fromRate = 44100, toRate = 48000, taps = 64, runs = 8;
    std::vector<float> noise(fromRate);
    std::ranges::generate(noise, [state = std::uint32_t{0x12345678}]() mutable {
        state = state * 1664525u + 1013904223u;
        return static_cast<float>(state >> 8) * 0x1p-23f - 1.0f;
    });

    double best = std::numeric_limits<double>::max();
    for (int run = 0; run < runs; ++run) {
        const double startMs = core::monotonicMillis();
        const auto outputs = dsp::resampleBuffer(noise, fromRate, toRate, taps).size();
        best = std::min(best, (core::monotonicMillis() - startMs) * 1e6 / static_cast<double>(outputs * taps));
    }
    return best;
}

} // namespace

double calibrateResampler()
{
    // A static local is initialised once even when several threads arrive together; later calls
    // return the stored cost.
    static const double cost = measureResampler();
    return cost;
}

StreamingPlan StreamingPlan::of(std::span<const stream::SampleSource* const> sources, double resampleCost,
                                std::uint64_t memoryBytes)
{
    StreamingPlan plan;
    double tapOperations = 0.0;
    int tails = 0;
    for (const auto* source : sources) {
        for (const auto& sample : source->headInfo) {
            plan.totalBytes += sample.framesOut * 2 * sizeof(float);
            plan.residentBytes += sample.headFramesOut * sample.channels * sizeof(float);
            // Tails already at the engine's rate, and samples held whole in the head, need no
            // conversion.
            if (source->ratioNum == source->ratioDen || sample.isWhole())
                continue;
            const auto tailSamples = (sample.framesOut - sample.headFramesOut) * sample.channels;
            plan.tailBytes += tailSamples * sizeof(float);
            tapOperations += static_cast<double>(tailSamples) * source->taps;
            ++tails;
        }
    }
    if (tails == 0)
        return plan;

    const double cost = resampleCost > 0.0 ? resampleCost : calibrateResampler();
    // The burst takes the average tail. Two tails with 4,000,000 tap operations together, at 0.5
    // ns each, give 8 * 4,000,000 * 0.5e-9 / 2 = 0.008 s.
    plan.burstSeconds = voicesInBurst * tapOperations * cost * 1e-9 / tails;
    if (plan.burstSeconds <= affordableBurstSeconds)
        return plan;

    // For a burst of 0.008 s the share is 1 - 0.001 / 0.008 = 0.875 of the tail bytes.
    const double cachedShare = 1.0 - affordableBurstSeconds / plan.burstSeconds;
    // The inner minimum keeps the unsigned subtraction from wrapping when the heads outweigh the
    // total. With unknown memory the tails themselves are the last limit.
    plan.cacheBytes = std::min({static_cast<std::uint64_t>(static_cast<double>(plan.tailBytes) * cachedShare + 0.5),
                                plan.totalBytes - std::min(plan.totalBytes, plan.residentBytes),
                                memoryBytes > 0 ? memoryBytes / memoryDivisor : plan.tailBytes});
    return plan;
}

} // namespace bt6::engine
