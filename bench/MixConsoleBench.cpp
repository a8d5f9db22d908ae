#include "FigureTable.h"
#include "support/gui/MixStage.h"

#include <benchmark/benchmark.h>

namespace {

/// One tick of the six-strip console with every effect on, and the painting of all that it made dirty.
/// The argument is 1 for the pre-trigger stage. A frame should take less than 16 ms.
void mixConsoleFrame(benchmark::State& state)
{
    bt6::test::MixStage page;
    page.switchEffectsOn();
    page.view.model.setPreStage(state.range(0) != 0);
    page.tick(120);

    juce::Image screen(juce::Image::ARGB, page.stage.getWidth(), page.stage.getHeight(), true);
    page.repaints.take();
    for (auto _ : state) {
        page.tick();
        juce::LowLevelGraphicsSoftwareRenderer renderer(screen, {}, page.repaints.take());
        juce::Graphics g(renderer);
        page.stage.paintEntireComponent(g, true);
    }
}
BENCHMARK(mixConsoleFrame)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

using bt6::bench::Aim;
using bt6::bench::cpuMs;
BT6_FIGURE({"Mix console frame, six strips, pre-trigger", "mixConsoleFrame/1", cpuMs, Aim::Below, 16.0, "ms", "tick and dirty areas"});
BT6_FIGURE({"Mix console frame, six strips, post-trigger", "mixConsoleFrame/0", cpuMs, Aim::Below, 16.0, "ms", "tick and dirty areas"});

} // namespace
