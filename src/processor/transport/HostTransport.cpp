/*
 * Turns the host's play head or the standalone file player's status into the transport that the
 * engine plays each block with, and publishes position and loop for other threads to read. The
 * audio side writes through publish without the reader mutex; readers share that mutex among
 * themselves. The last known tempo, meter and position are kept when a host leaves them out, so
 * that readers do not fall back to nothing for a block.
 */
#include "processor/transport/HostTransport.h"

#include "engine/chain/DetectorConfig.h"

namespace bt6 {
namespace {

/// Enough for a stroke at the file's very end: its window ends up to a window after it, and the sample that the map
/// aligns anywhere in that window starts a latency later.
std::int64_t runOutFrames(double sampleRate, std::int64_t latency) noexcept
{
    return latency + 2 * engine::DetectorConfig{static_cast<float>(sampleRate)}.windowDelay();
}

} // namespace

engine::TransportSnapshot takeTransportSnapshot(const juce::AudioPlayHead::PositionInfo& info,
                                                double sampleRate) noexcept
{
    engine::TransportSnapshot transport{.playing = info.getIsPlaying(),
                                        .positionValid = info.getTimeInSamples().hasValue(),
                                        .position = info.getTimeInSamples().orFallback(0),
                                        .hostLooping = info.getIsLooping()};

    const auto loop = info.getLoopPoints();
    const double bpm = info.getBpm().orFallback(0.0);
    // Written as a negation so that a tempo that is not a number is turned down too. The snapshot
    // then still says that the host loops, but has no active loop range.
    if (!transport.hostLooping || !loop || !(bpm > 0.0))
        return transport;

    // Measured from the play head where possible, so that tempo changes before the loop do not matter.
    const bool relative = transport.positionValid && info.getPpqPosition();
    // At 120 bpm and 48000 Hz, with the play head at quarter 4 and sample 96000, a loop start at
    // quarter 8 is 4 quarters ahead: 4 * 60 / 120 * 48000 + 96000 = 192000. Without a play head
    // position the quarters count from zero at this one tempo.
    const auto sampleAt = [&](double ppq) {
        const double quarters = relative ? ppq - *info.getPpqPosition() : ppq;
        return std::llround(quarters * 60.0 / bpm * sampleRate +
                            (relative ? static_cast<double>(transport.position) : 0.0));
    };
    transport.loopActive = true;
    transport.loopStart = sampleAt(loop->ppqStart);
    transport.loopEnd = sampleAt(loop->ppqEnd);
    return transport;
}

engine::TransportSnapshot HostTransport::beginBlock(int frames, const StandaloneFilePlayer::Status& file,
                                                    std::int64_t captureLatency, std::int64_t blockStartMicros) noexcept
{
    const auto* head = context.plugin.getPlayHead();
    const auto info = head ? head->getPosition() : juce::nullopt;

    // An export plays the file through from its start, but the user's play head stays where they left it: the
    // player goes back there when the export ends, and nothing that follows the play head must move meanwhile.
    if (!(context.host.isStandalone() && context.renderingFile)) {
        // With neither a standalone file status nor host info, the last state and position are
        // published again.
        if (context.host.isStandalone()) {
            playing = file.playing;
            positionSamples = file.position;
        } else if (info) {
            noteHostPosition(*info, frames);
        }
        playheads.publish(clock.update({playing, positionSamples, frames, blockStartMicros}, captureLatency,
                                       context.usableSampleRate()));
    }

    // Only the engine's transport runs on past the file's end; the play head published above keeps
    // the player's own position.
    if (file.hasFile)
        return runOut.follow(file, frames, runOutFrames(context.usableSampleRate(), captureLatency));
    return info ? takeTransportSnapshot(*info, context.sampleRate) : engine::TransportSnapshot{};
}

// Each value is stored only if the host gave a usable one, except the playing state, which is
// always taken.
void HostTransport::noteHostPosition(const PositionInfo& info, int frames) noexcept
{
    const auto time = info.getTimeInSamples();
    const auto signature = info.getTimeSignature().orFallback(juce::AudioPlayHead::TimeSignature{0, 0});
    const double bpm = info.getBpm().orFallback(0.0);

    playing = info.getIsPlaying();
    if (time)
        positionSamples = *time;
    if (bpm > 0.0)
        hostBpm = bpm;
    if (signature.numerator > 0 && signature.denominator > 0)
        hostMeter = Meter{signature.numerator, signature.denominator};

    // The tempo tracker needs samples, quarters and tempo from the same block, so a block that
    // lacks one is left out. A missing meter goes in as 0/0 and a missing bar start as kUnknown.
    if (playing && time && info.getPpqPosition() && info.getBpm())
        tracker.onBlock({context.sampleRate, *time, frames, *info.getPpqPosition(), bpm, signature.numerator,
                         signature.denominator, info.getPpqPositionOfLastBarStart().orFallback(midi::kUnknown)});
}

void HostTransport::publishLoop(const engine::TransportSnapshot& transport) noexcept
{
    // An empty range is published when no loop is active, so that readers drop the loop before it.
    loops.publish(transport.loopActive ? core::Range{transport.loopStart, transport.loopEnd} : core::Range{});
}

double HostTransport::currentTempoBpm() const noexcept
{
    constexpr double usualBpm = 120.0, slowestBpm = 20.0, fastestBpm = 300.0;
    const double bpm = context.host.isStandalone() ? context.standaloneBpm.load()
                       : hostBpm > 0.0             ? hostBpm.load()
                                                   : usualBpm;
    // Finiteness is tested first because clamp would let a value that is not a number through. A
    // tempo of 400 becomes 300, while an infinite one becomes 120.
    return std::isfinite(bpm) ? std::clamp(bpm, slowestBpm, fastestBpm) : usualBpm;
}

Playhead HostTransport::playhead()
{
    // Lets one reader at a time take the latest value; readLoopRange shares the mutex.
    const std::lock_guard lock(readerMutex);
    return playheads.latest();
}

HostTransport::Moment HostTransport::heard(std::int64_t captureLatency)
{
    // A direct reading of the heard time needs no latency taken off and is stamped now. Otherwise
    // the last published play head works it out from the capture latency and keeps its own stamp,
    // which may be older.
    if (const auto seconds = reaper.heardSeconds()) {
        const auto position = std::llround(*seconds * context.usableSampleRate());
        return {std::max<std::int64_t>(position, 0), context.clock.nowMicros()};
    }
    const auto last = playhead();
    return {last.heardPosition(captureLatency), last.stampMicros};
}

core::Range HostTransport::readLoopRange()
{
    const std::lock_guard lock(readerMutex);
    return loops.latest();
}

} // namespace bt6
