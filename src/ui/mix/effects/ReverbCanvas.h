#pragma once

#include "ui/mix/scopes/ScopeView.h"

namespace bt6::ui::mix {

/// What goes into a lane's reverb as a bright area, and what comes out as a paler one with an outline.
class ReverbCanvas final : public ScopeView {
public:
    ReverbCanvas(StripHost& stripHost, int laneIndex)
        : ScopeView(stripHost, laneIndex, "reverb view", {Trace::PostInput, Trace::PostReverb})
    {
        setInterceptsMouseClicks(false, false);
    }

    void paint(juce::Graphics& g) override
    {
        fillViewPanel(g, getLocalBounds());
        if (isLive())
            paintTraces(g);
        strokeViewPanel(g, getLocalBounds());
    }

private:
    void paintTraces(juce::Graphics& g) const
    {
        const juce::Graphics::ScopedSaveState saved(g);
        g.reduceClipRegion(getLocalBounds().reduced(1));

        const auto plot = getLocalBounds().toFloat();
        const auto wet = smoothed(Trace::PostReverb);
        g.setColour(laneTint(lane, 82));
        g.fillPath(areaPath(smoothed(Trace::PostInput), plot));
        g.setColour(laneTint(lane, 56));
        g.fillPath(areaPath(wet, plot));
        g.setColour(laneTint(lane, 217));
        g.strokePath(curvePath(wet, plot), roundStroke(1.4f));
    }
};

} // namespace bt6::ui::mix
