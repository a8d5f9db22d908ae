#pragma once

#include "ui/mix/master/HostingBlock.h"
#include "ui/mix/model/MixViewModel.h"
#include "ui/widgets/displays/B6Meter.h"
#include "ui/widgets/services/ParameterWatcher.h"
#include "ui/widgets/sliders/B6Fader.h"
#include "ui/widgets/sliders/ValueTextHotspot.h"

namespace bt6::ui::mix {

/// The console's last column: the output's trace, the hosted plug-in's controls and the master fader.
class MasterStrip final : public TitledComponent {
public:
    MasterStrip(juce::AudioProcessorValueTreeState&, MixViewModel&, const MixVizFeed&, shell::ParamUndo&);

    /// Asks the backend for the master state again.
    void refresh();
    /// After each poll of the feed.
    void followFeed();
    void setCompact(bool);

    void paint(juce::Graphics&) override;
    void resized() override;

    HostingBlock hosting;

private:
    juce::Rectangle<int> traceArea() const { return outputBox.reduced(8, 0).withTrimmedTop(29).withTrimmedBottom(6); }
    void paintTrace(juce::Graphics&) const;

    MixViewModel& model;
    const MixVizFeed& feed;
    MasterState state;
    ScopeSnapshot traceSnapshot;
    widgets::B6Fader levelFader{"Master level"};
    widgets::ValueTextHotspot levelHotspot;
    widgets::B6Meter meter{"Master output level"};
    SliderAttachment levelBinding;
    widgets::ParameterWatcher hostingWatcher;
    juce::Rectangle<int> outputBox, outputLabel;
    bool compact = false;
};

} // namespace bt6::ui::mix
