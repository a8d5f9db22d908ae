/*
 * Turns an envelope and a time span into positions inside a panel, and paints the sample's bars,
 * the time grid, the envelope line and its three handles there. Painting and hit testing both rely
 * on positionOf, so a handle is found where it is drawn. An object holds a reference to the times
 * it was given and is meant to be built for one paint or one mouse event; the times must outlive
 * it.
 */
#include "ui/edit/panels/EnvelopeGraph.h"

#include "ui/edit/view/TimeText.h"
#include "ui/edit/waves/WavePaint.h"
#include "ui/widgets/theme/Paint.h"

namespace bt6::ui::edit {
namespace {

using Stage = EnvelopePanel::Stage;

// In time order. handleAt relies on it too: of equally near handles the first is taken, so with no
// hold time Attack is grabbed before Hold.
constexpr std::array stages{Stage::Attack, Stage::Hold, Stage::Release};
constexpr float labelRowHeight = 15.0f;
constexpr float handleReach = 12.0f;

double gridStepSeconds(double spanSeconds)
{
    // A span of 1.5 s would need 7.5 lines at 0.2 s, so it gets 0.5 s. Spans above 30 s fall
    // through to 10 s, however many lines that makes.
    constexpr double mostLines = 6.0;
    for (const double step : {0.01, 0.02, 0.05, 0.1, 0.2, 0.5, 1.0, 2.0, 5.0})
        if (spanSeconds / step <= mostLines)
            return step;
    return 10.0;
}

/// Lifts a sample's tail so that it can be seen.
float barShare(float peak, float largestPeak)
{
    if (!std::isfinite(peak) || !std::isfinite(largestPeak) || largestPeak <= 0.0f)
        return 0.0f;
    // Logarithmic, with 0 and 1 left in place: a tenth of the largest peak gives log 2.5 / log 16,
    // about a third of the height.
    return std::log1p(15.0f * std::clamp(peak / largestPeak, 0.0f, 1.0f)) / std::log(16.0f);
}

juce::Rectangle<float> areaIn(juce::Rectangle<int> panel)
{
    // Leaves room for the time labels and, in a panel that is not compact, for the fields. A
    // height of 160 leaves 160 - 5 - 63 = 92 for the bars.
    const int below = 21 + (EnvelopeGraph::isCompact(panel.getHeight()) ? 0 : EnvelopeGraph::fieldsHeight);
    const auto area = panel.reduced(EnvelopeGraph::sideMargin, 0).withTrimmedTop(5).withTrimmedBottom(below);
    // The width stays at 1 or more because msPerPixel divides by it. A height of 0 is allowed and
    // makes handleAt find nothing.
    return area.withSize(std::max(area.getWidth(), 1), std::max(area.getHeight(), 0)).toFloat();
}

} // namespace

EnvelopeGraph::EnvelopeGraph(juce::Rectangle<int> panel, const EnvelopeTimes& shown, double span)
    : times(shown), spanSeconds(span), area(areaIn(panel))
{}

double EnvelopeGraph::endOfStageMs(const EnvelopeTimes& times, Stage stage) noexcept
{
    if (!times.enabled)
        return stage == Stage::Attack ? 0.0 : 1000.0 * envelopeDisplaySeconds(times);
    // Ends add up: attack 20, hold 300 and release 100 end at 20, 320 and 420 ms.
    return times.attackMs + (stage != Stage::Attack ? times.holdMs : 0.0) +
           (stage == Stage::Release ? times.releaseMs : 0.0);
}

float EnvelopeGraph::xOfSeconds(double seconds) const
{
    // A time beyond the span lands on the right edge, so its handle stays within reach.
    return area.getX() + area.getWidth() * static_cast<float>(std::clamp(seconds / spanSeconds, 0.0, 1.0));
}

juce::Point<float> EnvelopeGraph::positionOf(Stage stage) const
{
    return {xOfSeconds(endOfStageMs(times, stage) / 1000.0),
            stage == Stage::Release ? area.getBottom() : area.getY() + 4.0f};
}

std::optional<Stage> EnvelopeGraph::handleAt(juce::Point<float> point) const
{
    if (area.isEmpty() || !area.expanded(8.0f).contains(point))
        return std::nullopt;

    const auto distanceTo = [&](Stage stage) { return positionOf(stage).getDistanceFrom(point); };
    const auto nearest = std::ranges::min(stages, {}, distanceTo);
    return distanceTo(nearest) <= handleReach ? std::optional(nearest) : std::nullopt;
}

void EnvelopeGraph::paint(juce::Graphics& g, std::optional<Stage> dragged) const
{
    const auto box = area.withHeight(area.getHeight() + labelRowHeight);
    fillAndStrokeThemed(g, box, Theme::cornerRadius, ThemeColour::plot, ThemeColour::divider);
    if (times.peaks.empty()) {
        g.setColour(themeColour(ThemeColour::textMuted).withMultipliedAlpha(0.7f));
        g.setFont(makeFont(type::label));
        g.drawText("NO QUB LOADED", box, juce::Justification::centred, false);
        return;
    }

    paintGrid(g);
    paintOutline(g);
    paintEnvelope(g);
    // Handles come last so that they lie on the envelope line. The disc hides the line beneath,
    // and the ring, 8 wide with a stroke of 2, ends exactly at the disc's edge.
    for (const auto stage : stages) {
        g.setColour(themeColour(ThemeColour::plot));
        g.fillEllipse(squareAround(positionOf(stage), 10.0f));
        g.setColour(themeColour(ThemeColour::accent).withAlpha(stage == dragged ? 0.95f : 0.7f));
        g.drawEllipse(squareAround(positionOf(stage), 8.0f), 2.0f);
    }
}

void EnvelopeGraph::paintGrid(juce::Graphics& g) const
{
    const double step = gridStepSeconds(spanSeconds);
    float labelsEnd = std::numeric_limits<float>::lowest();
    g.setFont(makeFont(type::small));
    // Stops just short of the span, so no line falls on the right border.
    for (int line = 1; line * step < 0.999 * spanSeconds; ++line) {
        const float x = xOfSeconds(line * step);
        g.setColour(themeColour(ThemeColour::divider).withMultipliedAlpha(0.6f));
        g.drawVerticalLine(static_cast<int>(x), area.getY(), area.getBottom());

        const juce::String text(formatSeconds(line * step));
        const auto width = static_cast<float>(textWidthCeil(text, type::small) + 4);
        const juce::Rectangle label(x - width / 2.0f, area.getBottom() + 1.0f, width, 13.0f);
        // A label is left out if it would crowd the one before it or pass the right edge; its line
        // is drawn all the same.
        if (label.getX() > labelsEnd + 4.0f && label.getRight() < area.getRight()) {
            g.setColour(themeColour(ThemeColour::textMuted).withMultipliedAlpha(0.8f));
            g.drawText(text, label, juce::Justification::centred, false);
            labelsEnd = label.getRight();
        }
    }
}

void EnvelopeGraph::paintOutline(juce::Graphics& g) const
{
    const double sampleSeconds = times.referenceSeconds > 0.0 ? times.referenceSeconds : 1.0;
    // The bars cover the sample's share of the span: 100 peaks of a 1 s sample, in an area 300
    // wide that spans 1.5 s, are 2 pixels each. paint has already returned if there are no peaks.
    const float barWidth = (xOfSeconds(sampleSeconds) - area.getX()) / static_cast<float>(times.peaks.size());
    const float silentFrom = times.enabled ? positionOf(Stage::Release).x : area.getRight();
    for (std::size_t bar = 0; bar < times.peaks.size(); ++bar) {
        const float x = area.getX() + barWidth * static_cast<float>(bar);
        const float height = area.getHeight() * barShare(times.peaks[bar], times.peakMax);
        // Bars that begin at or after the end of the release are faint, as the envelope has
        // silenced them.
        g.setColour(waveColour(noAccentLane).withAlpha(x >= silentFrom ? 0.255f : 0.85f));
        g.fillRect(x, area.getBottom() - height, std::max(barWidth, 0.5f), height);
    }
}

void EnvelopeGraph::paintEnvelope(juce::Graphics& g) const
{
    const auto attack = positionOf(Stage::Attack);
    if (!times.enabled) {
        // Without an envelope the level is a flat line from the start to the right edge.
        g.setColour(themeColour(ThemeColour::accent, 115));
        g.drawLine({attack, attack.withX(area.getRight())}, 2.0f);
        return;
    }

    const auto shape = polyline({area.getBottomLeft(), attack, positionOf(Stage::Hold), positionOf(Stage::Release)});
    g.setColour(themeColour(ThemeColour::accent, 26));
    // Filling closes the path along the bottom by itself, while the stroke leaves that edge open.
    g.fillPath(shape);
    g.setColour(themeColour(ThemeColour::accent, 230));
    g.strokePath(shape, juce::PathStrokeType(2.0f));
}

} // namespace bt6::ui::edit
