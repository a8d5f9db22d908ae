#pragma once

#include "engine/EnginePrepareSpec.h"
#include "engine/bank/LaneBank.h"
#include "engine/install/AudioLockHook.h"
#include "engine/install/RetireSlot.h"
#include "engine/install/StreamingPlan.h"
#include "engine/voices/SampleStreamer.h"

namespace bt6::engine {

using InstrumentPtr = std::shared_ptr<Instrument>;

/// Owns the installed instruments and puts them into the lanes while the audio runs.
///
/// Everything that an instrument needs is learned and allocated first; the audio thread is held out only for the
/// exchange of pointers. A replaced instrument is kept until the streamer has let go of it. Any thread but the audio
/// thread. The locks are taken in the order audio, streaming, rack.
class InstrumentRack {
public:
    /// The place of a lane's own instrument, beside its stack slots.
    static constexpr int mainSlot = -1;

    InstrumentRack(LaneBank& laneBank, SampleStreamer& sampleStreamer, RetireList& retireList,
                   const AudioLockHook& lockHook) noexcept
        : bank(laneBank), streamer(sampleStreamer), retired(retireList), audioLock(lockHook)
    {}

    /// Not the audio thread. With it held out. Prepares the lanes and the streamer, and gives the lanes their
    /// instruments back.
    void prepare(const EnginePrepareSpec& newSpec);
    /// None before the first preparation.
    std::optional<EnginePrepareSpec> preparedSpec() const;

    /// Returns the instrument that was there. A place that does not exist hands the new one back.
    InstrumentPtr exchange(int lane, int slot, InstrumentPtr instrument);
    /// In one step for the audio thread.
    void move(int fromLane, int fromSlot, int toLane, int toSlot);
    InstrumentPtr at(int lane, int slot) const;

    /// Frees what has been retired for long enough, and returns how many objects that was.
    int reclaimRetired();

private:
    /// What a place needs for an instrument, made for one preparation of the engine.
    struct Fitting {
        std::uint64_t preparation = 0;
        LaneDetectors detectors;
        std::unique_ptr<SlotChain> spareChain;
    };

    static bool exists(int lane, int slot) noexcept
    {
        return core::isLane(lane) && (slot == mainSlot || core::isStackSlot(slot));
    }
    InstrumentPtr& place(int lane, int slot) noexcept { return instruments[lane][slot - mainSlot]; }

    Fitting makeFitting(int lane, int slot, const Instrument* instrument) const;
    Fitting makeFitting(int lane, int slot, const Instrument* instrument, const EnginePrepareSpec& forSpec) const;
    InstrumentPtr put(int lane, int slot, InstrumentPtr instrument, Fitting& fitting);
    void provideStreams(int extraLanes);
    void planStreaming();
    void retire(InstrumentPtr previous);

    LaneBank& bank;
    SampleStreamer& streamer;
    RetireList& retired;
    const AudioLockHook& audioLock;

    /// Held for long, so never waited for by a thread that holds the audio thread out to install.
    mutable std::mutex streamingMutex;
    StreamingPlan plan;
    std::uint64_t streamerEpochAtRetire = 0;

    mutable std::mutex rackMutex;
    std::optional<EnginePrepareSpec> spec;
    std::uint64_t preparations = 0;
    core::PerLane<std::array<InstrumentPtr, 1 + core::stackSlotCount>> instruments;
};

} // namespace bt6::engine
