/*
 * Draws a strip that lines up with the zoomed, scrolled band content. The axislayout functions
 * turn hits, boundaries and the dB marks into rectangles and texts without touching a component,
 * and paint calls them with the current scale and offset and only colours the result. Everything
 * goes through one linear mapping from level to x, which keeps ticks, labels and scale marks
 * aligned. The public fields are read afresh at each paint, so whoever changes them has to ask for
 * a repaint.
 */
#include "ui/qubedit/axis/SessionHitsAxis.h"

#include "core/Utf8.h"
#include "ui/qubedit/logic/QubEditViewModel.h"
#include "ui/widgets/services/Accessibility.h"
#include "ui/widgets/theme/Paint.h"
#include "ui/widgets/theme/Theme.h"
#include "ui/widgets/theme/TypeSpec.h"

#include <array>
#include <cmath>
#include <numeric>

namespace bt6::ui::qubedit {

namespace {

constexpr int velocitySteps = 128;
constexpr int scaleStripPx = 14;
constexpr float labelHeightPx = 16.0f;
constexpr float scaleBoxWidthPx = 36.0f;
constexpr float scaleReachPx = 18.0f;
constexpr float scaleFontPx = 9.264706f;
constexpr double silentDb = -99.0;
constexpr std::array<int, 14> scaleDb{-40, -30, -24, -18, -14, -12, -10, -8, -6, -4, -3, -2, -1, 0};

float levelX(double level, int scale, int offset)
{
    return static_cast<float>(scale * level - offset);
}

} // namespace

namespace axislayout {

std::vector<juce::Rectangle<float>> hitTicks(const logic::SessionHitHistogram* hits, int scale, int offset, int width,
                                             int height)
{
    std::vector<juce::Rectangle<float>> ticks;
    if (hits == nullptr)
        return ticks;
    // The 0.0 start makes the sum a double, so the later count / total is not an integer division.
    // A histogram without hits stops here, before that division.
    const double total = std::accumulate(hits->counts.begin(), hits->counts.end(), 0.0);
    if (total <= 0.0)
        return ticks;
    // At a scale of 1270 a tick is about 7.9 px wide; the lower limit keeps it visible when the
    // scale is small.
    const float tickWidth = std::max(static_cast<float>(scale) / velocitySteps * 0.8f, 1.5f);
    const double usable = std::max(height - scaleStripPx, 4);
    for (int step = 0; step < velocitySteps; ++step) {
        const auto count = hits->counts[static_cast<std::size_t>(step)];
        if (count == 0)
            continue;
        // The square root lifts rare velocities: a step with a quarter of the hits gets half the
        // usable height, 20 px in an axis 54 px high. Even a single hit gets 2 px.
        const auto tickHeight = static_cast<float>(std::max(std::sqrt(count / total) * usable, 2.0));
        // Dividing by 127 puts the last step, 127, at level 1, the right edge of the content.
        const float x = levelX(step / 127.0, scale, offset);
        if (x + tickWidth >= 0.0f && x - tickWidth <= static_cast<float>(width))
            ticks.emplace_back(x - tickWidth / 2.0f, 1.0f, tickWidth, tickHeight);
    }
    return ticks;
}

std::vector<Label> boundaryLabels(const std::vector<double>& boundaries, int scale, int offset, int width)
{
    std::vector<Label> labels;
    for (const double level : boundaries) {
        // The logarithm has no finite value at level 0, so a fixed floor stands in. Level 0.5
        // reads -6.0.
        const double db = level <= 0.0 ? silentDb : 20.0 * std::log10(level);
        const auto text = juce::String(db, 1);
        const float boxWidth = static_cast<float>(std::ceil(textWidth(text, type::small))) + 12.0f;
        const float x = levelX(level, scale, offset);
        if (x < -boxWidth || x > static_cast<float>(width) + boxWidth)
            continue;
        // The box is centred on the rounded x, while the label keeps the exact x for its mark.
        labels.push_back({text, {std::round(x) - boxWidth / 2.0f, 1.0f, boxWidth, labelHeightPx}, x});
    }
    return labels;
}

std::vector<Label> dbScale(int scale, int offset, int width, int height)
{
    std::vector<Label> labels;
    const float top = static_cast<float>(height - scaleStripPx);
    for (const int db : scaleDb) {
        // Decibels become a linear level first, so marks crowd to the left: -40 dB lies at 0.01 of
        // the scale and -6 dB at about 0.5.
        const float x = levelX(std::pow(10.0, db / 20.0), scale, offset);
        if (x < -scaleReachPx || x > static_cast<float>(width) + scaleReachPx)
            continue;
        const float centre = std::round(x);
        if (db == 0) {
            // The 0 dB box is pushed left to stay inside the axis. With scale and width both 800
            // and no offset, it spans 764 to 800 while its mark stays at 800.
            const float right = std::min(static_cast<float>(width), centre + scaleReachPx);
            labels.push_back({"0 dB", {right - scaleBoxWidthPx, top, scaleBoxWidthPx, scaleStripPx}, x});
        } else {
            labels.push_back(
                {juce::String(db), {centre - scaleBoxWidthPx / 2.0f, top, scaleBoxWidthPx, scaleStripPx}, x});
        }
    }
    return labels;
}

} // namespace axislayout

SessionHitsAxis::SessionHitsAxis()
{
    setNameAndTitle(*this, "Session hits axis");
    setTooltip(core::utf8("Every tick is one hit from the analyzed track, at its measured velocity — it shows which "
                          "dynamics the performance actually reaches"));
    setInterceptsMouseClicks(false, false);
}

SessionHitsAxis::~SessionHitsAxis() = default;

std::unique_ptr<juce::AccessibilityHandler> SessionHitsAxis::createAccessibilityHandler()
{
    return accessibilityFor(*this, juce::AccessibilityRole::image);
}

void SessionHitsAxis::paint(juce::Graphics& g)
{
    const int width = getWidth(), height = getHeight();
    const auto line = themeColour(ThemeColour::outline);
    g.setColour(line.withAlpha(static_cast<juce::uint8>(89)));
    g.fillRect(0, 0, width, 1);

    g.setColour(Theme::instance().laneColour(lane));
    for (const auto& tick : axislayout::hitTicks(hits, scale, offset, width, height))
        g.fillRect(tick);

    // Has to match the type that boundaryLabels measures with, or the texts no longer fit their
    // boxes. The labels come after the ticks so that they cover them.
    g.setFont(makeFont(type::small));
    for (const auto& label : axislayout::boundaryLabels(boundaries, scale, offset, width)) {
        g.setColour(line);
        g.fillRect(label.x - 1.0f, 0.0f, 2.0f, 3.0f);
        fillAndStroke(g, label.box, std::min(8.0f, Theme::smallRadius), themeColour(ThemeColour::raised), line);
        g.setColour(themeColour(ThemeColour::textStrong));
        g.drawText(label.text, label.box, juce::Justification::centred, false);
    }

    g.setFont(makeFont({scaleFontPx, type::small.weight, type::small.tracking}));
    for (const auto& label : axislayout::dbScale(scale, offset, width, height)) {
        g.setColour(line.withAlpha(static_cast<juce::uint8>(128)));
        g.fillRect(label.x - 0.5f, 0.0f, 1.0f, 4.0f);
        g.setColour(themeColour(ThemeColour::textMuted));
        g.drawText(label.text, label.box, juce::Justification::centred, false);
    }
}

} // namespace bt6::ui::qubedit
