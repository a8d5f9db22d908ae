/*
 * Swaps instruments in and out of the lanes without holding the audio thread up for the slow part.
 * Detectors and chains are built outside the locks as a fitting, numbered with the preparation it
 * was made for. The fitting then goes in under the audio and rack locks if that number still
 * holds. The replaced instrument goes through the retire step, which takes it out of the
 * streamer's sources before its release is left to reclaimRetired(). Streaming has a mutex of its
 * own, because planning may be slow.
 */
#include "engine/install/InstrumentRack.h"

#include "sources/instrument/Instrument.h"

#include <utility>

namespace bt6::engine {
namespace {

constexpr int streamsPerLane = 256;

} // namespace

void InstrumentRack::prepare(const EnginePrepareSpec& newSpec)
{
    // The caller already holds the audio thread out, so the order audio, streaming, rack is kept.
    const std::lock_guard streaming(streamingMutex);
    {
        const std::lock_guard rack(rackMutex);
        spec = newSpec;
        // A fitting made outside the locks before this point now carries an old number, so
        // exchange() and move() throw it away and build another.
        ++preparations;
        bank.prepare(spec->detectorConfig(), spec->seed, &streamer);
        streamer.start(
            {.offline = spec->offline, .streams = static_cast<std::uint32_t>(spec->streamCount), .lazy = true});
        streamerEpochAtRetire = streamer.epoch();
        for (int lane = 0; lane < core::laneCount; ++lane) {
            for (int slot = mainSlot; slot < core::stackSlotCount; ++slot) {
                if (const InstrumentPtr instrument = place(lane, slot)) {
                    // The overload that takes the spec is needed here: the other one locks the
                    // rack mutex, which this thread already holds.
                    auto fitting = makeFitting(lane, slot, instrument.get(), newSpec);
                    put(lane, slot, instrument, fitting);
                }
            }
        }
    }
    // Outside the inner scope because planning locks the rack mutex itself, and that mutex is not
    // recursive.
    planStreaming();
}

std::optional<EnginePrepareSpec> InstrumentRack::preparedSpec() const
{
    const std::lock_guard rack(rackMutex);
    return spec;
}

InstrumentPtr InstrumentRack::at(int lane, int slot) const
{
    const std::lock_guard rack(rackMutex);
    return exists(lane, slot) ? instruments[lane][slot - mainSlot] : nullptr;
}

InstrumentPtr InstrumentRack::exchange(int lane, int slot, InstrumentPtr instrument)
{
    if (!exists(lane, slot))
        return instrument;
    // A lane's first main instrument raises the number of lanes in use, so the streams for it are
    // provided before it can start to play.
    if (slot == mainSlot && instrument != nullptr && at(lane, slot) == nullptr) {
        const std::lock_guard streaming(streamingMutex);
        provideStreams(1);
    }

    InstrumentPtr previous;
    // The fitting is declared before the two guards and so destroyed after them: whatever put()
    // leaves in it is freed with the audio thread running again. If a prepare() comes in between,
    // say from preparation 3 to 4, nothing is installed and the next round builds for 4.
    for (bool installed = false; !installed;) {
        auto fitting = makeFitting(lane, slot, instrument.get());
        const std::lock_guard audio(audioLock);
        const std::lock_guard rack(rackMutex);
        installed = fitting.preparation == preparations;
        if (installed)
            previous = put(lane, slot, instrument, fitting);
    }
    // Done after the audio lock is released, since this waits for the streaming lock.
    retire(previous);
    return previous;
}

void InstrumentRack::move(int fromLane, int fromSlot, int toLane, int toSlot)
{
    if (!exists(fromLane, fromSlot) || !exists(toLane, toSlot))
        return;

    InstrumentPtr replaced;
    for (bool moved = false; !moved;) {
        const auto instrument = at(fromLane, fromSlot);
        auto fitting = makeFitting(toLane, toSlot, instrument.get());
        Fitting emptied;
        const std::lock_guard audio(audioLock);
        const std::lock_guard rack(rackMutex);
        // Besides the preparation, the source must still hold the instrument that the fitting was
        // learned from, as another thread may have exchanged it meanwhile.
        moved = fitting.preparation == preparations && place(fromLane, fromSlot) == instrument;
        // The inner put() empties the source and hands its instrument to the outer one. Both run
        // under one audio lock, so no block finds the instrument in both places or in neither.
        if (moved)
            replaced = put(toLane, toSlot, put(fromLane, fromSlot, nullptr, emptied), fitting);
    }
    retire(std::move(replaced));
}

// Spec and number are read under one lock so that they belong together. Before the first
// preparation, or for no instrument, the fitting is empty but still numbered, so the caller's
// check works alike.
InstrumentRack::Fitting InstrumentRack::makeFitting(int lane, int slot, const Instrument* instrument) const
{
    std::unique_lock rack(rackMutex);
    const auto forSpec = spec;
    const auto preparation = preparations;
    rack.unlock();

    auto fitting = forSpec && instrument != nullptr ? makeFitting(lane, slot, instrument, *forSpec) : Fitting{};
    fitting.preparation = preparation;
    return fitting;
}

InstrumentRack::Fitting InstrumentRack::makeFitting(int lane, int slot, const Instrument* instrument,
                                                    const EnginePrepareSpec& forSpec) const
{
    const auto config = forSpec.detectorConfig();
    Fitting fitting;
    instrument->reconfigureDetector(fitting.detectors.live, config.detectorSettings());
    if (slot == mainSlot) {
        // The main slot has two detectors, for live and for planned hits, that start from the same
        // learned state.
        fitting.detectors.planned = fitting.detectors.live;
    } else if (bank.lanes[lane].stack.chainAt(slot) == nullptr) {
        // Built here because allocating it in put() would keep the audio thread waiting. A slot
        // that already has a chain keeps it.
        fitting.spareChain = std::make_unique<SlotChain>();
        fitting.spareChain->prepare(config, Lane::seedOf(forSpec.seed, lane), slot, &streamer);
    }
    return fitting;
}

/// With the audio thread held out and the rack locked. What the lane no longer needs is left in the fitting.
InstrumentPtr InstrumentRack::put(int lane, int slot, InstrumentPtr instrument, Fitting& fitting)
{
    // Before the first preparation just the pointer is stored; prepare() fits it into the lane
    // later.
    if (spec && slot == mainSlot)
        bank.lanes[lane].setInstrument(instrument.get(), fitting.detectors);
    else if (spec)
        bank.lanes[lane].setSlotInstrument(slot, instrument.get(), fitting.detectors.live, fitting.spareChain);
    return std::exchange(place(lane, slot), std::move(instrument));
}

void InstrumentRack::retire(InstrumentPtr previous)
{
    const std::lock_guard streaming(streamingMutex);
    // The new plan comes first, so that the streamer's sources no longer name the old instrument
    // when its epoch is noted. With nothing replaced, the plan still takes in the new instrument.
    planStreaming();
    retired.retire(std::move(previous));
    streamerEpochAtRetire = streamer.epoch();
    streamer.wake();
}

/// With the streaming lock held.
void InstrumentRack::provideStreams(int extraLanes)
{
    const auto prepared = preparedSpec();
    if (!prepared)
        return;
    int lanesInUse = extraLanes;
    for (int lane = 0; lane < core::laneCount; ++lane)
        lanesInUse += at(lane, mainSlot) != nullptr ? 1 : 0;
    // Three lanes in use and one to come ask for 4 * 256 = 1024 streams, or for the prepared count
    // if that is smaller.
    streamer.provideStreams(static_cast<std::uint32_t>(std::min(prepared->streamCount, streamsPerLane * lanesInUse)));
}

/// With the streaming lock held, which also keeps an instrument that is being replaced from being retired.
void InstrumentRack::planStreaming()
{
    const auto prepared = preparedSpec();
    if (!prepared)
        return;
    provideStreams(0);

    std::vector<const stream::SampleSource*> sources;
    std::vector<std::uint64_t> sourceIds;
    std::unique_lock rack(rackMutex);
    for (const auto& laneInstruments : instruments) {
        for (const auto& instrument : laneInstruments) {
            if (instrument != nullptr && instrument->heads.headCount() > 0) {
                sources.push_back(&instrument->heads);
                sourceIds.push_back(instrument->heads.generation);
            }
        }
    }
    // Released before the plan is made, which may have to measure the resampler.
    rack.unlock();

    plan = StreamingPlan::of(sources, prepared->resampleCost, prepared->memoryBudget);
    plan.cacheBytes = prepared->fixedStreamBudget.value_or(plan.cacheBytes);
    streamer.setSources(plan.cacheBytes, std::move(sourceIds), std::move(sources));
}

int InstrumentRack::reclaimRetired()
{
    // Gives up instead of waiting when streaming is being planned; what is left over goes in a
    // later call.
    const std::unique_lock streaming(streamingMutex, std::try_to_lock);
    if (!streaming || !preparedSpec())
        return 0;
    // An instrument retired at epoch 10 is held until the streamer reaches 12. An offline streamer
    // is not waited for. The retire list then applies its own wait in audio blocks.
    if (!streamer.isOffline() && streamer.epoch() < streamerEpochAtRetire + 2) {
        streamer.wake();
        return 0;
    }
    streamer.reclaimStreams();
    return retired.collect();
}

} // namespace bt6::engine
