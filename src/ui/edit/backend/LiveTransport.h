#pragma once

#include "ui/edit/backend/TrackSignal.h"

namespace bt6::ui::edit {

/// The backend's play head, and the scrolling record of the input that stands in for a track in live mode.
class LiveTransport {
public:
    virtual ~LiveTransport() = default;

    virtual bool isPlaying() const { return false; }

    /// Negative when unknown.
    virtual std::int64_t playheadSamples() const { return -1; }

    /// What is being heard, which lags behind.
    virtual std::int64_t audiblePlayhead() const { return playheadSamples(); }

    /// The host's loop; empty for none.
    virtual map::Range transportSpan() const { return {}; }

    /// Takes in what the engine has heard since the last call.
    virtual void pollCapture() {}

    /// Positions in these count from `captureOrigin`.
    virtual FrameSpan capturePeaks() const { return {}; }
    virtual FinePeakSpan captureShape() const { return {}; }
    virtual std::vector<WindowedHit> captureHits() const { return {}; }

    /// How much of the record can be shown; -1 while there is none.
    virtual std::int64_t captureReadySamples() const { return -1; }

    /// How long ago it reached that length; 0 when that is not its present one.
    virtual std::int64_t captureAgeMicros(std::int64_t /*readySamples*/) const { return 0; }

    /// The frames that have scrolled away.
    virtual std::int64_t captureOrigin() const { return 0; }

    /// Moves with every change of the record.
    virtual std::uint64_t captureGeneration() const { return 0; }

    /// Moves when the record starts afresh.
    virtual std::uint32_t captureState() const { return 0; }

    /// Audio has arrived since then.
    virtual bool isCapturing() const { return false; }
};

} // namespace bt6::ui::edit
