/*
 * Joins the model, the backend's feed and the console into one page. Changes to the model and to
 * watched parameters both arrive at `refresh`, which updates the tabs, the strips and an open
 * zoom; meters and traces come separately through `vizTick`. The zoom lies over the console in the
 * same bounds and is deleted later than it is closed.
 */
#include "ui/mix/MixView.h"

#include "core/Utf8.h"
#include "params/Catalogue.h"
#include "ui/mix/Console.h"
#include "ui/mix/HostAdapter.h"
#include "ui/mix/SectionZoom.h"

namespace bt6::ui::mix {
namespace {

// These follow the order in which the constructor hands the two titles to `stageTabs`.
constexpr int preStageTab = 0, postStageTab = 1;

/// The parameters that are shown without an attachment of their own.
juce::StringArray watchedIds()
{
    juce::StringArray ids;
    for (const auto& spec : params::kParamSpecs) {
        const auto name = spec.suffix();
        if (name.starts_with("eq.") || name.starts_with("preshaper.") || name == "phase" || name == "synth.wave")
            ids.add(core::utf8(spec.id));
    }
    return ids;
}

} // namespace

// Members are built in the order of their declaration: the console needs the host, model and feed,
// and the watcher comes after the console because its callback refreshes it.
MixView::MixView(juce::AudioProcessorValueTreeState& parameters, viz::B6VizService& ticker, const core::Clock& time)
    : TitledComponent("MIX view"), undo(parameters), apvts(parameters), viz(ticker), clock(time),
      stageTabs({stageTitle(true), stageTitle(false)}, widgets::B6SegmentGroup::Style::Standard, "Stage tabs"),
      host(std::make_unique<HostAdapter>(*this)), console(std::make_unique<Console>(*host, model, feed)),
      watcher(parameters, watchedIds(), [this] { refresh(); })
{
    // Before the strips' views, so that each tick feeds them first.
    viz.addClient(this);

    stageTabs.setFitToText(true);
    stageTabs.setTooltip("Pre-trigger processes the input feeding detection; post-trigger the lane output");
    stageTabs.onSelect = [this](int tab) {
        model.setPreStage(tab == preStageTab);
        juce::NullCheckedInvocation::invoke(onStageChanged, model.preStage());
    };
    addAndMakeVisible(stageTabs);
    addAndMakeVisible(*console);

    model.onChange = [this] { refresh(); };
    refresh();
}

MixView::~MixView()
{
    // Cleared first, so that nothing `stopAudition` changes can call `refresh` on a view being
    // destroyed.
    model.onChange = nullptr;
    model.stopAudition();
    viz.removeClient(this);
}

MasterStrip& MixView::masterStrip()
{
    return console->master;
}

void MixView::setBackend(MixBackend* backend)
{
    model.setBackend(backend);
    // The new backend is already in place here, so the cursors reset below are its own and the
    // feed starts without the old one's data.
    feed.reset();
    model.backend().resetScopeCursors();
    // The console's `refresh` covers only the lane strips, so the master needs its own call.
    masterStrip().refresh();
    refresh();
}

void MixView::refresh()
{
    stageTabs.setSelectedIndex(model.preStage() ? preStageTab : postStageTab, false);
    // Other lanes mean that the enlarged one may be gone, so the zoom closes.
    if (console->refresh())
        closeZoom();
    if (zoom != nullptr)
        zoom->refresh();
}

void MixView::vizTick(double)
{
    // Polling comes first, so that the master strip follows this tick's values.
    feed.poll(model.backend(), clock.nowMillis());
    masterStrip().followFeed();
}

void MixView::setCompact(bool wide)
{
    // Stores the new mode and compares the old one in one step; an unchanged mode costs no layout.
    if (std::exchange(compact, wide) == wide)
        return;
    console->setCompact(compact);
    resized();
}

void MixView::resized()
{
    // A normal view 800 wide leaves 764 for the console, a compact one 780.
    auto area = getLocalBounds().reduced(compact ? 10 : 18);
    stageTabs.setBounds(area.removeFromTop(30).withSizeKeepingCentre(stageTabs.contentWidth(), 28));
    console->setBounds(area);
    if (zoom != nullptr)
        zoom->setBounds(area);
}

void MixView::visibilityChanged()
{
    if (!isVisible())
        model.stopAudition();
}

void MixView::openZoom(int lane, SectionKind kind)
{
    // Opening a section while another is enlarged deletes the earlier zoom at once.
    zoom = std::make_unique<SectionZoom>(*host, nearestLane(lane), kind, [this] { closeZoom(); });
    addAndMakeVisible(*zoom);
    zoom->setBounds(console->getBounds());
    // A component that is not on screen cannot take the keyboard focus.
    if (zoom->isShowing())
        zoom->grabKeyboardFocus();
}

void MixView::closeZoom()
{
    if (zoom == nullptr)
        return;

    // This may run inside one of the zoom's own handlers, and another zoom may be open by the time it is deleted.
    zoom->setVisible(false);
    // Visibility tells the two cases apart: a zoom still hidden is the closed one and goes, a
    // visible one was opened since and stays.
    lifetime.post([this] {
        if (zoom != nullptr && !zoom->isVisible())
            zoom.reset();
    });
}

} // namespace bt6::ui::mix
