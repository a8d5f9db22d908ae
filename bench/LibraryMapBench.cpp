// What the similarity map costs a frame on a large library.

#include "FigureTable.h"
#include "ui/library/map/MapPane.h"
#include "ui/library/model/LibraryViewModel.h"

#include <benchmark/benchmark.h>

namespace bt6::bench {
namespace {

using ui::library::LibraryViewModel;
using ui::library::MapPane;
using ui::library::QubEntry;

/// A map over `count` measured sets spread over the six lanes, its dots already rendered.
struct LargeMap {
    explicit LargeMap(std::int64_t count)
    {
        juce::Random random(11);
        for (std::int64_t i = 0; i < count; ++i) {
            QubEntry entry;
            entry.name = "Set " + std::to_string(i);
            entry.path = "/sets/" + std::to_string(i) + ".qub";
            entry.mapX = 20 + random.nextDouble() * 960;
            entry.mapY = 20 + random.nextDouble() * 480;
            entry.hasMapPoint = true;
            entry.similarityPercent = random.nextInt(101);
            lists[static_cast<std::size_t>(i % core::laneCount)].push_back(std::move(entry));
        }
        for (int lane = 0; lane < core::laneCount; ++lane)
            model.setLaneList(lane, std::move(lists[static_cast<std::size_t>(lane)]));
        pane.setSize(1200, 640);
        pane.syncWithModel();
        paint();
        while (pane.waitingDotsKey() != 0)
            juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
    }

    void paint()
    {
        juce::Graphics g(frame);
        pane.paint(g);
    }

    std::array<std::vector<QubEntry>, core::laneCount> lists;
    LibraryViewModel model;
    MapPane pane{model};
    juce::Image frame{juce::Image::ARGB, 1200, 640, true};
};

/// A frame while the pointer moves over the dots: the picture of the dots is current.
void libraryMapFrame(benchmark::State& state)
{
    LargeMap map(state.range(0));
    int x = 0;
    for (auto _ : state) {
        map.pane.mouseMove(juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(),
                                            juce::Point<float>(static_cast<float>(x++ % 1200), 300.0f), {}, 0, 0, 0, 0,
                                            0, &map.pane, &map.pane, juce::Time(), {}, juce::Time(), 0, false));
        map.paint();
    }
}
BENCHMARK(libraryMapFrame)->ArgName("sets")->Arg(3000)->Arg(10000)->Unit(benchmark::kMillisecond);

/// A frame after the selection moved: up to 4000 sets the message thread paints the overlay again over its cached
/// dots.
void libraryMapSelectionFrame(benchmark::State& state)
{
    LargeMap map(state.range(0));
    int row = 0;
    for (auto _ : state) {
        map.model.setCursor(++row % 100);
        map.paint();
    }
}
BENCHMARK(libraryMapSelectionFrame)->ArgName("sets")->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond);

/// The worker's share of a changed picture: every dot drawn again.
void libraryMapDots(benchmark::State& state)
{
    LargeMap map(state.range(0));
    const auto scene = map.pane.buildScene();
    juce::Image dots(juce::Image::ARGB, 1200, 640, true, juce::SoftwareImageType());
    for (auto _ : state) {
        juce::Graphics g(dots);
        ui::library::paintDots(g, scene);
    }
}
BENCHMARK(libraryMapDots)->ArgName("sets")->Arg(10000)->Unit(benchmark::kMillisecond);

BT6_FIGURE({"Library map, hover frame, 3000 sets", "libraryMapFrame/sets:3000", cpuMs, Aim::Below, 16.0, "ms"});
BT6_FIGURE({"Library map, hover frame, 10,000 sets", "libraryMapFrame/sets:10000", cpuMs, Aim::Below, 16.0, "ms"});
BT6_FIGURE({"Library map, selection moved, 1000 sets", "libraryMapSelectionFrame/sets:1000", cpuMs, Aim::Below, 16.0, "ms"});
BT6_FIGURE({"Library map, selection moved, 4000 sets", "libraryMapSelectionFrame/sets:4000", cpuMs, Aim::Below, 16.0, "ms"});
BT6_FIGURE({"Library map, worker's dots, 10,000 sets", "libraryMapDots/sets:10000", cpuMs, Aim::None, 0.0, "ms", "off the message thread"});

} // namespace
} // namespace bt6::bench
