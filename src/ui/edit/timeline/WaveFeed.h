#pragma once

#include "ui/edit/timeline/TimelineNavigator.h"

namespace bt6::ui::edit {

/// Keeps the waveforms, the markers and the message over them in step with the model and with audio that arrives.
class WaveFeed {
public:
    WaveFeed(const ViewContext&, WaveColumn&, TimelineNavigator&);

    void syncFromModel();

    /// Takes in what was captured or analysed since the last call. Cheap enough for every frame.
    void followNewAudio();

    /// Tells the overview how far it may draw.
    void refreshPlayingRegion();

    /// What the editor is busy with; empty for nothing.
    void setProcessingText(const juce::String&);
    void refreshStatus();

    /// The next sync reads everything again.
    void forgetBackend() noexcept;

    void tick();

private:
    struct PeakSource {
        ViewMode mode;
        int lane;
        const void* blocks;
        std::size_t blockCount;
        std::uint64_t generation;
        double sampleRate;
        std::int64_t sessionSpan;

        bool operator==(const PeakSource&) const = default;
    };

    struct CapturePlace {
        std::uint32_t epoch;
        std::int64_t origin;
    };

    PeakData peaksOf(int lane) const;
    void trackCaptureShift();
    void syncPeaks();
    void refreshLaneWaveforms();
    void syncHits();
    void syncPendingMarkers();
    void syncOverlays();
    void refreshDetailSamples();
    WaveStatus status() const;

    const ViewContext& context;
    WaveColumn& column;
    DetailLane& lane;
    TimelineNavigator& navigator;

    std::optional<PeakSource> shownPeaks;
    std::uint64_t appendedGeneration = 0;
    std::optional<core::Range> fetchedSamples;
    std::optional<CapturePlace> capturePlace;
    bool capturing = false;
    bool recalculating = false;
    juce::String processingStatus;
};

} // namespace bt6::ui::edit
