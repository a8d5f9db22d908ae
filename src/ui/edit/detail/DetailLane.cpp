/*
 * Draws one lane of waveform with its hit markers and turns mouse, wheel and key input into
 * callbacks for the owner. Pointer and key events go to the lane logic, which answers with an
 * intent, and dispatch maps that intent to a callback. Hits are not edited here: the owner acts on
 * the callback and passes its new state in through the setters, which repaint where something
 * changed. The view window inside the logic is shared by the setters, the wheel handling, the
 * playback helper and the painting.
 */
#include "ui/edit/detail/DetailLane.h"

#include "ui/edit/detail/MarkerPainter.h"
#include "ui/widgets/theme/Paint.h"
#include "ui/widgets/theme/RoundedClip.h"

namespace bt6::ui::edit {
namespace {

using Hook = juce::NullCheckedInvocation;
using Kind = logic::LaneIntent::Kind;

constexpr std::uint16_t setViewTrace = 0x0803, scrollTrace = 0x0804, centreTrace = 0x0805, wheelTrace = 0x0806;

constexpr double pixelsPerWheelUnit = 120.0;
constexpr double zoomOctavesPerWheelUnit = 3.0;

constexpr float waveOpacityUnderOverlays = 0.62f;
constexpr float inactiveWaveOpacity = 0.35f;

} // namespace

DetailLane::DetailLane(const juce::String& name, const core::Clock& time)
    : TitledComponent(name), playback(*this, logic.window, wave, time),
      windowPreview(*this, time, std::bind_front(&DetailLane::trace, this)), clock(time),
      keys(*this, {.act = [this](logic::KeyAction key) { return dispatch(logic.keyIntent(key, clock.nowMillis())); },
                   .canAdd = [this] { return isEnabled() && logic.canEdit(); },
                   .addAtPlayhead = [this] { dispatch({.kind = Kind::AddAtPlayhead}); }})
{
    setWantsKeyboardFocus(true);
    // Content laid over the wave has to be listed here, or playback is told that the wave is alone
    // while something else is showing. The playhead is left out.
    playback.showsOnlyWave = [this] {
        return logic.layout().size() == 0 && overlays.empty() && !windowPreview.isShown() && !logic.drag() &&
               !logic.rangeBand();
    };
}

void DetailLane::setTimeline(std::int64_t length, int sampleRate)
{
    // A copy, so that the old start, span and rate can still be compared after setTimeline has
    // changed the window.
    const auto before = window();
    logic.window.setTimeline(length, sampleRate);
    playback.setSampleRate(window().sampleRate());
    repaintIf(before.start() != window().start() || before.span() != window().span() ||
              before.sampleRate() != window().sampleRate());
}

// Doesn't invoke onViewChanged, and neither does scrollTo, so an owner can answer that callback by
// setting the view without starting a loop. centreOn does report.
void DetailLane::setView(double span, double start)
{
    // Traced before the change, while the window still has the old values.
    if (span != window().span() || start != window().start())
        trace(setViewTrace, {window().span(), span, window().start(), start, window().length()});
    logic.window.setView(span, start);
    repaint();
}

void DetailLane::scrollTo(std::int64_t start)
{
    if (start != window().startSample())
        trace(scrollTrace, {window().start(), start, window().span()});
    logic.window.scrollTo(static_cast<double>(start));
    repaint();
}

void DetailLane::centreOn(std::int64_t position)
{
    trace(centreTrace, {position, window().start()});
    // Half a span before the position: centring on 48000 with a span of 20000 asks for a start of
    // 38000.
    logic.window.scrollTo(static_cast<double>(position) - window().span() / 2.0);
    repaint();
    Hook::invoke(onViewChanged, true);
}

void DetailLane::zoomStep(int direction)
{
    // Keeps the middle of the lane in place; a direction of 0 zooms out like a negative one.
    applyZoom([&] { logic.window.zoomAround(window().width() / 2.0, direction > 0 ? 2.0 : 0.5); });
}

// Works like the lane's own wheel handling except for the anchor: the zoom is tied to the given
// sample and fraction instead of the pointer's x.
void DetailLane::wheelAt(std::int64_t sample, double fraction, float deltaX, float deltaY)
{
    applyWheel(deltaX, deltaY, [&](double factor) { logic.window.zoomAt(static_cast<double>(sample), fraction, factor); });
}

void DetailLane::setViewMode(ViewMode mode)
{
    if (!logic.setMode(mode))
        return;
    playback.expectNewWaveform();
    repaint();
}

void DetailLane::setLaneIndex(int lane)
{
    if (std::exchange(laneIndex, lane) == lane)
        return;
    playback.expectNewWaveform();
    repaint();
}

void DetailLane::setEditable(bool editable)
{
    if (!logic.setEditable(editable))
        return;
    // Ends the repeat whichever way the switch goes, so a key held down doesn't go on acting under
    // the new setting.
    keys.stopRepeat();
    repaint();
}

void DetailLane::setFixedMetrics(bool fixed)
{
    repaintIf(std::exchange(logic.fixedMetrics, fixed) != fixed);
}

void DetailLane::setWaveformActive(bool active)
{
    repaintIf(std::exchange(waveformActive, active) != active);
}

void DetailLane::setRoundedClip(juce::Rectangle<float> shape, float radius)
{
    // Compared before the fields are overwritten.
    repaintIf(shape != clipShape || radius != clipRadius);
    clipShape = shape;
    clipRadius = radius;
}

void DetailLane::setHits(std::span<const logic::LaneHit> hits)
{
    repaintIf(logic.replaceHits(hits));
}

void DetailLane::setSelection(std::optional<HitKey> primary, std::span<const HitKey> extra)
{
    repaintIf(logic.setSelection(primary, extra));
}

void DetailLane::setCrossMarkers(std::span<const logic::LaneMarker> markers)
{
    repaintIf(logic.setCrossMarkers(markers));
}

void DetailLane::setMarkers(std::span<const logic::LaneMarker> markers)
{
    // Both values are taken before the logic replaces the markers. The stem opacity depends on the
    // total number of markers, so a few more or fewer can change the look of all the others.
    const auto pendingBefore = logic.layout().pending;
    const float alphaBefore = stemAlphaFor(logic.layout().size(), window().width());
    if (!logic.setPendingMarkers(markers))
        return;
    if (stemAlphaFor(logic.layout().size(), window().width()) != alphaBefore)
        return repaint();

    constexpr double roomForLaneShape = 8.0;
    // With the opacity unchanged, just the columns where the old and new markers differ are
    // redrawn, widened by half a marker head and some room so that no edge of an old head remains.
    const auto columns =
        columnsOfDifference(pendingBefore, logic.layout().pending, logic.metrics().headHalfWidth(1.0f) + roomForLaneShape);
    repaint(columns.getStart(), 0, columns.getLength(), getHeight());
}

void DetailLane::setOverlays(std::span<const ReplacementHit> hits, const ReplacementOverlays::Source& source)
{
    // Tests the old overlays as well as the new hits, since clearing the last overlays needs a
    // repaint too. It has to run before set() replaces them.
    repaintIf(!hits.empty() || !overlays.empty());
    overlays.set(hits, source);
}

void DetailLane::setSampleWindow(std::int64_t start, std::vector<float> samples)
{
    wave.setSampleWindow(start, std::move(samples));
    repaint();
}

void DetailLane::resized()
{
    logic.window.setWidth(getWidth());
    // Kept at 1 or more, even while the component has no height.
    logic.height = std::max(getHeight(), 1);
}

void DetailLane::mouseDown(const juce::MouseEvent& event)
{
    clickFocus.take();
    // Stops a repeating key before the pointer gesture begins, so the two don't act at the same
    // time. This happens on a disabled lane too.
    keys.stopRepeat();

    const bool shift = event.mods.isShiftDown();
    // Shift or Ctrl is passed as one flag and Shift alone as another. A true result asks for the
    // selection to be cleared.
    if (isEnabled() && logic.pointerDown(event.position.x, event.position.y, shift || event.mods.isCtrlDown(), shift))
        Hook::invoke(onClearSelection);
}

void DetailLane::mouseDrag(const juce::MouseEvent& event)
{
    if (!isEnabled())
        return;
    const auto startBefore = window().startSample();
    logic.pointerMove(event.position.x, event.position.y);
    repaint();
    // Moving the pointer can scroll the window, and the owner hears of it only when the first
    // visible sample has changed. The argument is true for scrolling and false for zooming.
    if (window().startSample() != startBefore)
        Hook::invoke(onViewChanged, true);
}

void DetailLane::mouseUp(const juce::MouseEvent&)
{
    // A drag reaches the owner here, as one intent on release; until then it exists only as the
    // logic's preview.
    if (isEnabled())
        dispatch(logic.pointerUp());
}

void DetailLane::mouseDoubleClick(const juce::MouseEvent& event)
{
    if (isEnabled())
        dispatch(logic.doubleClick(event.position.x));
}

void DetailLane::mouseWheelMove(const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    const double x = event.position.x;
    // A copy, so the trace can set the zoom, the start and the sample under the pointer before the
    // wheel turn against those after it.
    const auto before = window();
    applyWheel(wheel.deltaX, wheel.deltaY, [&](double factor) { logic.window.zoomAround(x, factor); });
    trace(wheelTrace, {x, wheel.deltaX, wheel.deltaY, std::abs(wheel.deltaX) > std::abs(wheel.deltaY), before.zoom(),
                       window().zoom(), before.start(), window().start(), before.sampleAt(x), window().sampleAt(x),
                       window().spp(), window().width(), window().length()});
}

bool DetailLane::keyStateChanged(bool isKeyDown)
{
    if (!isKeyDown)
        keys.keyReleased();
    // The event is left unconsumed, so other components can still react to it.
    return false;
}

void DetailLane::visibilityChanged()
{
    // A hidden lane may not hear of the key being released, so whatever the keys started is
    // stopped here.
    if (!isVisible())
        keys.stopAll();
}

// Returns the kind so that the key handler learns what its key led to.
Kind DetailLane::dispatch(const logic::LaneIntent& intent)
{
    switch (intent.kind) {
    case Kind::None: break;
    case Kind::Select:
        // The selection goes out before the seek, so the hit is already selected when the owner
        // moves the position.
        Hook::invoke(onSelectHit, intent.hit);
        if (intent.alsoSeek)
            Hook::invoke(onSeek, intent.position);
        break;
    case Kind::ClearSelection: Hook::invoke(onClearSelection); break;
    case Kind::MoveHit: Hook::invoke(onMoveHit, intent.hit, intent.deltaSamples, intent.velocity); break;
    case Kind::AddHit: Hook::invoke(onAddHit, intent.position); break;
    case Kind::Nudge:
        Hook::invoke(onNudgeHit, intent.hit, intent.deltaSamples, intent.velocityDelta, intent.gestureId);
        break;
    case Kind::Remove: Hook::invoke(onRemoveHit); break;
    case Kind::Step: Hook::invoke(onStepSelection, intent.step); break;
    case Kind::Seek: Hook::invoke(onSeek, intent.position); break;
    case Kind::ToggleHit: Hook::invoke(onToggleHit, intent.hit); break;
    case Kind::SelectRange: Hook::invoke(onSelectHits, intent.hits); break;
    case Kind::AddAtPlayhead: Hook::invoke(onAddAtPlayhead); break;
    }
    // Also needed for None: the end of a gesture can take away a preview or a range band without
    // asking anything of the owner.
    repaint();
    return intent.kind;
}

void DetailLane::applyWheel(float deltaX, float deltaY, const std::function<void(double factor)>& zoom)
{
    // The larger axis wins and the other is ignored, so a slightly slanted scroll doesn't zoom.
    // Equal deltas count as vertical, and two zeros do nothing.
    if (std::abs(deltaX) > std::abs(deltaY)) {
        logic.window.panBy(-deltaX * pixelsPerWheelUnit);
        repaint();
        Hook::invoke(onViewChanged, true);
    } else if (deltaY != 0.0f) {
        applyZoom([&] { zoom(std::exp2(zoomOctavesPerWheelUnit * deltaY)); });
    }
}

void DetailLane::applyZoom(const std::function<void()>& zoom)
{
    const double spanBefore = window().span();
    zoom();
    repaint();
    // A zoom that is already at its limit leaves the span as it was and is not reported as a zoom
    // change; the view change is reported either way.
    if (window().span() != spanBefore)
        Hook::invoke(onZoomChanged);
    Hook::invoke(onViewChanged, false);
}

void DetailLane::repaintIf(bool changed)
{
    if (changed)
        repaint();
}

void DetailLane::trace(std::uint16_t code, const diag::TraceArgs& args) const
{
    // The text is formatted only when there is a listener, though callers have built the arguments
    // by then.
    if (onTrace)
        onTrace(core::formatTraceLine(code, args));
}

void DetailLane::paint(juce::Graphics& g)
{
    std::optional<OverlayPaintStats> overlayStats;
    playback.frames.timePaint(
        [&] { paint::paintInsideRounded(g, clipShape, clipRadius, [&] { paintContent(g, overlayStats); }); });
    // Reported after the timed part, so the listener's own work doesn't count as paint time.
    // Without overlays there is nothing to report.
    if (overlayStats)
        Hook::invoke(onOverlayPaintStats, *overlayStats);
}

void DetailLane::paintContent(juce::Graphics& g, std::optional<OverlayPaintStats>& firstOverlayStats)
{
    const ScopedDisabledLayer dimmed(g, *this);
    g.fillAll(themeColour(ThemeColour::plot));

    const StripView view{window().width(), logic.height, window().spp(), logic.metrics().referenceHeight, accentLane()};
    const auto bottom = static_cast<float>(view.height);
    // The strip is drawn at this offset, and the overlays below get its negative so that they line
    // up with the wave.
    const float offset = strip.prepareStrip(g, view, window().start());
    {
        // Limits the clip and the opacity to the wave; what is painted after this block is neither
        // cut to the playback extent nor faded by it.
        const juce::Graphics::ScopedSaveState waveLayer(g);
        g.reduceClipRegion(getLocalBounds().withWidth(playback.columns().extent.value_or(getWidth())));
        // The two factors multiply: an inactive wave under overlays is drawn at 0.62 * 0.35, about
        // 0.22.
        g.setOpacity((overlays.empty() ? 1.0f : waveOpacityUnderOverlays) * (waveformActive ? 1.0f : inactiveWaveOpacity));
        strip.draw(g, offset);
    }
    if (!overlays.empty()) {
        const OverlayScale scale{.grid = strip.grid(), .curve = wave.curve, .amplitude = view.amplitude()};
        // value_or evaluates its argument in any case, so the overlays are painted whenever the
        // content is, while the figures of the first run are the ones kept.
        firstOverlayStats = firstOverlayStats.value_or(overlays.paint(g, scale, -offset, bottom, logic.drag()));
    }
    windowPreview.paint(g, window(), bottom - view.amplitude(), bottom);
    paintMarkers(g);
    paintRangeBand(g);
    paintPlayhead(g);
}

void DetailLane::paintMarkers(juce::Graphics& g)
{
    constexpr int widestMarker = 24;
    // Widened so that a marker centred outside the dirty area but reaching into it is drawn: with
    // the area ending at x = 100, one at 110 still counts. A marker wider than this allowance
    // would be cut off.
    const auto dirty = g.getClipBounds().expanded(widestMarker).getHorizontalRange();
    const auto& layout = logic.layout();
    const auto drag = logic.drag();
    const MarkerPainter painter{logic.metrics(), accentLane(), stemAlphaFor(layout.size(), window().width())};

    const auto eachShown = [&](const auto& paintOne) {
        for (const auto* markers : {&layout.hits, &layout.crosses, &layout.pending})
            for (const auto& marker : *markers)
                if (dirty.contains(static_cast<int>(marker.x)) && !(drag && marker.hit == drag->preview.hit))
                    paintOne(marker);
        if (drag)
            paintOne(drag->preview);
    };
    stems.begin(g);
    // All heads are reserved before the first marker is painted, so the stems can take account of
    // heads that are drawn later. Both passes must go through the same markers, hence the shared
    // helper.
    eachShown([&](const logic::MarkerView& marker) { stems.reserve(g, painter.headArea(marker).toFloat()); });
    eachShown([&](const logic::MarkerView& marker) { painter.paint(g, marker, &stems); });
    stems.finish();
}

void DetailLane::paintRangeBand(juce::Graphics& g) const
{
    const auto band = logic.rangeBand();
    if (!band)
        return;
    // The order matters: withX moves the whole rectangle, and withRight then sets its right edge.
    // For a band of 40..90 in a lane 300 wide, that gives 40..340 and then 40..90.
    const auto area = getLocalBounds().toDouble().withX(band->first).withRight(band->second).toFloat();
    g.setColour(themeColour(ThemeColour::accent, 0x1F));
    g.fillRect(area);
    g.setColour(themeColour(ThemeColour::accent, 0x99));
    g.drawRect(area, 1.0f);
}

void DetailLane::paintPlayhead(juce::Graphics& g) const
{
    // The line is 1.6 pixels wide and centred on x. In live mode without a playhead, a bar at the
    // right edge stands in for it; a playhead that exists but has no x here draws neither.
    if (const auto x = playback.playheadX()) {
        g.setColour(themeColour(ThemeColour::positive, 0xD9));
        g.fillRect(static_cast<float>(*x) - 0.8f, 0.0f, 1.6f, static_cast<float>(getHeight()));
    } else if (logic.mode() == ViewMode::Live && !playback.hasPlayhead()) {
        g.setColour(themeColour(ThemeColour::positive, 0xCC));
        g.fillRect(getLocalBounds().removeFromRight(2));
    }
}

} // namespace bt6::ui::edit
