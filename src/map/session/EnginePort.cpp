/*
 * Passes a session's questions and orders on to the drum engine. The port holds nothing but a
 * reference to it, so each getter asks the engine anew and nothing here can go out of date. Plans
 * and capture targets are handed over as shared immutable objects, while the rings are the
 * engine's own, given out by reference to be emptied in place.
 */
#include "map/session/EnginePort.h"

#include "engine/DrumEngine.h"

namespace bt6::map {

bool EnginePort::hostPlaying() const noexcept
{
    return drums.hostPlaying();
}

bool EnginePort::hostPlays() const noexcept
{
    return drums.hostPlays();
}

std::uint64_t EnginePort::playbackStarts() const noexcept
{
    // Reading this before `hostPlaying` lets a start that falls between the two reads show as a
    // higher count next time; the other way round, it would be counted already while the host
    // still seemed to stand.
    return drums.playbackStarts();
}

void EnginePort::awaitBlockEnd() const
{
    drums.awaitBlockEnd();
}

int EnginePort::sampleRate() const noexcept
{
    // A fractional rate loses its fraction: 44100.5 becomes 44100.
    return static_cast<int>(drums.sampleRate());
}

std::uint64_t EnginePort::seed() const
{
    return drums.preparedSpec().seed;
}

std::int64_t EnginePort::stageDelay() const noexcept
{
    return drums.latency();
}

engine::DetectorConfig EnginePort::detectorConfig() const
{
    return drums.preparedSpec().detectorConfig();
}

bool EnginePort::hasLiveWindow() const noexcept
{
    return drums.laneBank().usesEnvelopeTrigger();
}

bool EnginePort::setLiveWindow(bool live)
{
    // Nothing to change counts as success, even while the host plays.
    if (hasLiveWindow() == live)
        return true;
    const float rate = drums.sampleRate();
    // The look-ahead and the mode change in one call, so a refusal leaves both as they were.
    // `EngineWindow` takes false to mean that it must try again.
    return drums.prepareAllIfStopped(live ? engine::liveLookaheadForRate(rate) : engine::lookaheadForRate(rate), live);
}

LaneInstruments EnginePort::instruments() const
{
    // The shared pointers keep these instruments alive for as long as the caller holds the result,
    // even if the engine is given others meanwhile.
    LaneInstruments installed;
    for (int lane = 0; lane < core::laneCount; ++lane)
        installed[lane] = drums.laneInstrument(lane);
    return installed;
}

std::int64_t EnginePort::instrumentId(int lane) const noexcept
{
    return drums.lane(lane).chain.identity().instrumentId;
}

std::optional<bool> EnginePort::polarity(int lane) const noexcept
{
    return drums.lane(lane).chain.polarity.decision();
}

std::uint32_t EnginePort::polarityRevision(int lane) const noexcept
{
    return drums.lane(lane).chain.polarity.revision();
}

void EnginePort::publishPolarity(int lane, bool inverted) noexcept
{
    drums.lane(lane).chain.polarity.publish(inverted);
}

void EnginePort::setLiveProbing(bool on) noexcept
{
    for (auto& lane : drums.laneBank().lanes)
        lane.setLiveProbing(on);
}

float EnginePort::measuredPitch() const noexcept
{
    return drums.laneBank().classifier.measuredTomReference;
}

void EnginePort::publishPitch(float hz) noexcept
{
    // Sets the reference to start from, not the measured one, so `measuredPitch` does not simply
    // read this value back.
    drums.laneBank().classifier.startingTomReference = hz;
}

std::shared_ptr<const TriggerPlan> EnginePort::publishedPlan() const
{
    return drums.currentMapSnapshot();
}

void EnginePort::publishPlan(std::shared_ptr<const TriggerPlan> plan)
{
    drums.installMapSnapshot(std::move(plan));
}

void EnginePort::publishCaptureTargets(int lane, const engine::CaptureTargets& targets)
{
    // The targets are copied into an object of their own, so the caller may change or discard its
    // own afterwards.
    drums.installCaptureTargets(lane, std::make_shared<const engine::CaptureTargets>(targets));
}

void EnginePort::reclaimRetired()
{
    drums.reclaimRetired();
}

std::uint64_t EnginePort::windowsCaptured() const noexcept
{
    return drums.windowsCaptured();
}

engine::CaptureRings& EnginePort::captureRings() noexcept
{
    return drums.captureFeed();
}

const engine::CaptureConfig& EnginePort::captureConfig() const noexcept
{
    return drums.captureFeed().config();
}

core::SpscRing<engine::LaneHitEvent, 1024>& EnginePort::hitEvents(int lane) noexcept
{
    // A ring of this kind allows one reader only, so no second thread may take events from it.
    return drums.lane(lane).hitEvents;
}

core::SpscRing<engine::OpennessResult, 64>& EnginePort::opennessResults() noexcept
{
    return drums.laneBank().classifier.opennessResults;
}

core::SpscRing<engine::SuppressionMark, 256>& EnginePort::suppressionMarks() noexcept
{
    return drums.laneBank().kitBleed.suppressed;
}

} // namespace bt6::map
