/*
 * Copies windows for hits that lack them from the blocks into the ring, binds each hit to its copy
 * by serial, and searches the onset there if asked to. Pushing into a full ring evicts older
 * windows, perhaps those of other hits in the range, so the work runs in rounds until one binds
 * nothing. A budget that outlives the call keeps hits from evicting each other endlessly.
 */
#include "map/windows/HitRefiner.h"

#include "dsp/detect/OnsetSearch.h"
#include "dsp/math/Rounding.h"

namespace bt6::map {
namespace {

/// A round's pushes can evict the windows of hits that were whole when it began.
constexpr int maxRounds = 16;

constexpr double onsetGuardSeconds = 0.02;

} // namespace

int HitRefiner::refineHitsInRange(int lane, Range range)
{
    if (!core::isLane(lane) || blocks.empty() || range.empty())
        return 0;
    renewBudget();

    int total = 0;
    for (int round = 0; round < maxRounds; ++round) {
        const int bound = refineOnce(lane, range);
        if (bound == 0)
            break;
        total += bound;
    }
    // Counts the pushes made here as seen. Otherwise the next call would take them for a change
    // and renew the budget.
    budget.seenPushes = ring.pushCount();
    return total;
}

void HitRefiner::renewBudget() noexcept
{
    if (ring.pushCount() != budget.seenPushes || map.passOption != budget.seenPass ||
        blocks.generation() != budget.seenBlocks)
        budget = {0, ring.pushCount(), map.passOption, blocks.generation()};
}

int HitRefiner::refineOnce(int lane, Range range)
{
    int bound = 0;
    // Positions are collected first, since each push can change which hits have a window.
    for (const auto position : collectUncapturedHits(lane, range)) {
        const auto window = blocks.windowAt(lane, position);
        if (window.empty())
            continue;
        // With a ring of 4 and 6 hits to fill, four are bound, the next round binds none, and the
        // rounds end.
        if (budget.used >= ring.capacity())
            break;
        ++budget.used;
        bound += attachCapture(lane, position, ring.push(lane, position, window)) ? 1 : 0;
    }
    return bound;
}

std::vector<std::int64_t> HitRefiner::collectUncapturedHits(int lane, Range range) const
{
    std::vector<std::int64_t> positions;
    for (const Hit& hit : map.hitsIn(lane, range))
        if (!ring.holdsWindowOf(hit))
            positions.push_back(hit.position);
    return positions;
}

bool HitRefiner::hasUncapturedHits(int lane, Range range) const noexcept
{
    return !std::ranges::all_of(map.hitsIn(lane, range), [this](const Hit& hit) { return ring.holdsWindowOf(hit); });
}

bool HitRefiner::attachCapture(int lane, std::int64_t position, std::uint32_t serial)
{
    Hit* hit = map.findHitAt(lane, position);
    // The serial must have been stored for this very lane and position, and must not have been
    // overwritten since.
    if (!hit || ring.holdsWindowOf(*hit) || ring.matchingWindow(serial, lane, position).empty())
        return false;
    hit->set(Hit::WindowAwaited, false);
    // Set before the onset search, which finds the window through it.
    hit->captureSerial = serial;
    if (findsOnsets && hit->onsetIndex < 0)
        refineOnset(lane, *hit);
    return true;
}

void HitRefiner::refineOnset(int lane, Hit& hit)
{
    const auto window = ring.matchingWindow(hit.captureSerial, lane, hit.position);
    const auto start = searchStart(lane, hit);
    if (window.empty() || !start)
        return;

    const float searchRate = refineAtSessionRate ? analysisRate() : dsp::referenceRate;
    hit.onsetIndex = std::clamp(dsp::findOnsetPeak(window, *start, true, searchRate), 0, lastOnsetIndex);
    if (!(hit.altVelocity > 0.0f))
        hit.altVelocity = dsp::levelNearOnset(window, analysisRate(), 0.0f, false, hit.onsetIndex);
    ++refineCount;
}

// Returns an index into the hit's window in analysis samples, or nothing if the hit before leaves
// no clear start.
std::optional<int> HitRefiner::searchStart(int lane, const Hit& hit) const noexcept
{
    const auto earlier = map.hitsIn(lane, {wholeTimeline.start, hit.position});
    if (earlier.empty())
        return 0;

    const Hit& previous = earlier.back();
    const std::int64_t factor = std::max(map.factor, 1);
    // 20 ms in analysis samples: 960 at 96 kHz with a factor of 2. Multiplied by the factor, it
    // can be compared with positions.
    const auto guard = static_cast<std::int64_t>(analysisRate() * onsetGuardSeconds);
    if (!isOnsetIndex(previous.onsetIndex)) {
        const bool tooClose = hit.position - windowFrames(factor) + 1 < previous.position + factor * guard;
        return tooClose ? std::nullopt : std::optional(0);
    }

    const auto firstSample = dsp::floorDivide(hit.position, factor) - lastOnsetIndex;
    const auto start = previous.windowStart(factor) / factor + guard - firstSample;
    if (start >= dsp::captureLength - dsp::onsetSearchTail)
        return std::nullopt;
    // A negative start means that the guard ended before this window, which is then searched from
    // its beginning.
    return static_cast<int>(std::max<std::int64_t>(start, 0));
}

float HitRefiner::analysisRate() const noexcept
{
    return static_cast<float>(map.rate) / static_cast<float>(std::max(map.factor, 1));
}

} // namespace bt6::map
