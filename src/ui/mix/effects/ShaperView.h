#pragma once

#include "ui/mix/scopes/ScopeView.h"

namespace bt6::ui::mix {

/// What a transient shaper does: the shaped level as bars, tinted where it boosts or cuts, over the unshaped outline.
class ShaperView final : public ScopeView {
public:
    ShaperView(StripHost&, int lane, bool preStage);

    void paint(juce::Graphics&) override;

private:
    struct Traces {
        Trace overview, level, boost, cut;
    };

    ShaperView(StripHost&, int lane, const juce::String& title, Traces);
    void paintBars(juce::Graphics&) const;

    const Traces traces;
};

} // namespace bt6::ui::mix
