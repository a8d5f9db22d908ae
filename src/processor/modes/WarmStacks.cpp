/*
 * Loads the instruments of the parked stacks ahead of a change of mode and keeps them in a cache.
 * A slot has one load at a time, and its build is accepted if the generation is still current and
 * the slot still names the same file.
 */
#include "processor/modes/WarmStacks.h"

#include "core/log/Log.h"
#include "platform/PathText.h"
#include "processor/loading/EngineBuilds.h"

namespace bt6 {
namespace {

using params::ParkingStore;

constexpr std::uint16_t traceWarmed = 324, traceWarmingFailed = 325;

} // namespace

void WarmStacks::warmStackStore()
{
    if (!context.retainedState.parkedStacks.present)
        return;
    if (context.isKitInputMode())
        return warmStackStoreLane(ParkingStore::Shared, context.retainedState.parkedSets.singleLane);
    for (int lane = 0; lane < core::laneCount; ++lane)
        warmStackStoreLane(ParkingStore::Kit, lane);
}

void WarmStacks::warmStackStoreLane(ParkingStore store, int lane)
{
    const auto& stack = context.retainedState.parkedStacks.stack(store, lane);
    if (!stack.present)
        return;
    auto& cache = cacheOf(store, lane);
    for (int index = 0; index < core::stackSlotCount; ++index) {
        const auto& slot = stack.slots[index];
        if (!slot.filled || slot.path.empty() || cache.loading[index] || comesFrom(cache.instruments[index], slot.path))
            continue;
        cache.loading[index] = true;
        buildInBackground(context, slot.path, [=, this, path = slot.path, generation = warmGeneration](QubBuild build) {
            // An abandoned build must not clear the loading flag, which may by then belong to a
            // newer load of the same slot.
            if (generation == warmGeneration)
                takeBuild(store, lane, index, path, std::move(build));
        });
    }
}

void WarmStacks::takeBuild(ParkingStore store, int lane, int index, const std::string& path, QubBuild build)
{
    auto& cache = cacheOf(store, lane);
    // Cleared whatever the outcome, so that a failed slot can be tried again at the next warming.
    cache.loading[index] = false;
    if (const auto& outcome = build.outcome; !build.instrument)
        return log::trace(traceWarmingFailed, {store, lane, index, outcome.errorKind, outcome.errorDetail},
                          fs::fileName(path));

    // The slot is read again because it may have been edited while the build ran, and the cache
    // may have been filled meanwhile by parked instruments.
    const auto& slot = context.retainedState.parkedStacks.stack(store, lane).slots[index];
    if (slot.filled && slot.path == path && !comesFrom(cache.instruments[index], path)) {
        cache.instruments[index] = std::move(build.instrument);
        log::trace(traceWarmed, {store, lane, index}, fs::fileName(path));
    }
}

void WarmStacks::abandonLoads()
{
    // The new number makes pending builds drop out. As those no longer clear their flags, the
    // flags are reset here, or their slots could not load again.
    ++warmGeneration;
    for (auto& cache : caches)
        cache.loading = {};
}

void WarmStacks::clear()
{
    // Without this, a build still under way could refill the emptied cache.
    abandonLoads();
    caches = {};
}

void WarmStacks::prepareForSessionRate()
{
    for (auto& cache : caches)
        for (auto& instrument : cache.instruments)
            refitInstrument(context, instrument);
}

} // namespace bt6
