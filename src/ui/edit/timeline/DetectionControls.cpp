/*
 * Connects the threshold and detail lines and the retrigger control to the model. Moving a control
 * sends previews, and setting or committing it writes the value. `syncFromModel` and `tick` bring
 * the model's state back to the controls, holding off from the lines during a gesture. Before each
 * preview the model is told which stretch of the track matters, so that it covers what is in view
 * or soon to be played.
 */
#include "ui/edit/timeline/DetectionControls.h"

namespace bt6::ui::edit {
namespace {

constexpr double leastMarginSeconds = 2.0;
constexpr double aheadOfPlayheadSeconds = 10.0;

} // namespace

DetectionControls::DetectionControls(const ViewContext& viewContext, WaveColumn& column, HitBar& bar)
    : context(viewContext), lane(column.lane), lines(column.threshold), hitBar(bar)
{
    auto& model = context.model;
    lines.onLockChanged = [&model](bool locked) { model.setThresholdLocked(locked); };
    // These hooks and the preview callback below capture `this`, so the object must stay in place
    // for as long as the lines or the bar can call them.
    lines.thresholdHooks = hooksFor(DetectionControl::Threshold);
    lines.detailHooks = hooksFor(DetectionControl::Detail);
    hitBar.onRetriggerPreview = [this](std::optional<float> ms) { previewRetrigger(ms); };
    hitBar.onRetriggerCommit = [&model](float ms) { model.setRetriggerWindow(ms); };
}

ThresholdOverlay::LineHooks DetectionControls::hooksFor(DetectionControl control)
{
    const auto preview = [this, control](float value) {
        // Comes before the preview so that the model has the current range when it gets the value.
        updateScanWindow();
        context.model.previewDetection(control, value, context.clock.nowMillis());
    };
    auto& model = context.model;
    return {.onLive = preview,
            .onSet = [&model, control](float value) { model.setDetection(control, value); },
            .onCommit = [&model, control](float value, float previous) { model.setDetection(control, value, previous); }};
}

void DetectionControls::syncFromModel()
{
    auto& model = context.model;
    hitBar.setRetriggerMs(context.backend().detectionMap().minGapMs);
    // From here on the lines would be overwritten under the user's hand, so they wait for a sync
    // after the gesture.
    if (lines.isGestureActive())
        return;

    const auto laneName = core::utf8(core::laneNames[static_cast<std::size_t>(model.currentLane())]);
    lines.setKitScale(context.isKit(), context.isKit() ? laneName.toUpperCase() : juce::String());
    lines.setDetailEnabled(!context.isLive());
    lines.setValues(model.thresholdInEffect(), model.detectionValue(DetectionControl::Detail));
    lines.setLocked(model.thresholdLocked());
}

void DetectionControls::tick()
{
    if (!lines.isGestureActive())
        lines.setLocked(context.model.thresholdLocked());
    if (context.model.isPreviewingDetection()) {
        // Playback moves on during a preview, so the range is renewed on each tick.
        updateScanWindow();
        context.model.refreshDetectionPreview(context.clock.nowMillis());
    }
}

void DetectionControls::previewRetrigger(std::optional<float> ms)
{
    auto& bands = lane.windowPreview;
    // No value ends the preview: the bands are let go and the model is not asked for another one.
    if (!ms)
        return bands.release();

    // Taken once, so that the bands stay while the hits that they swallow go.
    if (!bands.isHeld())
        bands.positions = context.model.playingPositions();
    bands.hold(*ms);
    updateScanWindow();
    context.model.previewRetrigger(*ms, context.clock.nowMillis());
}

void DetectionControls::updateScanWindow()
{
    context.model.setViewRange(scanWindow());
}

std::optional<core::Range> DetectionControls::scanWindow() const
{
    if (context.model.mode() != ViewMode::Drum)
        return std::nullopt;

    auto& backend = context.backend();
    const auto& window = lane.window();
    // The margin is the visible span but at least two seconds: at 48000 Hz a one-second window
    // gets 96000 samples on either side.
    const double rate = context.sampleRate(), margin = std::max(window.span(), leastMarginSeconds * rate);
    juce::Range<double> range(window.start() - margin, window.end() + margin);

    if (const auto playhead = static_cast<double>(backend.playheadSamples()); backend.isPlaying() && playhead >= 0.0) {
        // The union also fills the gap between its parts. With a range of 384000 to 624000 and the
        // playhead at 600000, the result runs from 384000 to 1080000.
        range = range.getUnionWith({playhead - leastMarginSeconds * rate, playhead + aheadOfPlayheadSeconds * rate});
        // Playback can jump back to the loop's start, which may lie far from both the window and
        // the playhead.
        if (const auto loop = backend.transportSpan(); !loop.empty())
            range = range.getUnionWith({static_cast<double>(loop.start), static_cast<double>(loop.end)});
    }
    // The start is cut at zero and rounded down, the end rounded up, so no part of a sample is
    // lost.
    return core::Range{static_cast<std::int64_t>(std::max(range.getStart(), 0.0)),
                       static_cast<std::int64_t>(std::ceil(range.getEnd()))};
}

} // namespace bt6::ui::edit
