/*
 * Keeps the latest input hops in a circular buffer and hands them out again, oldest first, when a
 * replay is planned. `append` stores each hop with its peak, `beginReplay` picks the length, and
 * `nextReplayHop` is called while `replaying()` holds.
 */
#include "models/stemworker/InputHistory.h"

#include "dsp/math/Levels.h"

#include <algorithm>

namespace bt6::kitsense {

namespace {

constexpr float quietestSignal = 1e-6f;

} // namespace

InputHistory::InputHistory(const HopGeometry& geometry)
    : capacityHops(geometry.historyHops), samples(2 * HopGeometry::historyFrames), peaks(capacityHops),
      replayCap(capacityHops)
{}

std::span<float> InputHistory::slot(std::int64_t hop) noexcept
{
    // With 35 hops a slot has 71680 / 35 = 2048 samples, so hop 37 lands in slot 2.
    const std::size_t length = samples.size() / capacityHops;
    return {&samples[hop % capacityHops * length], length};
}

void InputHistory::append(std::span<const float> hop) noexcept
{
    std::ranges::copy(hop, slot(hopsSeen).begin());
    peaks[hopsSeen % capacityHops] = dsp::peakAbs(hop);
    ++hopsSeen;
}

void InputHistory::forget() noexcept
{
    hopsSeen = hopsToReplay = 0;
    replayCap = capacityHops;
}

void InputHistory::beginReplay(int affordableHops) noexcept
{
    if (replaying())
        replayCap = std::max(replayCap / 2, 1);

    auto hops = static_cast<int>(std::min<std::int64_t>(capacityHops, hopsSeen));
    // Only leading silence is trimmed; quiet hops after the first signal are replayed.
    while (hops >= 1 && peaks[(hopsSeen - hops) % capacityHops] <= quietestSignal)
        --hops;
    hopsToReplay = std::min({hops, replayCap, affordableHops});
}

std::span<const float> InputHistory::nextReplayHop() noexcept
{
    // Counted back from `hopsSeen`, so an `append` during a replay would skip a hop.
    const auto hop = slot(hopsSeen - hopsToReplay);
    if (--hopsToReplay == 0)
        replayCap = std::min(2 * replayCap, capacityHops);
    return hop;
}

} // namespace bt6::kitsense
