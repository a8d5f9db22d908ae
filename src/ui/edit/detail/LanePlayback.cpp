/*
 * Moves the playhead smoothly between position reports and repaints no more of the lane than it
 * must. `setPlayhead` feeds the reports in, and while the lane plays, shows and has a playhead,
 * the frame driver calls `stepFrame`, which advances it and, with `follow`, scrolls the window.
 * Window and waveform are references shared with the owner and must outlive this object. Methods
 * that change something take `columns` before and after, and the difference is what gets
 * repainted.
 */
#include "ui/edit/detail/LanePlayback.h"

namespace bt6::ui::edit {

LanePlayback::LanePlayback(juce::Component& owner, logic::TimelineWindow& shown, LaneWave& waveform,
                           const core::Clock& time)
    : frames(owner, time, [this](double frameMs) { return stepFrame(frameMs); }), lane(owner), window(shown),
      wave(waveform), clock(time)
{
    frames.onHidden = [this] {
        playhead.stopGliding();
        // Cleared so that the next `setShowing(true)` counts as a change and starts the frames
        // again.
        showing = false;
    };
}

void LanePlayback::setPlayhead(std::int64_t position, bool jump, double latencyMs)
{
    if (position == playhead.reported())
        return;

    const auto before = columns();
    const bool hadPlayhead = hasPlayhead();
    if (!playing || position < 0 || jump) {
        playhead.jumpTo(position);
    } else {
        const double nowMs = clock.nowMillis(), ageMs = std::max(latencyMs, 0.0);
        // The report is dated back by its latency: one that arrives at 1000 ms with 20 ms latency
        // is tracked as of 980. Negative latency counts as none.
        const auto outcome = playhead.track(position, nowMs - ageMs);
        frames.stats.reportLatency.add(ageMs);
        if (outcome == SmoothPlayhead::Outcome::Resynced)
            expectNewWaveform();
        // A tracked report is left to the next frame, unless no frames are running to pick it up.
        if (outcome != SmoothPlayhead::Outcome::Tracked || !frames.isTicking())
            playhead.advanceTo(nowMs);
    }
    repaintColumns(columnsBetween(before, columns(), window.width()));

    if (hadPlayhead != hasPlayhead()) {
        updateFrameDriver();
        lane.repaint();
    }
}

void LanePlayback::setPlaying(bool nowPlaying)
{
    if (std::exchange(playing, nowPlaying) == nowPlaying)
        return;
    // Starting and stopping both drop the glide and return to the last reported position.
    playhead.jumpTo(playhead.reported());
    if (playing)
        startRun();
    updateFrameDriver();
    lane.repaint();
}

void LanePlayback::setShowing(bool nowShowing)
{
    if (std::exchange(showing, nowShowing) == nowShowing)
        return;
    if (!showing)
        playhead.stopGliding();
    updateFrameDriver();
}

void LanePlayback::changePeaks(const std::function<void(LaneWave&)>& change)
{
    // All three have to be read before `change` runs, since it alters the waveform they describe.
    const auto generationBefore = wave.generation();
    const auto coverageBefore = wave.coverage();
    const auto extentBefore = columns().extent;
    change(wave);

    // The waveform may have become shorter, and the part shown from the start must not reach past
    // it.
    playStartCoverage = std::min(playStartCoverage, wave.coverage());
    const auto firstBlock = wave.firstBlockChangedSince(generationBefore);
    // Without a known first block the change cannot be narrowed down, so the whole lane is
    // repainted.
    if (newWaveformExpected || !firstBlock) {
        if (newWaveformExpected)
            startRun();
        return lane.repaint();
    }

    const auto extent = columns().extent;
    std::optional<juce::Range<double>> changed;
    if (wave.generation() != generationBefore) {
        // Runs to the larger of both coverages, so that peaks that went away are erased too. Block
        // 12 of 256 samples starts at 3072.
        changed.emplace(window.xOf(static_cast<std::int64_t>(*firstBlock) * wave.blockSize()),
                        window.xOf(std::max(coverageBefore, wave.coverage())));
        if (extent == extentBefore && staysHidden(changed->getStart(), extent))
            return;
    }
    repaintColumns(dirtyColumns(changed, peakDecimationFor(window.spp()), extentBefore, extent, window.width()));
}

void LanePlayback::shiftBack(std::int64_t samples) noexcept
{
    playhead.shiftBack(samples);
    // Moves along with the playhead, so that the drawn end keeps its place relative to it.
    playStartCoverage = std::max<std::int64_t>(playStartCoverage - samples, 0);
}

std::optional<double> LanePlayback::playheadX() const noexcept
{
    const double x = window.xOf(playhead.displayed() >= 0 ? playhead.displayed() : playhead.reported());
    return hasPlayhead() && window.showsX(x) ? std::optional(x) : std::nullopt;
}

PlayColumns LanePlayback::columns() const noexcept
{
    const auto position = playhead.displayed();
    if (position < 0)
        return {};

    PlayColumns result;
    // A line up to two pixels outside still counts, because its margin reaches into the lane.
    if (const double x = window.xOf(position); x >= -2.0 && x <= window.width() + 2.0)
        result.playhead = static_cast<int>(std::floor(x));
    if (playing) {
        // What was covered when the run began stays visible, and newer waveform appears only up to
        // the playhead. With 48000 at the start and 96000 now, position 60000 reveals 60000, and
        // position 20000 still 48000.
        const auto revealed = std::max(playStartCoverage, std::min(wave.coverage(), position));
        result.extent = static_cast<int>(std::clamp<double>(window.xOf(revealed), 0.0, window.width()));
    }
    return result;
}

void LanePlayback::startRun() noexcept
{
    playStartCoverage = wave.coverage();
    newWaveformExpected = false;
    ++runCount;
}

void LanePlayback::updateFrameDriver()
{
    frames.setRunning(playing && hasPlayhead() && showing);
}

bool LanePlayback::stepFrame(double frameMs)
{
    // Taken before the playhead and the window move, to be compared with the plan afterwards.
    const auto planBefore = follow ? planFrame() : FramePlan();
    const auto before = columns();
    if (!playhead.advanceTo(frameMs))
        return false;

    ++frames.stats.movedFrames;
    frames.stats.beyondCoverageFrames += playhead.displayed() > wave.coverage();
    juce::NullCheckedInvocation::invoke(onPlayheadFrame);
    if (!follow || !window.followTo(playhead.displayed()))
        return repaintColumns(columnsBetween(before, columns(), window.width()));

    // A scroll shifts everything, but with the playhead at the same x and silence throughout, the
    // picture is unchanged and the repaint can be skipped.
    const bool repaints = !looksTheSame(planBefore, planFrame());
    if (repaints)
        lane.repaint();
    juce::NullCheckedInvocation::invoke(onFollowScrolled);
    return repaints;
}

LanePlayback::FramePlan LanePlayback::planFrame() const
{
    FramePlan plan{playheadX(), columns().extent};
    // An extent at the right edge hides nothing and equals having none.
    if (plan.extent >= window.width())
        plan.extent.reset();

    // Wide enough for the release of a peak on the left.
    const double spp = window.spp();
    const double from = window.start() - (3.25 * static_cast<double>(smoothingStride(spp)) + 3.0 * spp);
    const double to = (plan.extent ? window.sampleAt(*plan.extent + 1) : window.end()) + 2.0 * spp;
    // Left empty when zoomed out or when more than the waveform is showing; `looksTheSame` then
    // answers false.
    if (spp >= LaneWave::sampleZoomSpp && showsOnlyWave && showsOnlyWave())
        plan.quietSamples.emplace(from, to);
    return plan;
}

bool LanePlayback::looksTheSame(const FramePlan& a, const FramePlan& b) const
{
    if (a.playheadX != b.playheadX || a.extent != b.extent || !a.quietSamples || !b.quietSamples)
        return false;
    // The union takes in both the samples that scroll out and those that scroll in.
    const auto both = a.quietSamples->getUnionWith(*b.quietSamples);
    return wave.isSilent(both.getStart(), both.getEnd());
}

/// A change beyond the drawn end cannot show, unless sound there has a release that it could alter.
bool LanePlayback::staysHidden(double firstChangedColumn, Column extent) const
{
    const int drawnEnd = extent.value_or(window.width());
    const double from = std::max(window.sampleAt(drawnEnd - peakDecimationFor(window.spp())), 0.0);
    return firstChangedColumn >= drawnEnd + 2 && wave.isSilent(from, static_cast<double>(wave.coverage()));
}

bool LanePlayback::repaintColumns(juce::Range<int> range)
{
    if (!range.isEmpty())
        lane.repaint(range.getStart(), 0, range.getLength(), lane.getHeight());
    // `stepFrame` passes this on as its answer to whether the frame painted anything.
    return !range.isEmpty();
}

} // namespace bt6::ui::edit
