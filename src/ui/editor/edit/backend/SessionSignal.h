/*
 * Declares the editor's two views of a running instance: one of the recorded track with its hits,
 * audio and spectra, the other of the play head and the live input. Both work on the same session
 * access, which they keep by reference. The generation numbers let a caller notice changes by
 * comparing them with the last ones seen, without reading the data itself.
 */
#pragma once

#include "ui/edit/backend/LiveTransport.h"
#include "ui/editor/edit/backend/SessionAccess.h"
#include "ui/editor/edit/backend/TrackAudio.h"

namespace bt6::ui::editor {

/// The recording, as the instance knows it.
class SessionSignal : public virtual edit::TrackSignal {
public:
    // The session access must outlive this object, as the peak getters read its store on each
    // call.
    explicit SessionSignal(SessionAccess& shared) noexcept : access(shared) {}

    std::uint64_t peakGeneration() const override;
    std::uint64_t coverageGeneration() const override;
    edit::FrameSpan inputPeaks(int lane) const override { return access.store.trackFeatures.columnView(lane); }
    edit::FrameSpan trackPeaks(int lane) const override { return access.store.kitFeatures.columnView(lane); }
    edit::FinePeakSpan inputShape(int lane) const override;
    edit::FinePeakSpan trackShape(int lane) const override;
    map::RangeSet laneCoverage(int lane, map::MapKind bank) const override;
    std::vector<edit::WindowedHit> pendingTrackHits(int lane) const override;
    std::vector<float> trackAudioWithGaps(int lane, std::int64_t start, std::int64_t count) const override;
    std::vector<float> trackAudio(int lane, std::int64_t start, std::int64_t count) const override;
    edit::OriginalAudio originalAudio(int lane, std::int64_t start, std::int64_t count) const override;
    float estimateArticulation(int lane, std::int64_t position) const override;
    // Pending asks the caller to try again later, and a change of featureGeneration is a cue for
    // that.
    map::HitSpectrumStatus requestHitFeatures(edit::HitKey key, map::HitSpectrum& features) override;
    std::uint64_t featureGeneration() const override { return access.store.spectrumWorker.generation(); }
    std::int64_t hitOnset(edit::HitKey key) const override;
    // While this is false, hits of the kit bank are not found, so their spectra fail and their
    // onsets are unknown.
    bool trackReady() const override { return access.store.prepared; }

private:
    // Both private helpers expect the session lock to be held by the caller.
    const map::Hit* findHit(edit::HitKey key) const;
    map::HitSpectrumStatus askForSpectrum(const map::HitSpectrumKey& key);

    SessionAccess& access;
    // Initialised from access, so it has to stay declared after it.
    TrackAudio audio{access.processor};
};

/// The instance's play head, and its engine's record of the live input.
class SessionTransport : public virtual edit::LiveTransport {
public:
    explicit SessionTransport(SessionAccess& shared) noexcept : access(shared) {}

    bool isPlaying() const override;
    std::int64_t playheadSamples() const override;
    std::int64_t audiblePlayhead() const override;
    map::Range transportSpan() const override;

    void pollCapture() override;
    edit::FrameSpan capturePeaks() const override { return timeline.cells(); }
    edit::FinePeakSpan captureShape() const override;
    std::vector<edit::WindowedHit> captureHits() const override;
    std::int64_t captureReadySamples() const override;
    std::int64_t captureAgeMicros(std::int64_t readySamples) const override;
    // Position of the oldest cell still kept: 10 dropped cells of 512 frames put it at 5120.
    // captureReadySamples counts from here, so the two belong together.
    std::int64_t captureOrigin() const override { return timeline.droppedCells() * timeline.cellFrames(); }
    std::uint64_t captureGeneration() const override { return timeline.updates(); }
    std::uint32_t captureState() const override { return timeline.resets(); }
    bool isCapturing() const override { return timeline.hasAudio(); }

private:
    SessionAccess& access;
    // Bound once, through access, which must therefore be declared first. The engine's timeline
    // has to live as long as this object.
    const engine::HitTimeline& timeline = access.context.engine.hitTimeline();
};

} // namespace bt6::ui::editor
