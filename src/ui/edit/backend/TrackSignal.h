#pragma once

#include "map/hits/FeatureTrackSet.h"
#include "map/spectra/HitSpectrumWorker.h"
#include "sources/preview/PreviewClip.h"
#include "ui/edit/HitKey.h"

namespace bt6::ui::edit {

/// One record for each block of `map::columnFrames`.
using FrameSpan = map::ColumnView;

/// Sixteen for each block, with 65535 for full scale.
using FinePeakSpan = std::span<const std::uint16_t>;

using OriginalAudio = lib::PreviewClip;

/// A hit that is in no map yet.
struct WindowedHit {
    std::int64_t origin = 0; ///< its onset, where that is known
    float velocity = 0.0f;
    std::int64_t shift = 0; ///< from its position to `origin`

    bool operator==(const WindowedHit&) const = default;
};

/// What the backend knows of the recording: its outline, its audio and the sound of its hits.
class TrackSignal {
public:
    virtual ~TrackSignal() = default;

    /// Moves when peaks change, the live input's too.
    virtual std::uint64_t peakGeneration() const { return 0; }

    /// Moves when a state is restored and when playback finds hits.
    virtual std::uint64_t coverageGeneration() const { return 0; }

    /// Of the track map.
    virtual FrameSpan inputPeaks(int /*lane*/) const { return {}; }
    virtual FinePeakSpan inputShape(int /*lane*/) const { return {}; }

    /// Of the kit map.
    virtual FrameSpan trackPeaks(int /*lane*/) const { return {}; }
    virtual FinePeakSpan trackShape(int /*lane*/) const { return {}; }

    /// What has been analysed or heard.
    virtual map::RangeSet laneCoverage(int /*lane*/, map::MapKind) const { return {}; }

    /// Found by this playback where the track map has no analysis; they enter it when the host stops.
    virtual std::vector<WindowedHit> pendingTrackHits(int /*lane*/) const { return {}; }

    /// In mono, with NaN where nothing is known.
    virtual std::vector<float> trackAudioWithGaps(int /*lane*/, std::int64_t /*start*/, std::int64_t /*count*/) const
    {
        return {};
    }

    /// The same with silence in the gaps; empty when all is a gap.
    virtual std::vector<float> trackAudio(int /*lane*/, std::int64_t /*start*/, std::int64_t /*count*/) const
    {
        return {};
    }

    /// What the lane heard, to listen to: in kit mode its stem. It may end early. Without a source of its own, the
    /// track in mono.
    virtual OriginalAudio originalAudio(int lane, std::int64_t start, std::int64_t count) const
    {
        return {trackAudio(lane, start, count), 1};
    }

    /// The openness of a hi-hat hit or the pitch of a tom hit near the position; -1 when there is none.
    virtual float estimateArticulation(int /*lane*/, std::int64_t /*position*/) const { return -1.0f; }

    /// Never waits: ask again while it is `Pending`. The features are written when it is `Ready`.
    virtual map::HitSpectrumStatus requestHitFeatures(HitKey, map::HitSpectrum&)
    {
        return map::HitSpectrumStatus::Failed;
    }

    /// Moves when the features that were known are dropped.
    virtual std::uint64_t featureGeneration() const { return 0; }

    /// Of a detected hit; `map::noPosition` when unknown.
    virtual std::int64_t hitOnset(HitKey) const { return map::noPosition; }

    /// The processor has been prepared to hear audio.
    virtual bool trackReady() const { return false; }
};

} // namespace bt6::ui::edit
