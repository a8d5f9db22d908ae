/*
 * Draws the sample's waveform and a strip of the whole sample, and turns mouse gestures on them
 * into changes of the editor's trim, fades and view. Neither component keeps a view or audio of
 * its own: each paint and mouse event asks the editor afresh, and changes go back through setView,
 * zoomAbout, setLiveState and commitState. Hit testing and painting share the same frame-to-pixel
 * mapping, so a handle is grabbed where it is drawn. A drag snapshots the state on the press,
 * shows live states while moving and commits a single change on release.
 */
#include "ui/qubedit/sample/SampleEditorWave.h"

#include "ui/widgets/theme/Paint.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace bt6::ui::qubedit {
namespace {

// The lanes start 4 px below the 18 px ruler.
constexpr float laneTop = 22.0f;
// Height the lanes can't use: the 22 px above them and 4 px below.
constexpr float laneSpare = 26.0f;
constexpr float tabInset = 14.0f;
// Has to stay ascending, because the ruler takes the first step that is wide enough.
constexpr std::array<double, 17> majorStepsMs = {0.05, 0.1, 0.2, 0.5, 1,    2,    5,    10,   20,
                                                 50,   100, 200, 500, 1000, 2000, 5000, 10000};
// A label box starts 3 px after its tick and is 60 px wide, so with 72 px between labelled ticks
// it normally ends before the next one.
constexpr double leastMajorPixels = 72.0;

// Guards divisors against zero. Everything below 2 becomes 1, which for whole numbers such as a
// pixel width equals max(value, 1); a fractional 1.5 would become 1 too.
double atLeastOne(double value)
{
    return value < 2.0 ? 1.0 : value;
}

// Alpha is narrowed to eight bits, so callers must keep it within 0 to 255.
juce::Colour palette(ThemeColour colour, int alpha = 255)
{
    return themeColour(colour, static_cast<std::uint8_t>(alpha));
}

} // namespace

SampleEditor::Wave::Wave(SampleEditor& owner) : editor(owner)
{
    setNameAndTitle(*this, "Waveform");
}

// The result is not clamped: frames outside the view give a negative x or one beyond the width.
// With a view of 2000 frames from frame 1000 on 500 px, frame 1500 lands at x = 125. The view
// length is the divisor and must not be zero.
double SampleEditor::Wave::xOf(double frame) const
{
    return (frame - editor.viewStart()) / editor.viewLength() * getWidth();
}

// Where a fade tab is drawn and grabbed. A tab in view is held 14 px off both edges so that its
// triangle isn't cut: on 500 px, x = 3 becomes 14 and x = 495 becomes 486. A tab scrolled out of
// view keeps its true x and stays outside.
double SampleEditor::Wave::tabX(double frame) const
{
    const double x = xOf(frame);
    const double width = getWidth();
    // The upper limit is raised to the inset as well, because std::clamp needs an ordered range
    // and a component under 28 px wide would reverse it.
    if (x >= 0.0 && x <= width)
        return std::clamp(x, static_cast<double>(tabInset), std::max(width - tabInset, static_cast<double>(tabInset)));
    return x;
}

// Inverse of xOf: x = 125 on 500 px, with 2000 frames in view from frame 1000, gives frame 1500.
// The result is fractional and may lie outside the sample, so callers that need a real frame must
// round and clamp it.
double SampleEditor::Wave::frameAt(double x) const
{
    return x / atLeastOne(getWidth()) * editor.viewLength() + editor.viewStart();
}

// 10 ms at 48000 Hz gives 480 frames. The length isn't limited to the trimmed region; callers do
// that.
std::int64_t SampleEditor::Wave::fadeInFrames() const
{
    return std::llround(editor.state().fadeInMs * 0.001 * editor.audioView().sampleRate);
}

std::int64_t SampleEditor::Wave::fadeOutFrames() const
{
    return std::llround(editor.state().fadeOutMs * 0.001 * editor.audioView().sampleRate);
}

// The height decides first: below the ruler the trim edges can be grabbed, in the ruler the fade
// tabs. A miss returns Empty, which mouseDrag treats as panning; None is kept for no hover and no
// drag.
int SampleEditor::Wave::targetAt(juce::Point<float> point) const
{
    const State& state = editor.state();
    if (point.y >= rulerHeight) {
        const double toStart = std::fabs(point.x - xOf(static_cast<double>(state.start)));
        const double toEnd = std::fabs(point.x - xOf(static_cast<double>(state.end)));
        // With both edges in reach the nearer one wins and a tie goes to the start. With edges at
        // x = 100 and 106, a press at 104 is 4 px from the start and 2 px from the end, so it
        // takes the end.
        if (toStart <= grabPixels && toStart <= toEnd)
            return TrimStart;
        if (toEnd <= grabPixels)
            return TrimEnd;
        return Empty;
    }
    // The same limits to the trimmed region as in paintFades; the two must change together or the
    // tabs would be grabbed beside their drawing.
    const double fadeInTab = tabX(static_cast<double>(std::min(state.start + fadeInFrames(), state.end)));
    const double fadeOutTab = tabX(static_cast<double>(std::max(state.end - fadeOutFrames(), state.start)));
    // Tested first, so the fade-in tab wins wherever the two tabs overlap.
    if (std::fabs(point.x - fadeInTab) <= grabPixels)
        return FadeInTab;
    if (std::fabs(point.x - fadeOutTab) <= grabPixels)
        return FadeOutTab;
    return Empty;
}

void SampleEditor::Wave::mouseMove(const juce::MouseEvent& event)
{
    const int target = targetAt(event.position);
    // A repaint reads every visible frame again, so it is requested just when the highlight
    // changes.
    if (target != hover) {
        hover = target;
        repaint();
    }
    // Relies on the enum order: the four draggable targets are contiguous, with None below and
    // Empty above them.
    setMouseCursor(target >= TrimStart && target <= FadeOutTab ? juce::MouseCursor::LeftRightResizeCursor
                                                               : juce::MouseCursor::DraggingHandCursor);
}

void SampleEditor::Wave::mouseExit(const juce::MouseEvent&)
{
    hover = None;
    repaint();
}

// Takes the snapshot that the rest of the gesture is measured against.
void SampleEditor::Wave::mouseDown(const juce::MouseEvent& event)
{
    editor.grabKeyboardFocus();
    drag = targetAt(event.position);
    // Handle 0 is the start edge and 1 the end edge; pressing a fade tab or empty space leaves the
    // last handle as it was.
    if (drag == TrimStart)
        editor.setLastHandle(0);
    else if (drag == TrimEnd)
        editor.setLastHandle(1);
    // mouseUp puts this state back before it commits.
    pressedState = editor.state();
    pressedViewStart = editor.viewStart();
    repaint();
}

// Empty space pans the view; a grabbed target changes one field of the state, shown live but not
// yet committed.
void SampleEditor::Wave::mouseDrag(const juce::MouseEvent& event)
{
    const double width = atLeastOne(getWidth());
    const double length = editor.viewLength();
    if (drag == Empty) {
        const int dx = event.getDistanceFromDragStartX();
        // Counts the whole distance from the press rather than the last step, so rounding doesn't
        // build up. With 2000 frames on 500 px, dragging 50 px to the right moves the view start
        // 200 frames earlier.
        editor.setView(pressedViewStart - dx / width * length, length);
        return;
    }
    if (drag < TrimStart || drag > FadeOutTab)
        return;
    const auto frames = editor.frameCount();
    const double rate = editor.audioView().sampleRate;
    // Uses the current view start, unlike panning. The frame count itself is allowed, since the
    // trim end is exclusive.
    std::int64_t frame =
        std::clamp<std::int64_t>(std::llround(event.position.x / width * length + editor.viewStart()), 0, frames);
    State next = editor.state();
    // Shift inverts the snap setting for as long as it is held: it turns snapping off when it is
    // on, and on when it is off. Fades don't snap.
    if ((drag == TrimStart || drag == TrimEnd) && event.mods.isShiftDown() != editor.snaps()) {
        // Search radius of two pixels' worth of frames, at most 2 ms and at least one frame. At
        // 44100 Hz and 4 frames per pixel that is 8 frames; at 200 frames per pixel the 2 ms limit
        // cuts 400 down to 88.
        const auto radius = static_cast<std::int64_t>(std::max(1.0, std::min(length / width * 2.0, rate * 0.002)));
        frame = editor.findZeroCrossing(frame, radius);
    }
    switch (drag) {
    // Each edge stops one frame short of the other, so the region can't become empty or reversed,
    // even when snapping moved the frame.
    case TrimStart: next.start = std::min(next.end - 1, frame); break;
    case TrimEnd: next.end = std::max(next.start + 1, frame); break;
    // The fade runs from its trim edge to the pointer: start 1000 and pointer at frame 1480 make
    // 10 ms at 48000 Hz. A pointer on the far side of the edge gives 0.
    case FadeInTab:
        next.fadeInMs = std::max(static_cast<double>(frame - next.start) * 1000.0 / atLeastOne(rate), 0.0);
        break;
    case FadeOutTab:
        next.fadeOutMs = std::max(static_cast<double>(next.end - frame) * 1000.0 / atLeastOne(rate), 0.0);
        break;
    default: break;
    }
    editor.setLiveState(next);
}

// Restores the state from the press before committing, so commitState starts from there and the
// whole drag counts as one change instead of a step from the last live state.
void SampleEditor::Wave::mouseUp(const juce::MouseEvent&)
{
    if (drag >= TrimStart && drag <= FadeOutTab) {
        const State dragged = editor.state();
        editor.setLiveState(pressedState);
        // The caption relies on both trim targets coming before the fade tabs in the enum.
        editor.commitState(dragged, drag <= TrimEnd ? "Trim" : "Fade");
    }
    drag = None;
    repaint();
}

// Shows the whole sample, but not when a handle or tab lies under the pointer, where a double
// click is more likely part of a drag.
void SampleEditor::Wave::mouseDoubleClick(const juce::MouseEvent& event)
{
    if (targetAt(event.position) == Empty)
        editor.setView(0.0, static_cast<double>(editor.frameCount()));
}

// A mainly vertical turn without Shift zooms; everything else scrolls.
void SampleEditor::Wave::mouseWheelMove(const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    if (!event.mods.isShiftDown() && std::fabs(wheel.deltaY) >= std::fabs(wheel.deltaX)) {
        // The exponent makes equal turns up and down cancel out. A deltaY of 1/3 doubles the zoom
        // factor, and the frame under the pointer is passed as the centre.
        editor.zoomAbout(std::pow(2.0, 3.0 * wheel.deltaY), frameAt(event.position.x));
        return;
    }
    // Takes the stronger axis, since with Shift the movement may arrive on either one. A delta of
    // 0.2 scrolls by a tenth of the view.
    const double d = std::fabs(wheel.deltaY) >= std::fabs(wheel.deltaX) ? wheel.deltaY : wheel.deltaX;
    editor.setView(editor.viewStart() - d * editor.viewLength() * 0.5, editor.viewLength());
}

void SampleEditor::Wave::mouseMagnify(const juce::MouseEvent& event, float scaleFactor)
{
    editor.zoomAbout(scaleFactor, frameAt(event.position.x));
}

// Paints from back to front: plot, region tint, lanes, ruler, fades, handles and the outline last,
// so that it covers whatever touches the edge.
void SampleEditor::Wave::paint(juce::Graphics& g)
{
    if (getWidth() < 1 || getHeight() < 1)
        return;
    const auto bounds = getLocalBounds().toFloat();
    juce::Path clip;
    clip.addRoundedRectangle(bounds, Theme::cardRadius);
    // Restores the unclipped graphics state on return; until then the rounded clip also cuts off
    // edges and lines that lie outside the view.
    juce::Graphics::ScopedSaveState saved(g);
    g.reduceClipRegion(clip);
    g.setColour(palette(ThemeColour::plot));
    g.fillRect(bounds);

    const State& state = editor.state();
    const float startX = static_cast<float>(xOf(static_cast<double>(state.start)));
    const float endX = static_cast<float>(xOf(static_cast<double>(state.end)));
    // The cast selects the 0 to 255 overload of withAlpha instead of the 0 to 1 float one; 15 is
    // about 6 percent.
    g.setColour(editor.accent().withAlpha(static_cast<std::uint8_t>(15)));
    g.fillRect(juce::Rectangle<float>::leftTopRightBottom(startX, rulerHeight, endX, bounds.getBottom()));

    paintLanes(g);
    paintRuler(g);
    paintFades(g);
    paintHandles(g);

    g.setColour(palette(ThemeColour::outline));
    g.drawRoundedRectangle(bounds.reduced(0.5f), Theme::cardRadius, 1.0f);
}

// Chooses between two drawings by zoom: from one frame per pixel upwards each column shows the
// lowest and highest value, below that a line joins the single frames. Processing, gain and fades
// are worked out while painting, so the lanes follow a live drag.
void SampleEditor::Wave::paintLanes(juce::Graphics& g)
{
    const AudioView view = editor.audioView();
    const State& state = editor.state();
    // At least one lane, which also keeps the lane height from being divided by zero.
    const int channels = std::max(view.numChannels, 1);
    const double width = getWidth();
    const float height = static_cast<float>(getHeight());
    const double viewStart = editor.viewStart();
    const double viewLength = editor.viewLength();
    const std::int64_t frames = editor.frameCount();
    const std::int64_t regionLength = state.end - state.start;
    const double gain = editor.currentGain();
    const DcOffsets& offsets = editor.cachedOffsets();
    // At a height of 226 px with two channels each lane is 100 px, the centres lie at 72 and 172,
    // and full scale reaches 47 px to either side.
    const int laneHeight = static_cast<int>(height - laneSpare) / channels;
    const float amplitude = 0.47f * static_cast<float>(laneHeight);
    const double framesPerPixel = viewLength / atLeastOne(width);
    const juce::Colour accent = editor.accent();
    const float startX = static_cast<float>(xOf(static_cast<double>(state.start)));
    const float endX = static_cast<float>(xOf(static_cast<double>(state.end)));
    // The waveform reads every visible frame on each paint, so the common case (no processing, no fade at that
    // frame) skips the general functions.
    const bool plain = state.reverse == 0 && state.removeDc == 0 && state.channelMode == 0;
    // Each ramp is capped at half the region so that the two can't overlap: in a region of 1000
    // frames a fade of 800 counts as 500.
    const std::int64_t fadeIn = std::min<std::int64_t>(fadeInFrames(), regionLength / 2);
    const std::int64_t fadeOut = std::min<std::int64_t>(fadeOutFrames(), regionLength / 2);
    // Value of one frame as drawn. Gain and fades apply inside the region alone; frames outside it
    // keep a weight of 1.
    const auto weighted = [&](std::int64_t frame, int channel) {
        double weight = 1.0;
        if (frame >= state.start && frame < state.end) {
            const std::int64_t i = frame - state.start;
            // Between the ramps the weight is just the gain. With a region of 1000 frames and a
            // fade-out of 100, i = 899 still has 100 frames after it and stays flat, while i = 900
            // has 99 and goes through fadeWeight.
            weight = i >= fadeIn && regionLength - i - 1 >= fadeOut
                         ? gain
                         : fadeWeight(state, i, regionLength, view.sampleRate, gain);
        }
        // The direct read needs both the frame and the channel in range; other cases are left to
        // processedSample.
        const float value = plain && frame >= 0 && frame < frames && channel < view.numChannels
                                ? view.at(frame, channel)
                                : processedSample(state, view, offsets, frame, channel);
        return value * weight;
    };

    for (int c = 0; c < channels; ++c) {
        const float centre = (static_cast<float>(c) + 0.5f) * static_cast<float>(laneHeight) + laneTop;
        g.setColour(palette(ThemeColour::divider));
        g.fillRect(0.0f, centre, static_cast<float>(width), 1.0f);
        // Clamped so that loud values don't run into the next lane; the clip marks below use the
        // unclamped values.
        const auto yOf = [&](double value) {
            return centre - static_cast<float>(std::clamp(value, -1.0, 1.0)) * amplitude;
        };
        if (framesPerPixel >= 1.0) {
            for (int j = 0; j < getWidth(); ++j) {
                // A column covers the frames from first up to, but not including, last, and last
                // is the next column's first, so none is skipped. At 2.5 frames per pixel from
                // frame 0 the columns are 0 to 1, 2 to 4 and 5 to 6.
                const auto first = std::clamp<std::int64_t>(
                    static_cast<std::int64_t>(std::floor(j / width * viewLength + viewStart)), 0, frames);
                const auto last = std::clamp<std::int64_t>(
                    std::max(static_cast<std::int64_t>(std::floor((j + 1) / width * viewLength + viewStart)),
                             first + 1),
                    0, frames);
                // Columns beyond the end of the sample are clamped to an empty range.
                if (first >= last)
                    continue;
                double low = 1e9, high = -1e9;
                // Columns wholly outside the region or wholly between the ramps have one weight
                // for all their frames. A column that straddles an edge or touches a ramp is
                // weighed frame by frame.
                const bool before = last <= state.start, after = first >= state.end;
                const bool steady = first >= state.start + fadeIn && last <= state.end - fadeOut;
                if (plain && (before || after || steady)) {
                    // One weight for the whole column: the extremes of the raw samples, scaled.
                    float rawLow = 1e9f, rawHigh = -1e9f;
                    // Samples are interleaved, so one channel is read by stepping over numChannels
                    // values.
                    const float* sample = view.samples + first * view.numChannels + c;
                    for (std::int64_t f = first; f < last; ++f, sample += view.numChannels) {
                        rawLow = std::min(rawLow, *sample);
                        rawHigh = std::max(rawHigh, *sample);
                    }
                    // Scaling the extremes afterwards is valid as long as the gain isn't negative,
                    // which would swap low and high.
                    const double weight = steady ? gain : 1.0;
                    low = rawLow * weight;
                    high = rawHigh * weight;
                } else {
                    for (std::int64_t f = first; f < last; ++f) {
                        const double v = weighted(f, c);
                        low = std::min(low, v);
                        high = std::max(high, v);
                    }
                }
                // A column across a trim edge takes the colour of its first frame.
                const bool inside = first >= state.start && first < state.end;
                g.setColour(inside ? accent : accent.withAlpha(static_cast<std::uint8_t>(71)));
                const float top = yOf(high), bottom = yOf(low);
                // At least 1 px high, so silence still shows as a line.
                g.fillRect(static_cast<float>(j), top, 1.0f, std::max(bottom - top, 1.0f));
                if (inside) {
                    g.setColour(palette(ThemeColour::danger));
                    // Marks values beyond full scale; exactly 1.0 or -1.0 isn't marked.
                    if (high > 1.0)
                        g.fillRect(static_cast<float>(j), centre - amplitude - 2.0f, 1.0f, 2.0f);
                    if (low < -1.0)
                        g.fillRect(static_cast<float>(j), centre + amplitude, 1.0f, 2.0f);
                }
            }
        } else {
            // Takes extra frames on both sides of the view, where the sample has them, so the line
            // runs through the edges instead of starting inside.
            const auto first =
                std::clamp<std::int64_t>(static_cast<std::int64_t>(std::floor(viewStart)) - 1, 0, frames);
            const auto last =
                std::clamp<std::int64_t>(static_cast<std::int64_t>(std::ceil(viewStart + viewLength)) + 2, 0, frames);
            juce::Path path;
            for (std::int64_t f = first; f < last; ++f) {
                const juce::Point<float> point(static_cast<float>(xOf(static_cast<double>(f))), yOf(weighted(f, c)));
                if (f == first)
                    path.startNewSubPath(point);
                else
                    path.lineTo(point);
            }
            g.setColour(accent.withAlpha(static_cast<std::uint8_t>(217)));
            g.strokePath(path, juce::PathStrokeType(1.0f));
            // Frames are now more than 5 px apart, so the 4 px squares don't touch.
            if (framesPerPixel < 0.2)
                for (std::int64_t f = first; f < last; ++f) {
                    const bool inside = f >= state.start && f < state.end;
                    g.setColour(inside ? accent : accent.withAlpha(static_cast<std::uint8_t>(102)));
                    g.fillRect(
                        squareAround({static_cast<float>(xOf(static_cast<double>(f))), yOf(weighted(f, c))}, 4.0f));
                }
            g.setColour(palette(ThemeColour::plot, 140));
            g.fillRect(juce::Rectangle<float>::leftTopRightBottom(0.0f, rulerHeight, std::max(startX, 0.0f), height));
            g.fillRect(juce::Rectangle<float>::leftTopRightBottom(std::min(endX, static_cast<float>(width)),
                                                                  rulerHeight, static_cast<float>(width), height));
        }
        if (channels >= 2) {
            g.setColour(palette(ThemeColour::textMuted));
            g.setFont(makeFont({10.5f, 700, 0.0f}));
            // Channels from the third on are labelled with their number.
            const juce::String label = c == 0 ? "L" : c == 1 ? "R" : juce::String(c + 1);
            g.drawText(label, juce::Rectangle<float>(6.0f, static_cast<float>(c * laneHeight) + 24.0f, 20.0f, 12.0f),
                       juce::Justification::centredLeft, false);
        }
    }
    // Dims what lies outside the region, over the finished lanes. The limits give an empty
    // rectangle when a trim edge is out of view on that side.
    if (framesPerPixel >= 1.0) {
        g.setColour(palette(ThemeColour::plot, 115));
        g.fillRect(juce::Rectangle<float>::leftTopRightBottom(0.0f, rulerHeight, std::max(startX, 0.0f), height));
        g.fillRect(juce::Rectangle<float>::leftTopRightBottom(std::min(endX, static_cast<float>(width)), rulerHeight,
                                                              static_cast<float>(width), height));
    }
}

// Picks a step that suits the zoom, then draws a short tick at each fifth of it and a long,
// labelled tick at each full step.
void SampleEditor::Wave::paintRuler(juce::Graphics& g)
{
    const float width = static_cast<float>(getWidth());
    g.setColour(palette(ThemeColour::raised));
    g.fillRect(0.0f, 0.0f, width, static_cast<float>(rulerHeight));
    g.setColour(palette(ThemeColour::outline));
    g.fillRect(0.0f, 17.0f, width, 1.0f);

    const double rate = atLeastOne(editor.audioView().sampleRate);
    const double msPerPixel = editor.viewLength() / atLeastOne(getWidth()) * 1000.0 / rate;
    double major = 10000.0;
    // One second on 500 px is 2 ms per pixel: 100 ms would be 50 px, 200 ms is 100 px and is
    // taken, with short ticks 40 ms apart. If no step is wide enough, 10000 ms remains.
    for (const double step : majorStepsMs)
        if (step / msPerPixel >= leastMajorPixels) {
            major = step;
            break;
        }
    const double minor = major / 5.0;
    const double startMs = editor.viewStart() * 1000.0 / rate;
    const double endMs = (editor.viewStart() + editor.viewLength()) * 1000.0 / rate;
    g.setFont(makeFont(type::small));
    // Starts at the multiple of the short step at or before the left edge, so ticks stay tied to
    // time and don't slide when the view scrolls.
    for (double t = std::floor(startMs / minor) * minor; t <= endMs; t += minor) {
        const float x = static_cast<float>((t - startMs) / msPerPixel);
        // Repeated addition leaves t slightly off a multiple, so it is compared with a tolerance.
        // std::remainder measures to the nearest multiple and catches errors on either side.
        if (std::fabs(std::remainder(t, major)) < 0.01 * minor) {
            g.setColour(palette(ThemeColour::text));
            g.fillRect(x, 8.0f, 1.0f, 9.0f);
            juce::String label;
            // Seconds get two decimals while the step is below a second: with a 200 ms step, 1200
            // ms reads "1.20 s".
            if (t >= 1000.0)
                label = juce::String(t / 1000.0, major >= 1000.0 ? 0 : 2) + " s";
            else
                label = juce::String(t, major < 1.0 ? 2 : 0) + " ms";
            // A tick at or beyond the left edge still gets its label fully in view, from x = 23
            // on.
            g.drawText(label, juce::Rectangle<float>(std::max(x + 3.0f, 23.0f), 0.0f, 60.0f, 12.0f),
                       juce::Justification::centredLeft, false);
        } else {
            g.setColour(palette(ThemeColour::divider));
            g.fillRect(x, 13.0f, 1.0f, 4.0f);
        }
    }
}

// The curves span the height of all lanes together, one pair for every channel.
void SampleEditor::Wave::paintFades(juce::Graphics& g)
{
    const State& state = editor.state();
    const float height = static_cast<float>(getHeight());
    const auto curve = [&](std::int64_t from, std::int64_t to, bool fadeIn) {
        const float left = static_cast<float>(xOf(static_cast<double>(from)));
        const float right = static_cast<float>(xOf(static_cast<double>(to)));
        if (right <= left)
            return;
        const float span = right - left;
        // About one segment per pixel, but at least 8 for a smooth short curve and at most 200 to
        // bound the work on a wide one.
        const int segments = span < 8.0f ? 8 : std::clamp(static_cast<int>(span), 8, 200);
        juce::Path path;
        for (int i = 0; i <= segments; ++i) {
            const double u = static_cast<double>(i) / segments;
            // The fade-out is the same shape run backwards. A value of 1 is drawn at the top of
            // the lanes and 0 at 4 px above the bottom.
            const double v = fadeCurve(state.fadeShape, fadeIn ? u : 1.0 - u);
            const juce::Point<float> point(left + static_cast<float>(u) * span,
                                           laneTop + (height - laneSpare) * static_cast<float>(1.0 - v));
            if (i == 0)
                path.startNewSubPath(point);
            else
                path.lineTo(point);
        }
        g.setColour(palette(ThemeColour::text, 204));
        g.strokePath(path, juce::PathStrokeType(1.0f));
    };
    const std::int64_t fadeIn = fadeInFrames(), fadeOut = fadeOutFrames();
    if (fadeIn > 0)
        curve(state.start, std::min(state.start + fadeIn, state.end), true);
    if (fadeOut > 0)
        curve(std::max(state.end - fadeOut, state.start), state.end, false);

    // Tabs are drawn even for a fade of zero length, which has no curve, so there is something to
    // grab to create one. Testing drag as well keeps a tab lit when the pointer leaves it while
    // dragging.
    const auto tab = [&](double frame, int target) {
        const float x = static_cast<float>(tabX(frame));
        juce::Path triangle;
        triangle.addTriangle(x - 6.0f, 1.0f, x + 6.0f, 1.0f, x, 15.0f);
        g.setColour(palette(hover == target || drag == target ? ThemeColour::textStrong : ThemeColour::text));
        g.fillPath(triangle);
    };
    tab(static_cast<double>(std::min(state.start + fadeIn, state.end)), FadeInTab);
    tab(static_cast<double>(std::max(state.end - fadeOut, state.start)), FadeOutTab);
}

// Both grips lie inside the region, to the right of the start and to the left of the end, so they
// don't cover each other unless the region is narrow.
void SampleEditor::Wave::paintHandles(juce::Graphics& g)
{
    const State& state = editor.state();
    const float height = static_cast<float>(getHeight());
    const auto handle = [&](double frame, int target, bool isStart) {
        const float x = static_cast<float>(xOf(frame));
        const bool lit = hover == target || drag == target;
        g.setColour(palette(lit ? ThemeColour::textStrong : ThemeColour::thumb));
        g.fillRect(x - 1.0f, static_cast<float>(rulerHeight), 2.0f, height - rulerHeight);
        const juce::Rectangle<float> grip(isStart ? x : x - 12.0f, height - 22.0f, 12.0f, 14.0f);
        g.fillRoundedRectangle(grip, std::min(7.0f, Theme::smallRadius));
        g.setColour(palette(ThemeColour::plot));
        const float direction = isStart ? 1.0f : -1.0f;
        // Mirrors the two notches. At x = 100 the start has them at 104 and 107; at x = 200 the
        // end has them at 195 and 192, the extra pixel making up for rectangles growing to the
        // right.
        for (const float offset : {4.0f, 7.0f})
            g.fillRect(juce::Rectangle<float>(x + direction * offset - (isStart ? 0.0f : 1.0f), grip.getY() + 4.0f,
                                              1.0f, 6.0f));
    };
    handle(static_cast<double>(state.start), TrimStart, true);
    handle(static_cast<double>(state.end), TrimEnd, false);

    // A negative playhead position draws nothing.
    if (editor.isPlaying() && editor.playheadPosition() >= 0) {
        const float x = static_cast<float>(xOf(static_cast<double>(editor.playheadPosition())));
        if (x >= 0.0f && x <= static_cast<float>(getWidth())) {
            g.setColour(palette(ThemeColour::textStrong));
            g.fillRect(x - 0.5f, static_cast<float>(rulerHeight), 1.0f, height - rulerHeight);
            juce::Path triangle;
            triangle.addTriangle(x - 5.0f, 12.0f, x + 5.0f, 12.0f, x, 18.0f);
            g.fillPath(triangle);
        }
    }
}

SampleEditor::Overview::Overview(SampleEditor& owner) : editor(owner)
{
    setNameAndTitle(*this, "Overview");
}

void SampleEditor::Overview::mouseMove(const juce::MouseEvent&)
{
    setMouseCursor(juce::MouseCursor::DraggingHandCursor);
}

// A press inside the window grabs it where it is; a press elsewhere first centres the view on that
// point. Either way a following drag scrolls from there.
void SampleEditor::Overview::mouseDown(const juce::MouseEvent& event)
{
    editor.grabKeyboardFocus();
    const double width = atLeastOne(getWidth());
    const auto frames = static_cast<double>(editor.frameCount());
    // Window edges in pixels; the lower limit on the frame count keeps an empty sample from
    // dividing by zero.
    const double left = editor.viewStart() / std::max(frames, 1.0) * width;
    const double right = (editor.viewStart() + editor.viewLength()) / std::max(frames, 1.0) * width;
    grabbedWindow = event.position.x >= left && event.position.x <= right;
    if (!grabbedWindow)
        editor.setView(event.position.x / width * frames - editor.viewLength() / 2.0, editor.viewLength());
    // Read back after the jump; taken earlier, the first drag step would throw the view back to
    // where it was.
    pressedViewStart = editor.viewStart();
}

void SampleEditor::Overview::mouseDrag(const juce::MouseEvent& event)
{
    const double width = atLeastOne(getWidth());
    // Here a pixel stands for a share of the whole sample and the window follows the pointer: with
    // 48000 frames on 480 px, 10 px to the right moves the view 1000 frames later.
    editor.setView(pressedViewStart +
                       event.getDistanceFromDragStartX() / width * static_cast<double>(editor.frameCount()),
                   editor.viewLength());
}

void SampleEditor::Overview::mouseWheelMove(const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    const double width = atLeastOne(getWidth());
    // The centre is the frame under the pointer on the scale of the whole sample, not of the
    // visible window.
    editor.zoomAbout(std::pow(2.0, 3.0 * wheel.deltaY),
                     event.position.x / width * static_cast<double>(editor.frameCount()));
}

// Draws one peak per column over all channels, mirrored about the middle. Gain shows inside the
// region, but fades don't shape this strip.
void SampleEditor::Overview::paint(juce::Graphics& g)
{
    if (getWidth() < 1 || getHeight() < 1)
        return;
    const auto bounds = getLocalBounds().toFloat();
    const float height = bounds.getHeight();
    const float radius = std::min(height / 2.0f, Theme::cornerRadius);
    juce::Path clip;
    clip.addRoundedRectangle(bounds, radius);
    juce::Graphics::ScopedSaveState saved(g);
    g.reduceClipRegion(clip);
    g.setColour(palette(ThemeColour::plot));
    g.fillRect(bounds);

    const AudioView view = editor.audioView();
    const State& state = editor.state();
    const std::int64_t frames = editor.frameCount();
    const double gain = editor.currentGain();
    const DcOffsets& offsets = editor.cachedOffsets();
    const double width = getWidth();
    const juce::Colour accent = editor.accent();
    for (int n = 0; n < getWidth(); ++n) {
        // Each column gets at least one frame, so a sample shorter than the strip repeats: with
        // 100 frames on 400 px, the first four columns all show frame 0.
        const auto first = static_cast<std::int64_t>(std::floor(n / width * static_cast<double>(frames)));
        const auto last = std::min(
            std::max(static_cast<std::int64_t>(std::floor((n + 1) / width * static_cast<double>(frames))), first + 1),
            frames);
        // Also ends the loop at once for an empty sample.
        if (first >= frames)
            break;
        float peak = 0.0f;
        for (std::int64_t f = first; f < last; ++f)
            for (int c = 0; c < view.numChannels; ++c)
                peak = std::max(peak, std::fabs(processedSample(state, view, offsets, f, c)));
        const bool inside = first >= state.start && first < state.end;
        // Limited to full scale, so a bar reaches at most 42 percent of the height to either side.
        const double value = std::clamp(inside ? peak * gain : static_cast<double>(peak), 0.0, 1.0);
        g.setColour(inside ? accent : accent.withAlpha(0.3f));
        const float half = static_cast<float>(value) * 0.42f * height;
        g.fillRect(static_cast<float>(n), height / 2.0f - half, 1.0f, std::max(2.0f * half, 1.0f));
    }

    const double whole = std::max(static_cast<double>(frames), 1.0);
    const float x0 = static_cast<float>(editor.viewStart() / whole * width);
    // At least 4 px wide, so the window can still be seen at a deep zoom.
    const float w = std::max(static_cast<float>(editor.viewLength() / whole * width), 4.0f);
    g.setColour(palette(ThemeColour::plot, 115));
    g.fillRect(juce::Rectangle<float>::leftTopRightBottom(0.0f, 0.0f, std::max(x0, 0.0f), height));
    g.fillRect(juce::Rectangle<float>::leftTopRightBottom(std::min(x0 + w, bounds.getRight()), 0.0f, bounds.getRight(),
                                                          height));
    // The frame is left out when the window covers the whole strip.
    if (x0 > 0.0f || x0 + w < bounds.getRight()) {
        g.setColour(palette(ThemeColour::thumb));
        g.drawRoundedRectangle({x0, 1.0f, w, height - 2.0f},
                               std::min({(height - 2.0f) / 2.0f, Theme::smallRadius, w / 2.0f}), 1.0f);
    }
    g.setColour(palette(ThemeColour::outline));
    g.drawRoundedRectangle(bounds.reduced(0.5f), radius, 1.0f);
}

} // namespace bt6::ui::qubedit
