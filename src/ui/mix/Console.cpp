/*
 * Keeps one strip for each visible lane beside the master strip and lays them out on a scaled desk
 * inside a scrolling content component. `refresh` compares the strips with the model and rebuilds
 * them only when the lanes differ; a rebuild, a resize and a change of compactness all end in
 * `layOut`.
 */
#include "ui/mix/Console.h"

#include "ui/mix/ConsoleLayout.h"

namespace bt6::ui::mix {

void Console::Desk::paint(juce::Graphics& g)
{
    paintCardShadow(g, stripGroup);
    paintCardShadow(g, masterArea);
}

Console::Console(StripHost& stripHost, MixViewModel& viewModel, const MixVizFeed& feed)
    : master(stripHost.apvts(), viewModel, feed, stripHost.paramUndo()), host(stripHost), model(viewModel)
{
    desk.addAndMakeVisible(master);
    content.addAndMakeVisible(desk);
    setViewedComponent(&content, false);
    setScrollBarsShown(false, true);
    setWantsKeyboardFocus(false);
}

bool Console::refresh()
{
    const auto lanes = model.visibleLanes();
    // The order counts too: the same lanes in another order cause a rebuild.
    const bool lanesChanged = !std::ranges::equal(strips, lanes, {}, &ChannelStrip::lane);
    if (lanesChanged)
        rebuild(lanes);

    for (const auto& strip : strips) {
        strip->setSelected(strip->lane == model.lane());
        strip->setPreStage(model.preStage());
        strip->refresh();
    }
    return lanesChanged;
}

void Console::rebuild(const std::vector<int>& lanes)
{
    strips.clear();
    for (const int lane : lanes)
        desk.addAndMakeVisible(*strips.emplace_back(std::make_unique<ChannelStrip>(host, lane, model.preStage())));
    layOut();
}

void Console::setCompact(bool wide)
{
    compact = wide;
    master.setCompact(compact);
    layOut();
}

void Console::resized()
{
    layOut();
    Viewport::resized();
}

void Console::layOut()
{
    // The layout below measures the first strip, so it needs at least one. Without lanes, the
    // master keeps its former bounds.
    if (strips.empty())
        return;
    // Comes before `contentHeight` is read below, so that the height is asked of strips already in
    // the right mode.
    for (const auto& strip : strips)
        strip->setCompact(compact);

    const auto stripCount = static_cast<int>(strips.size());
    const ConsoleLayout layout({getWidth(), getHeight(), stripCount, strips.front()->contentHeight(), compact});
    content.setSize(layout.scrollWidth, getHeight());
    desk.setBounds(layout.bounds);
    desk.setTransform(juce::AffineTransform::scale(layout.scale));
    // These bounds are unscaled, since the desk's transform shrinks its children with it. Only the
    // content's size is in viewport pixels.
    for (int index = 0; const auto& strip : strips)
        strip->setBounds(layout.strip(index++));
    master.setBounds(layout.strip(stripCount));

    desk.stripGroup = layout.strip(0).getUnion(layout.strip(stripCount - 1));
    desk.masterArea = master.getBounds();
    desk.repaint();
}

} // namespace bt6::ui::mix
