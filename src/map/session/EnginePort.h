#pragma once

#include "core/Lane.h"
#include "engine/capture/CaptureConfig.h"
#include "engine/capture/CaptureRings.h"
#include "engine/capture/LaneHitEvent.h"
#include "engine/chain/DetectorConfig.h"
#include "engine/plan/TriggerPlan.h"

#include <memory>

namespace bt6::engine {
class DrumEngine;
}

namespace bt6::map {

using LaneInstruments = core::PerLane<std::shared_ptr<const Instrument>>;

/// All that a session asks of the engine and hands to it. None of it waits for the audio thread, except
/// `awaitBlockEnd` and `setLiveWindow`. Message thread.
class EnginePort {
public:
    explicit EnginePort(engine::DrumEngine& drumEngine) noexcept : drums(drumEngine) {}

    bool hostPlaying() const noexcept;
    /// As `hostPlaying`, and from the start of a block of the host's that plays, before the engine hears of it.
    bool hostPlays() const noexcept;
    /// How often the engine has begun to play. Read before `hostPlaying`.
    std::uint64_t playbackStarts() const noexcept;
    std::uint64_t windowsCaptured() const noexcept;
    void awaitBlockEnd() const;
    int sampleRate() const noexcept;
    std::uint64_t seed() const;
    std::int64_t stageDelay() const noexcept;
    engine::DetectorConfig detectorConfig() const;

    /// Gives the lanes the look-ahead of live mode, or the full one. False when the host plays, and nothing was done.
    bool setLiveWindow(bool live);
    bool hasLiveWindow() const noexcept;

    LaneInstruments instruments() const;
    std::int64_t instrumentId(int lane) const noexcept;

    /// None while undecided.
    std::optional<bool> polarity(int lane) const noexcept;
    /// Rises whenever a decision is published to the lane or withdrawn from it.
    std::uint32_t polarityRevision(int lane) const noexcept;
    void publishPolarity(int lane, bool inverted) noexcept;
    void setLiveProbing(bool on) noexcept;

    float measuredPitch() const noexcept;
    void publishPitch(float hz) noexcept;

    std::shared_ptr<const TriggerPlan> publishedPlan() const;
    void publishPlan(std::shared_ptr<const TriggerPlan> plan);
    void publishCaptureTargets(int lane, const engine::CaptureTargets& targets);
    void reclaimRetired();

    /// @name The rings that the audio thread fills
    /// @{
    engine::CaptureRings& captureRings() noexcept;
    const engine::CaptureConfig& captureConfig() const noexcept;
    core::SpscRing<engine::LaneHitEvent, 1024>& hitEvents(int lane) noexcept;
    core::SpscRing<engine::OpennessResult, 64>& opennessResults() noexcept;
    core::SpscRing<engine::SuppressionMark, 256>& suppressionMarks() noexcept;
    /// @}

private:
    engine::DrumEngine& drums;
};

} // namespace bt6::map
