#pragma once

#include "dsp/strip/LinearRamp.h"
#include "engine/chain/TriggerChain.h"
#include "engine/params/LaneParams.h"
#include "engine/scan/DetectHistory.h"
#include "engine/scan/ScanBlock.h"

namespace bt6::engine {

/// One stack slot of a lane. It detects nothing itself: it confirms the lane's hits with a sample and an alignment
/// of its own. Audio thread, or another while that is held out.
class SlotChain {
public:
    /// Not the audio thread.
    void prepare(const DetectorConfig& config, std::uint64_t laneSeed, int slotIndex, SampleStreamer* streamer);
    void setInstrument(const Instrument* instrument, detect::Al6& learned) noexcept;
    void applySettings(const DetectParams& lane, const SlotParams& slot) noexcept;
    void reset() noexcept;
    /// See `TriggerChain::jump`.
    void jump() noexcept;

    const SlotParams& params() const noexcept { return slotParams; }
    /// Its place in the lane's stack.
    int slot() const noexcept { return slotIndex; }
    bool admitsVelocity(float velocity) const noexcept;
    bool admitsZone(int zone) const noexcept;

    /// Schedules a hit that has its sample, aligned in `window` (with the tracker's `reach` before it, where it has
    /// one, and its `trackedOnset` there, -1 for none), to start no earlier than `startFloor`.
    /// With `fullLookahead` a start that cannot be met is made up for by trimming the sample.
    void confirmMeasured(HitRecord hit, std::span<const float> window, std::int64_t startFloor, bool fullLookahead,
                         std::span<const float> reach = {}, int trackedOnset = -1) noexcept;
    /// Schedules one so that its transient falls on that of `lead`, the lane's own hit, which starts at `start`.
    /// The polarity is probed later, on the window that ends at `probePos` or on the hit's own.
    void confirmFollowing(HitRecord hit, const HitRecord& lead, std::int64_t start, std::int64_t probePos) noexcept;
    /// Lets a hit that has its sample start as it is.
    void playNow(const HitRecord& hit) noexcept { due.insertSorted(hit, &HitRecord::blockOffset); }

    /// `onsets` are those of the lane's envelope trigger in this segment.
    void runProbes(std::span<const OnsetRecord> onsets, DetectHistory& history) noexcept;

    void collectDue(const ScanBlock& block) noexcept;
    std::span<const HitRecord> dueHits() const noexcept { return due; }
    /// Adds the slot's voices to `out`.
    void render(std::int64_t blockStart, StereoSpan scratch, StereoSpan out) noexcept;

    void rememberPick(const HitRecord& hit) noexcept
    {
        recentPicks.pushDroppingOldest({hit.hitPos, hit.mapPos, hit.pick.sampleId});
    }
    /// The sample that this slot has lately chosen for the same hit; 0 for none.
    int pickFor(const HitRecord& hit) const noexcept;

    TriggerChain chain;

private:
    struct Probe {
        std::int64_t hitPos = 0;
        std::int64_t probePos = -1;
        int sampleId = 0;
    };

    struct RecentPick {
        std::int64_t hitPos = 0;
        std::int64_t mapPos = -1;
        int sampleId = 0;
    };

    int slotIndex = 0;
    SlotParams slotParams;
    dsp::LinearRamp level;
    bool levelSnaps = true;
    ScanHits due;
    core::FixedList<Probe, 8> probes;
    core::FixedList<RecentPick, 8> recentPicks;
};

} // namespace bt6::engine
