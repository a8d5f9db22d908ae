/*
 * Plans the windows of a lane's job and obtains their results, from the cache where it can. The
 * settings fingerprint, the owner, the lane, the source key and the window together form the cache
 * key, so a result is reused just when all of them agree.
 */
#include "map/finish/FinishJob.h"

#include "map/finish/WindowFinishing.h"
#include "map/pcm/PreChainProcessor.h"

#include <bit>

namespace bt6::map {
namespace {

using finish::FinishWindow;

constexpr std::uint64_t mixPrime = 0x100000001B3;
constexpr std::uint64_t fingerprintBasis = 0x14650FB0739D0383;

/// Wide enough for any track, and narrow enough for a planner to subtract its ends.
constexpr Range anyTrack{-(std::int64_t{1} << 61), (std::int64_t{1} << 61) - 1};

std::uint32_t switchesOf(const AnalysisInput& input) noexcept
{
    const auto& detect = input.detect;
    std::uint32_t word = 0;
    // The order fixes the bits: of the eleven switches the first ends up in bit 10 and the last in
    // bit 0. A setting that affects hits but is absent from the hash would let results of
    // different settings pass for one another.
    for (const bool on : {detect.levelCheckLate, input.keepSoftTriggers, detect.levelCheck, detect.silenceCheck,
                          detect.alignHops, detect.queueMode, detect.strictPeaks, detect.keepStrength,
                          detect.downsample, detect.analysisRateOn, detect.dualCandidates})
        word = word << 1 | (on ? 1 : 0);
    return word;
}

} // namespace

std::uint64_t settingsFingerprint(const AnalysisInput& input) noexcept
{
    // The insert refuses fingerprint 0, so these results are computed each time.
    if (PreChainProcessor::isActive(input.preChain))
        return 0;
    const auto bits = [](float value) { return std::bit_cast<std::uint32_t>(value); };
    const auto& detect = input.detect;
    auto hash = fingerprintBasis;
    for (const auto word : {bits(detect.sampleRate), bits(detect.threshold), bits(detect.retriggerMs),
                            bits(detect.peakRatio), switchesOf(input), bits(input.hatThreshold)})
        hash = (hash ^ word) * mixPrime;
    // A hash that happens to be 0 becomes 1, since 0 means uncached.
    return std::max<std::uint64_t>(hash, 1);
}

std::vector<FinishWindow> Fjb6::planFinishWindows() const
{
    std::vector<FinishWindow> planned, joined;
    if (pending.empty() || *cancel || !finish->planner(anyTrack, planned, cancel.get()))
        return {};

    std::ranges::sort(planned, {}, &FinishWindow::start);
    for (const auto& window : planned) {
        // Windows 0 to 1000 and 1000 to 2000 become 0 to 2000 with a key mixed from both; a gap
        // keeps them apart, which is why they are sorted first.
        if (!joined.empty() && joined.back().end == window.start)
            joined.back() = {joined.back().start, window.end, joined.back().key * mixPrime ^ window.key};
        else
            joined.push_back(window);
    }
    // Filtering after joining keeps the joined bounds independent of what is pending. They are
    // part of the cache key, so other bounds would miss earlier results.
    dropWindowsNotPending(joined);
    return joined;
}

void Fjb6::dropWindowsNotPending(std::vector<FinishWindow>& windows) const
{
    std::erase_if(windows, [this](const FinishWindow& window) { return !pending.overlaps(window.range()); });
}

Fkp6::Result Fjb6::cachedResult(const FinishWindow& window) const
{
    const auto cached = cache->lookup(cacheKey(window));
    if (!cached)
        return nullptr;
    // The cached object is shared and const, so the flag goes on a copy. It keeps store from
    // inserting the result again.
    auto copy = std::make_shared<finish::Fst6>(*cached);
    copy->fromCache = true;
    return copy;
}

void Fjb6::store(const Fkp6::Result& result) const
{
    if (result->valid && !result->fromCache)
        cache->insert(cacheKey(result->window), ownerGeneration, result);
}

Fkp6::Result Fjb6::finishWindowCached(const FinishWindow& window) const
{
    if (auto cached = cachedResult(window))
        return cached;
    auto result = std::make_shared<const finish::Fst6>(
        finish::finishWindow(*finish, window, lane, input, input.detect.threshold, cancel.get(), timer.get()));
    store(result);
    return result;
}

} // namespace bt6::map
