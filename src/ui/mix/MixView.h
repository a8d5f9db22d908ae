#pragma once

#include "core/Clock.h"
#include "core/threads/Lifetime.h"
#include "ui/mix/model/MixViewModel.h"
#include "ui/mix/scopes/MixVizFeed.h"
#include "ui/widgets/choices/B6SegmentGroup.h"
#include "ui/widgets/services/B6VizService.h"
#include "ui/widgets/services/ParameterWatcher.h"
#include "ui/widgets/undo/ParamUndo.h"

namespace bt6::ui::mix {

class Console;
class MasterStrip;
class SectionZoom;

/// The mix page: the stage tabs over the console, and on demand one section enlarged. It owns what the strips share and
/// feeds their meters and traces on every tick. Message thread.
class MixView final : public TitledComponent, private viz::B6VizService::Client {
public:
    /// The clock times the pauses between ticks, after which the traces start afresh.
    MixView(juce::AudioProcessorValueTreeState&, viz::B6VizService&, const core::Clock&);
    ~MixView() override;

    /// The backend must outlive the view or be replaced first. With null the page is mute.
    void setBackend(MixBackend*);
    void setCompact(bool);
    void openZoom(int lane, SectionKind);
    /// Runs by itself when the model or a parameter changes; for what only the backend knows, its owner calls it.
    void refresh();

    MasterStrip& masterStrip();

    void resized() override;
    void visibilityChanged() override;

    MixViewModel model;
    shell::ParamUndo undo;
    /// Lets the animations rest.
    bool coveredByOverlay = false;
    /// After the user has picked a tab.
    std::function<void(bool preStage)> onStageChanged;

private:
    class HostAdapter;

    void vizTick(double) override;
    bool vizActive() const override { return isShowing() && !coveredByOverlay; }
    void closeZoom();

    juce::AudioProcessorValueTreeState& apvts;
    viz::B6VizService& viz;
    const core::Clock& clock;
    MixVizFeed feed;
    widgets::B6SegmentGroup stageTabs;
    std::unique_ptr<HostAdapter> host;
    std::unique_ptr<Console> console;
    std::unique_ptr<SectionZoom> zoom;
    bool compact = false;
    widgets::ParameterWatcher watcher;
    core::Lifetime lifetime;
};

} // namespace bt6::ui::mix
