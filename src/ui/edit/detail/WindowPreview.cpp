/*
 * Draws bands behind stored positions while held, then lets a timer keep them for a second and
 * fade them out. The timer ends in cancel, which also clears the positions, so the owner has to
 * fill them again for the next preview.
 */
#include "ui/edit/detail/WindowPreview.h"

#include "ui/widgets/theme/Theme.h"

namespace bt6::ui::edit {
namespace {

constexpr int lingerMs = 1000, fadeMs = 400, fadeIntervalMs = 16;
constexpr float narrowestBandMs = 20.0f;
constexpr std::uint16_t holdTrace = 0x0807, releaseTrace = 0x0808, goneTrace = 0x0809;

} // namespace

WindowPreview::WindowPreview(juce::Component& owner, const core::Clock& time, Trace traceTo)
    : lane(owner), clock(time), trace(std::move(traceTo))
{}

void WindowPreview::hold(float windowMs)
{
    // Repeated calls during one hold update the length but not the start time, so release traces
    // the duration of the whole hold.
    if (!isHeld()) {
        trace(holdTrace, {windowMs, state, alpha});
        sinceMs = clock.nowMillis();
    }
    state = State::Held;
    lengthMs = windowMs;
    alpha = 1.0f;
    stopTimer();
    lane.repaint();
}

void WindowPreview::release()
{
    if (!isHeld())
        return;
    trace(releaseTrace, {lengthMs, static_cast<int>(msInState()), lingerMs, fadeMs});
    state = State::Lingering;
    sinceMs = clock.nowMillis();
    startTimer(fadeIntervalMs);
}

void WindowPreview::cancel()
{
    stopTimer();
    state = State::Hidden;
    alpha = 0.0f;
    positions.clear();
    lane.repaint();
}

void WindowPreview::timerCallback()
{
    // Opacity follows the clock, not the number of ticks, so late ticks do not stretch the fade.
    // At 1200 ms after release 200 ms have faded and alpha is 0.5; at 1400 ms the bands go.
    const double fadedMs = msInState() - lingerMs;
    if (fadedMs >= fadeMs) {
        trace(goneTrace, {static_cast<int>(msInState())});
        cancel();
    } else if (fadedMs > 0.0) {
        state = State::Fading;
        alpha = static_cast<float>(1.0 - fadedMs / fadeMs);
        lane.repaint();
    }
}

void WindowPreview::paint(juce::Graphics& g, const logic::TimelineWindow& window, float top, float bottom) const
{
    if (!isShown())
        return;

    // Cut to whole samples before scaling to pixels. A 5 ms window is drawn as 20 ms: 882 samples
    // at 44100 Hz, or 8.82 pixels at 100 samples per pixel.
    const double bandWidth = std::trunc(std::max(narrowestBandMs, lengthMs) / 1000.0 * window.sampleRate()) / window.spp();
    const juce::Range<double> visible(0.0, window.width());

    // Merged, so that overlaps are no darker than the rest.
    std::vector<juce::Range<double>> bands;
    // Comparing with the last band alone is enough only because positions ascend.
    for (const auto position : positions) {
        const auto band = visible.getIntersectionWith(juce::Range<double>::withStartAndLength(window.xOf(position), bandWidth));
        if (!bands.empty() && !band.isEmpty() && band.getStart() <= bands.back().getEnd())
            bands.back() = bands.back().getUnionWith(band);
        else if (!band.isEmpty())
            bands.push_back(band);
    }

    g.setColour(themeColour(ThemeColour::positive).withAlpha(0.28f * alpha));
    for (const auto band : bands)
        g.fillRect(static_cast<float>(band.getStart()), top, static_cast<float>(band.getLength()), bottom - top);
}

} // namespace bt6::ui::edit
