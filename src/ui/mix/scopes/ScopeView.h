#pragma once

#include "ui/mix/StripHost.h"
#include "ui/mix/scopes/PlotPaint.h"
#include "ui/widgets/services/Accessibility.h"

namespace bt6::ui::mix {

/// A view of one lane that the animation clock ticks while the page is in sight.
class TickedView : public TitledComponent, private viz::B6VizService::Client {
public:
    ~TickedView() override { host.viz().removeClient(this); }

protected:
    /// The lane's name goes before `title`.
    TickedView(StripHost& stripHost, int laneIndex, const juce::String& title)
        : TitledComponent(stripHost.laneName(laneIndex) + " " + title), host(stripHost), lane(laneIndex)
    {
        host.viz().addClient(this);
    }

    StripHost& host;
    const int lane;

private:
    bool vizActive() const override { return isShowing() && host.isActive(); }
};

/// A plot of some of a lane's traces, which repaints only while they move.
class ScopeView : public TickedView {
public:
    /// While this answers false the plot stays empty and at rest.
    std::function<bool()> scopeGate;

protected:
    ScopeView(StripHost& stripHost, int laneIndex, const juce::String& title, const std::vector<Trace>& traces)
        : TickedView(stripHost, laneIndex, title)
    {
        for (const auto trace : traces)
            rings.push_back(&host.laneScopes(lane).ring(trace));
    }

    bool isLive() const { return !scopeGate || scopeGate(); }
    Columns raw(Trace trace) const { return rawColumns(ringOf(trace), host.scopeWindow(), getWidth()); }
    Columns smoothed(Trace trace) const { return smoothedColumns(ringOf(trace), host.scopeWindow(), getWidth()); }

    /// `key` stands for what the view shows besides its traces.
    void repaintIfMoved(std::uint64_t key = 0)
    {
        if (snapshot.update(rings, host.scopeWindow(), isLive(), key))
            repaint();
    }

    void vizTick(double) override { repaintIfMoved(); }

private:
    const ScopeRing& ringOf(Trace trace) const { return host.laneScopes(lane).ring(trace); }

    std::vector<const ScopeRing*> rings;
    ScopeSnapshot snapshot;
};

} // namespace bt6::ui::mix
