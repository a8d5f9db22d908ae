#pragma once

#include "core/RangeSet.h"
#include "midi/time/HostTempoTracker.h"
#include "processor/ProcessorContext.h"
#include "processor/host/ReaperFunctions.h"
#include "processor/standalone/StandaloneFilePlayer.h"
#include "processor/transport/FileRunOut.h"
#include "processor/transport/TransportClock.h"

namespace bt6 {

/// Reads the host's play head, or the standalone program's file player, once a block and shares what it says.
class HostTransport {
public:
    struct Meter {
        int numerator = 4;
        int denominator = 4;
    };

    /// A position on the timeline, and when it was so.
    struct Moment {
        std::int64_t position = 0;
        std::int64_t stampMicros = 0;

        bool operator==(const Moment&) const = default;
    };

    explicit HostTransport(ProcessorContext& shared) : context(shared) {}

    /// @name Audio thread.
    /// @{

    /// Returns the transport to render the block with. `blockStartMicros` is the clock's reading when the block
    /// began, which stamps the play head.
    engine::TransportSnapshot beginBlock(int frames, const StandaloneFilePlayer::Status& file,
                                         std::int64_t captureLatency, std::int64_t blockStartMicros) noexcept;
    void publishLoop(const engine::TransportSnapshot& transport) noexcept;
    /// @}

    /// @name Any thread. A host that stops answering leaves these as they were.
    /// @{
    bool isPlaying() const noexcept { return playing; }
    /// Negative when unknown.
    const std::atomic<std::int64_t>& position() const noexcept { return positionSamples; }
    /// 20..300.
    double currentTempoBpm() const noexcept;
    Meter meter() const noexcept { return hostMeter; }
    /// @}

    /// @name Not the audio thread.
    /// @{
    Playhead playhead();
    /// What is being heard. While REAPER plays it says so itself; otherwise it is the last block's position less
    /// `captureLatency`.
    Moment heard(std::int64_t captureLatency);
    /// Empty unless the host loops.
    core::Range readLoopRange();
    /// @}

    /// Filled by the VST3 wrapper, when the host is REAPER.
    ReaperFunctions reaper;

    /// @name Message thread. To drain
    /// @{
    midi::HostTempoTracker& tempoTracker() noexcept { return tracker; }
    auto& playStarts() noexcept { return clock.playStarts; }
    /// @}

private:
    using PositionInfo = juce::AudioPlayHead::PositionInfo;

    void noteHostPosition(const PositionInfo& info, int frames) noexcept;

    ProcessorContext& context;
    TransportClock clock;
    FileRunOut runOut;
    midi::HostTempoTracker tracker;

    std::atomic<bool> playing{false};
    std::atomic<std::int64_t> positionSamples{-1};
    std::atomic<double> hostBpm{0.0};
    std::atomic<Meter> hostMeter;

    std::mutex readerMutex;
    core::TripleBuffer<Playhead> playheads;
    core::TripleBuffer<core::Range> loops;
};

/// The play head's answer with its loop in samples.
engine::TransportSnapshot takeTransportSnapshot(const juce::AudioPlayHead::PositionInfo& info,
                                                double sampleRate) noexcept;

} // namespace bt6
