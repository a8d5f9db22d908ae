/*
 * Draws the shaped level as bars mirrored about the middle, over a muted envelope of the signal
 * before shaping. The public constructor picks the four traces of the stage before or after the
 * trigger and hands them to the private one, which both gives them to the base and keeps them for
 * painting.
 */
#include "ui/mix/effects/ShaperView.h"

#include "dsp/math/Decibels.h"
#include "ui/widgets/theme/SnappedSpan.h"

namespace bt6::ui::mix {
namespace {

// Blends from the lane's colour towards the boost or cut colour, reaching the full tint at 6 dB.
// The larger of the two amounts decides: a boost of 0.41 is about +3 dB and gives half the tint, a
// cut of 0.5 reaches the floor of -6 dB and gives all of it. With both at 0 the lane's colour
// stays.
juce::Colour barColour(juce::Colour lane, float boost, float cut)
{
    constexpr float fullTintDb = 6.0f;
    const float gainDb = dsp::gainToDb(boost >= cut ? 1.0f + boost : 1.0f - cut, -fullTintDb);
    const auto tint = themeColour(gainDb >= 0.0f ? ThemeColour::positive : ThemeColour::danger);
    return lane.interpolatedWith(tint, std::abs(gainDb) / fullTintDb).withAlpha(juce::uint8{230});
}

} // namespace

ShaperView::ShaperView(StripHost& stripHost, int laneIndex, bool preStage)
    : ShaperView(stripHost, laneIndex, preStage ? "pre shaper canvas" : "shaper view",
                 preStage ? Traces{Trace::PreEqualised, Trace::PreShaped, Trace::PreBoost, Trace::PreCut}
                          : Traces{Trace::PostEqualised, Trace::PostShaped, Trace::PostBoost, Trace::PostCut})
{}

ShaperView::ShaperView(StripHost& stripHost, int laneIndex, const juce::String& title, Traces shown)
    : ScopeView(stripHost, laneIndex, title, {shown.overview, shown.level, shown.boost, shown.cut}), traces(shown)
{
    setInterceptsMouseClicks(false, false);
}

void ShaperView::paint(juce::Graphics& g)
{
    fillViewPanel(g, getLocalBounds());
    strokeViewPanel(g, getLocalBounds());
    if (!isLive())
        return;

    // The clip is not restored, so the panel's outline has to be stroked before it.
    g.reduceClipRegion(getLocalBounds().reduced(1));
    g.setColour(themeColour(ThemeColour::textMuted, 71));
    g.fillPath(envelopePath(smoothed(traces.overview), getLocalBounds().toFloat()));
    paintBars(g);
}

void ShaperView::paintBars(juce::Graphics& g) const
{
    const auto levels = smoothed(traces.level), boosts = raw(traces.boost), cuts = raw(traces.cut);
    const float scale = alignToDevicePixels(g, *this);
    const float width = static_cast<float>(getWidth()) / static_cast<float>(levels.size());
    const float middle = static_cast<float>(getHeight()) / 2.0f;

    for (std::size_t i = 0; i < levels.size(); ++i) {
        // Levels above 1 are capped, so a bar never passes `traceFill` of the half height. The
        // same index reads all three traces, which must therefore be equally long.
        const float reach = std::min(levels[i], 1.0f) * middle * traceFill;
        g.setColour(barColour(accentColour(lane), boosts[i], cuts[i]));
        widgets::fillSnappedSpan(g, static_cast<float>(i) * width, width, middle - reach, middle + reach, scale);
    }
}

} // namespace bt6::ui::mix
