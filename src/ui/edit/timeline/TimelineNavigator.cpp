/*
 * Keeps the lane's window, the transport's playhead and the window shared through the model in
 * step. Changes arrive from the user through the lane's callbacks, from other pages through the
 * view window listener, and from playback through tick, which asks the follower where to move.
 * Each route ends by telling the overview and the onWindowChanged listener about the new window.
 * The following flag lives in the follower's state and is copied to the lane's playback.
 */
#include "ui/edit/timeline/TimelineNavigator.h"

namespace bt6::ui::edit {
namespace {

constexpr double defaultVisibleSeconds = 8.0;
constexpr double seekHoldMs = 1200.0;
constexpr int hitEditorSource = 0;
constexpr std::uint16_t viewChangeTrace = 2067, stepTrace = 2073, reframeTrace = 2074;

} // namespace

TimelineNavigator::TimelineNavigator(const ViewContext& viewContext, WaveColumn& waveColumn)
    : context(viewContext), column(waveColumn), lane(waveColumn.lane),
      follower({[this] { return contentExtent(); }, [this](auto code, const auto& args) { context.trace(code, args); }})
{
    lane.onSeek = [this](std::int64_t position) { seekTo(position); };
    lane.onZoomChanged = [this] { storeZoom(); };
    lane.onViewChanged = [this](bool panned) { userChangedView(panned); };
    // Scrolling by playback and a new lane size both change the window without passing through
    // userChangedView, so they share this handler and leave following as it is.
    lane.playback.onFollowScrolled = column.onLaneResized = [this] {
        windowChanged();
        publishWindow();
    };
    // Windows published from here carry hitEditorSource and are skipped. Adopting them would feed
    // the view its own change.
    context.model.addViewWindowListener([this](int source) {
        if (source != hitEditorSource)
            adoptSharedWindow();
    });
}

void TimelineNavigator::setSeekHandler(std::function<void(std::int64_t)> handler)
{
    seek = std::move(handler);
    // Without a handler no transport can catch up with the sought position, so a pending hold is
    // dropped.
    if (!seek)
        seekHold.reset();
    lane.setClickSeeks(seek != nullptr);
}

std::int64_t TimelineNavigator::playheadSamples()
{
    const auto position = context.isLive() ? context.backend().captureReadySamples() : context.backend().playheadSamples();
    // The hold ends after 1200 ms, or earlier once the reported position is within a quarter of a
    // second: 12000 samples at 48 kHz. A negative position does not count as caught up, so the
    // sought one stays until the time is over.
    if (seekHold && (context.clock.nowMillis() > seekHold->untilMs ||
                     (position >= 0 && std::abs(position - seekHold->position) <= context.sampleRate() / 4)))
        seekHold.reset();
    return seekHold ? seekHold->position : position;
}

void TimelineNavigator::syncFromModel()
{
    auto& model = context.model;
    const auto& window = lane.window();
    // After startAfresh the stored epoch is empty and equals no epoch, so the timeline counts as
    // new even if the model's epoch has not moved.
    const bool sameTimeline = std::exchange(syncedEpoch, model.modeEpoch()) == model.modeEpoch();
    if (!sameTimeline)
        follower.reset();

    const auto span = wantedSpan();
    auto length = model.timelineSamples();
    if (model.timelineOpenEnded()) {
        // An open-ended timeline is at least as long as the widest view needs: 8 s at 48 kHz and
        // width scale 1 make 384000 samples. On the same timeline it also never gets shorter than
        // it is, so the view keeps its room.
        const double widest = std::max({defaultVisibleSeconds * samplesPerVisibleSecond(), span.value_or(0.0), window.span()});
        length = std::max({length, static_cast<std::int64_t>(std::ceil(widest)), sameTimeline ? window.length() : 0});
    }
    lane.setTimeline(length, context.sampleRate());

    // The zoom is stored as a float, so the span that it came from counts as the same.
    const auto storedAs = [this](double samples) { return static_cast<float>(samples / samplesPerVisibleSecond()); };
    if (span && storedAs(window.allowedSpan(*span)) != storedAs(window.span())) {
        lane.setView(*span, window.start());
        // Lets a stopped playhead be centred once more, since the new span may have put it out of
        // sight.
        follower.state.lastCentredAt.reset();
    }
    publishWindow();
    showPlayhead(playheadSamples());
}

void TimelineNavigator::tick(double seconds)
{
    const auto position = playheadSamples();
    const bool playing = position >= 0 && context.model.transportActive();
    lane.playback.setShowing(true);
    lane.playback.setPlaying(playing);
    showPlayhead(position);

    // A negative position means that there is no playhead to show. The follower requires one that
    // is not negative.
    if (position >= 0)
        if (const auto target = follower.update({position, playing, context.isLive(), context.model.timelineOpenEnded(), seconds}, lane.window())) {
            // The target may lie on a timeline that was lengthened for it, so the length is set
            // before the scroll.
            lane.setTimeline(target->timelineLength, context.sampleRate());
            lane.scrollTo(target->start);
            windowChanged();
        }
    // Copied last, because the update above may have engaged following in this very tick.
    lane.playback.follow = isFollowing();
}

// Unlike seekTo this sets no hold, so playheadSamples goes on giving the reported position until
// the transport has moved.
void TimelineNavigator::goTo(std::int64_t position)
{
    context.trace(stepTrace, {position});
    lane.centreOn(position);
    juce::NullCheckedInvocation::invoke(seek, position);
}

void TimelineNavigator::resetToStart(bool publish)
{
    lane.scrollTo(0);
    setFollowing(true);
    follower.state.lastCentredAt.reset();
    // With a span already chosen the first framing counts as done; otherwise the next tick could
    // move the view away from the start.
    follower.state.framed |= lane.window().hasChosenSpan();
    windowChanged();
    if (publish)
        publishWindow();
}

void TimelineNavigator::shiftBack(std::int64_t samples)
{
    // A copy, because the length and start from before the shift are still needed after
    // setTimeline. A window that starts at 96000 and loses 24000 samples then starts at 72000 and
    // shows the same audio.
    const auto before = lane.window();
    lane.setTimeline(std::max(context.model.timelineSamples(), before.length() - samples), context.sampleRate());
    lane.scrollTo(before.startSample() - samples);
    lane.playback.shiftBack(samples);
    follower.shiftBack(samples);
    windowChanged();
}

void TimelineNavigator::seekTo(std::int64_t position)
{
    seekHold = {position, context.clock.nowMillis() + seekHoldMs};
    lane.playback.setPlayhead(position, false, 0.0);
    juce::NullCheckedInvocation::invoke(seek, position);
}

void TimelineNavigator::showPlayhead(std::int64_t position)
{
    auto* const transport = context.hooks.transport;
    lane.playback.setPlayhead(position, !context.isLive() && transport != nullptr && transport->captureStartPending(),
                              playheadAgeMs(position));
}

double TimelineNavigator::playheadAgeMs(std::int64_t position) const
{
    auto* const transport = context.hooks.transport;
    if (position < 0)
        return 0.0;
    return 0.001 * static_cast<double>(context.isLive()       ? context.backend().captureAgeMicros(position)
                                       : transport != nullptr ? transport->playheadAgeMicros(position)
                                                              : 0);
}

/// Of the current lane, or else of the first lane that has any audio.
core::Range TimelineNavigator::contentExtent() const
{
    // Gaps between the ranges count as content, since just the first start and the last end are
    // used. With no audio in any lane the empty range makes the follower fall back on the playhead
    // itself.
    for (const int each : {context.model.currentLane(), 0, 1, 2, 3, 4, 5})
        if (const auto& ranges = context.model.laneAudioRanges(each); !ranges.empty())
            return {ranges.front().start, ranges.back().end};
    return {};
}

/// Nothing when the user has zoomed out to the whole timeline.
std::optional<double> TimelineNavigator::wantedSpan() const
{
    // A stored 0 has two meanings, which zoomChosen tells apart: the user zoomed out fully, or
    // nothing has been chosen yet and the 8 s default applies.
    const float stored = context.model.visibleSeconds();
    if (stored <= 0.0f && zoomChosen)
        return std::nullopt;
    return (stored > 0.0f ? stored : defaultVisibleSeconds) * samplesPerVisibleSecond();
}

void TimelineNavigator::storeZoom()
{
    zoomChosen = true;
    const auto& window = lane.window();
    // The inverse of wantedSpan: 480000 samples at 48 kHz and width scale 1 are stored as 10 s,
    // and a zoom of 1 or less as 0.
    context.model.setVisibleSeconds(window.zoom() <= 1.0 ? 0.0f : static_cast<float>(window.span() / samplesPerVisibleSecond()));
}

void TimelineNavigator::setFollowing(bool following)
{
    lane.playback.follow = follower.state.following = following;
}

void TimelineNavigator::userChangedView(bool panned)
{
    const bool playing = lane.playback.isPlaying();
    context.trace(viewChangeTrace, {panned, lane.window().zoom(), lane.window().start(), isFollowing(), playing,
                                    lane.playback.displayedPlayhead()});
    // A pan ends following, a zoom does not. If a threshold drag leaves everything in view while
    // the stopped playhead is followed, the first framing is opened again for a later tick.
    if (panned) {
        setFollowing(false);
    } else if (column.threshold.isGestureActive() && lane.window().fitsAll() && isFollowing() && !playing) {
        follower.state.framed = false;
        context.trace(reframeTrace);
    }
    windowChanged();
    publishWindow();
}

void TimelineNavigator::adoptSharedWindow()
{
    const auto shared = context.model.viewWindow();
    if (lane.getWidth() <= 0)
        return;
    if (shared.startSample != lane.window().startSample())
        setFollowing(false);
    // The shared zoom is per pixel, so it is turned into a span for this lane's width: 800 pixels
    // at 600 samples each give 480000. Without a width there would be no span, hence the return
    // above.
    lane.setView(lane.getWidth() * shared.samplesPerPixel, static_cast<double>(shared.startSample));
    follower.state.lastCentredAt.reset();
    windowChanged();
    // Stored so that the next syncFromModel wants this span and does not put the old one back.
    storeZoom();
}

void TimelineNavigator::windowChanged()
{
    column.refreshOverviewWindow();
    juce::NullCheckedInvocation::invoke(onWindowChanged);
}

void TimelineNavigator::publishWindow()
{
    if (const auto& window = lane.window(); lane.getWidth() > 0)
        context.model.setViewWindow(window.spp(), window.startSample(), hitEditorSource, window.length());
}

} // namespace bt6::ui::edit
