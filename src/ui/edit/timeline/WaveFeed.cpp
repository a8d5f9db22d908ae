/*
 * Carries audio peaks, hits, overlays and status texts from the model and the backend to the lane
 * and the overview. syncFromModel brings everything up to date, while followNewAudio appends what
 * arrives during playback or capture without a full sync. Both first account for audio dropped at
 * the front of a live capture, because positions count from what is left. What was last shown is
 * remembered, so that unchanged peaks and samples already read are not fetched into the lane
 * again.
 */
#include "ui/edit/timeline/WaveFeed.h"

namespace bt6::ui::edit {
namespace {

// status() recognises reading from the host by this beginning of the processing text, so a text
// set for that state has to start with exactly these words.
constexpr std::string_view readingFromHostText = "Reading audio from the DAW";
constexpr double slowOverlayPaintMs = 2.0;
constexpr std::uint16_t slowOverlayTrace = 2068;

std::vector<logic::LaneMarker> markersOf(std::span<const WindowedHit> hits)
{
    std::vector<logic::LaneMarker> markers;
    for (const auto& hit : hits)
        markers.push_back({hit.origin, hit.velocity});
    return markers;
}

} // namespace

WaveFeed::WaveFeed(const ViewContext& viewContext, WaveColumn& waveColumn, TimelineNavigator& timeline)
    : context(viewContext), column(waveColumn), lane(waveColumn.lane), navigator(timeline)
{
    // Zooming or scrolling may uncover samples that have not been read, and the status depends on
    // the stretch in view.
    navigator.onWindowChanged = [this] {
        refreshDetailSamples();
        refreshStatus();
    };
    // The current lane is looked up at each call, so the callback needs no renewal when the lane
    // changes.
    lane.overlays.peaksFor = [this](int sampleIndex) {
        return context.backend().samplePeaks(context.model.currentLane(), sampleIndex);
    };
    lane.onOverlayPaintStats = [this](const OverlayPaintStats& stats) {
        if (stats.elapsedMs > slowOverlayPaintMs)
            context.trace(slowOverlayTrace,
                          {stats.overlays, stats.inStrip, stats.drawn, stats.fetched, stats.unavailable, stats.elapsedMs});
    };
    lane.onTrace = [this](const juce::String& line) {
        if (context.hooks.diagnostics != nullptr)
            context.hooks.diagnostics->log(line);
    };
}

void WaveFeed::syncFromModel()
{
    const int currentLane = context.model.currentLane();
    lane.setViewMode(context.model.mode());
    lane.setLaneIndex(currentLane);
    column.overview.setCurrentLane(currentLane);
    column.legend.setLaneAccent(context.isKit() ? currentLane : -1);

    // Comes before the navigator's sync, because it may mark the timeline as a new one, which that
    // sync then acts on. The detail samples come after it, since they are read for the window it
    // has set.
    trackCaptureShift();
    navigator.syncFromModel();
    syncPeaks();
    syncHits();
    syncOverlays();
    refreshDetailSamples();
    column.refreshOverviewWindow();
    refreshStatus();
    refreshPlayingRegion();
}

void WaveFeed::followNewAudio()
{
    auto& backend = context.backend();
    if (context.isLive()) {
        backend.pollCapture();
        // Capturing that starts or stops changes the status text, so it is renewed on the change
        // and not on each call.
        if (std::exchange(capturing, backend.isCapturing()) != backend.isCapturing())
            refreshStatus();
        trackCaptureShift();
    }
    // Nothing is appended before syncPeaks has shown a first set. The generation is exchanged
    // last, so while the transport rests it stays unrecorded and the change is picked up once it
    // runs.
    if (!shownPeaks || !context.model.transportActive() ||
        std::exchange(appendedGeneration, backend.peakGeneration()) == backend.peakGeneration())
        return;

    // The last two blocks may have been unfinished.
    const auto peaks = peaksOf(context.model.currentLane());
    // The maximum keeps the unsigned subtraction from wrapping: 100 blocks keep 98, while 1 or 0
    // blocks keep none.
    const auto blocksKept = std::max<std::size_t>(lane.waveform().blockCount(), 2) - 2;
    lane.playback.changePeaks([&](LaneWave& wave) { wave.updatePeaks(peaks, blocksKept); });
    syncPendingMarkers();
}

void WaveFeed::refreshPlayingRegion()
{
    const auto& playback = lane.playback;
    // While stopped the limit is -1, as there is no playing position to give.
    column.overview.setPlayLimit(playback.isPlaying() ? playback.displayedPlayhead() : -1,
                                 static_cast<std::int64_t>(playback.run()));
}

void WaveFeed::setProcessingText(const juce::String& text)
{
    processingStatus = text;
    refreshStatus();
}

void WaveFeed::refreshStatus()
{
    const auto facts = status();
    // A text set from outside takes precedence over the recalculation notice.
    auto processing =
        processingStatus.isEmpty() && recalculating ? core::utf8("Recalculating hit points…") : processingStatus;
    if (isToldByKitNotice(facts.kit))
        processing.clear();

    // If the lane is empty for the very reason that is being processed, the message appears once,
    // in the processing pill.
    const bool saidAlready = processing.isNotEmpty() && facts.text() == processingText;
    column.setMessages(processing, saidAlready ? juce::String() : core::utf8(facts.text()));
}

void WaveFeed::forgetBackend() noexcept
{
    // The remembered source includes the address of the peak blocks, which means nothing for
    // another backend. Forgetting it makes the next sync load the peaks, and forgetting the
    // capture place makes a live timeline start afresh.
    shownPeaks.reset();
    capturePlace.reset();
    lane.windowPreview.cancel();
}

void WaveFeed::tick()
{
    // The exchange yields the previous state, so the status is renewed when analysis begins and
    // when it ends.
    if (const bool busy = context.backend().showAnalysisProgress(); std::exchange(recalculating, busy) != busy)
        refreshStatus();
    refreshPlayingRegion();
}

PeakData WaveFeed::peaksOf(int laneIndex) const
{
    auto& backend = context.backend();
    PeakData data{.blockSize = static_cast<int>(context.model.peakBlockSamples()),
                  .sampleRate = static_cast<double>(context.sampleRate())};
    switch (context.model.mode()) {
    case ViewMode::Kit: std::tie(data.blocks, data.fine) = std::pair(backend.trackPeaks(laneIndex), backend.trackShape(laneIndex)); break;
    case ViewMode::Drum: std::tie(data.blocks, data.fine) = std::pair(backend.inputPeaks(laneIndex), backend.inputShape(laneIndex)); break;
    case ViewMode::Live: std::tie(data.blocks, data.fine) = std::pair(backend.capturePeaks(), backend.captureShape()); break;
    }
    return data;
}

/// The live capture drops its oldest audio, and positions count from what is left.
void WaveFeed::trackCaptureShift()
{
    if (!context.isLive())
        return;

    const CapturePlace place{context.backend().captureState(), context.backend().captureOrigin()};
    const auto before = std::exchange(capturePlace, place);
    // A first look or a new epoch has no earlier origin to measure from, so the timeline starts
    // afresh. Within one epoch an origin that goes from 48000 to 72000 shifts everything back by
    // 24000 samples.
    if (!before || before->epoch != place.epoch) {
        navigator.startAfresh();
    } else if (place.origin > before->origin) {
        navigator.shiftBack(place.origin - before->origin);
        // All peaks are replaced, because every remaining block has moved; the markers count from
        // the new origin too.
        lane.playback.changePeaks([this](LaneWave& wave) { wave.setPeaks(peaksOf(context.model.currentLane())); });
        syncPendingMarkers();
    }
}

void WaveFeed::syncPeaks()
{
    auto& model = context.model;
    const auto peaks = peaksOf(model.currentLane());
    // Stands for the content without comparing it: address, size and generation tell new peaks
    // from those on show. Anything that should cause a reload has to be part of it.
    const PeakSource source{model.mode(),     model.currentLane(),       peaks.blocks.data(), peaks.blocks.size(),
                            context.backend().peakGeneration(), peaks.sampleRate, model.sessionSpanSamples()};
    const auto before = std::exchange(shownPeaks, source);
    if (before == source)
        return;
    // New audio in the same lane leaves a preview running. Another mode, lane or sample rate ends
    // it, because it belongs to what was shown before.
    if (before && (before->mode != source.mode || before->lane != source.lane || before->sampleRate != source.sampleRate))
        lane.windowPreview.cancel();

    // If the wave can name the first block that differs, the blocks before it are kept; otherwise
    // the whole set is replaced.
    lane.playback.changePeaks([&peaks](LaneWave& wave) {
        if (const auto firstBlock = wave.firstChangedBlock(peaks))
            wave.updatePeaks(peaks, *firstBlock);
        else
            wave.setPeaks(peaks);
    });
    // The samples read earlier may be out of date. Clearing the range makes the
    // refreshDetailSamples call later in the sync read them again.
    fetchedSamples.reset();
    refreshLaneWaveforms();
}

void WaveFeed::refreshLaneWaveforms()
{
    if (context.isKit())
        for (int row = 0; row < core::laneCount; ++row)
            column.overview.setRowPeaks(row, peaksOf(row), context.model.sessionSpanSamples());
}

void WaveFeed::syncHits()
{
    auto& model = context.model;
    lane.setHits(model.laneHits(model.currentLane()));
    lane.setCrossMarkers(markersOf(model.unmatchedInputView()));
    syncPendingMarkers();
    lane.setSelection(model.selection(), model.selectedKeys());
}

// Kept apart from syncHits because followNewAudio and a capture shift renew these markers without
// touching the hits.
void WaveFeed::syncPendingMarkers()
{
    lane.setMarkers(markersOf(context.model.liveMarks()));
}

void WaveFeed::syncOverlays()
{
    auto& backend = context.backend();
    const int currentLane = context.model.currentLane();
    lane.setOverlays(context.model.replacementHitsView(currentLane),
                     {context.sampleRate(), backend.laneInstrument(currentLane), backend.laneInstrumentWord(currentLane), currentLane});
}

/// Three views wide, so that scrolling a little needs no new read.
void WaveFeed::refreshDetailSamples()
{
    const auto& window = lane.window();
    // Single samples matter only when zoomed in closely enough; further out the peaks suffice and
    // nothing is read.
    if (window.spp() >= LaneWave::sampleZoomSpp || lane.getWidth() <= 0)
        return;

    const core::Range visible{static_cast<std::int64_t>(window.start()), static_cast<std::int64_t>(std::ceil(window.end()))};
    // The part in view lies wholly inside what was read, so a small scroll ends here.
    if (fetchedSamples && fetchedSamples->intersection(visible) == visible)
        return;

    // The live capture keeps no samples, and the track's would not belong to it.
    const auto margin = static_cast<std::int64_t>(std::ceil(window.span())) + 2;
    // For a view from 10000 to 11000 the margin is 1002, so 3006 samples from 8998 to 12004 are
    // read. Near the front the start stops at 0 and the length stays the same. The 2 extra samples
    // allow for rounding the window outwards.
    const auto start = std::max<std::int64_t>(visible.start - margin, 0);
    // Recorded for the live capture as well, so that its empty window is not set again on each
    // small scroll.
    fetchedSamples = {start, start + 3 * margin};
    lane.setSampleWindow(start, context.isLive() ? std::vector<float>()
                                                 : context.backend().trackAudioWithGaps(context.model.currentLane(), start, 3 * margin));
}

WaveStatus WaveFeed::status() const
{
    auto* const capture = context.hooks.capture;
    const auto start = lane.window().startSample();
    // Describes the moment for the message texts. The analysed flag covers just the stretch in
    // view, so scrolling can change it, and it stays false for the live capture. Without a capture
    // hook the host facts fall back to none.
    return {.live = context.isLive(),
            .hasLiveAudio = context.backend().isCapturing(),
            .rangeAnalysed = !context.isLive() && context.model.hasAudioIn(context.model.currentLane(), start,
                                                                           start + lane.window().spanSamples()),
            .standalone = capture != nullptr ? capture->standaloneCaptureState() : std::nullopt,
            .readingFromHost = processingStatus.startsWith(core::utf8(readingFromHostText)),
            .hostSuppliesAudio = capture != nullptr && capture->hasCapturedAudio(),
            .kit = context.isKit() && capture != nullptr ? capture->analysisStatus() : AnalysisStatus::None};
}

} // namespace bt6::ui::edit
