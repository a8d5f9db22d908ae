// The community grid with a long filtered list: laying it out and painting what the viewport shows.

#include "FigureTable.h"
#include "support/gui/Stage.h"
#include "ui/community/CommunityPane.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace bt6::bench {
namespace {

namespace cs = core::store::community;

// Fills the pane's model directly, without a service, and times a refresh plus one paint by hand,
// so that building the rows is not counted.
void communityGridFrame(benchmark::State& state)
{
    test::Stage stage{1400, 900};
    ui::community::CommunityPane pane;
    stage.show(pane);
    auto& model = pane.model();
    model.showAllTrending();
    model.listState = ui::community::logic::LoadState::Loaded;
    const auto rows = static_cast<int>(state.range(0));
    for (int i = 0; i < rows; ++i) {
        cs::QubSummary row;
        row.id = "q" + std::to_string(i);
        row.name = "Shared set number " + std::to_string(i);
        row.drum = i % 2 == 0 ? "kick" : "snare";
        row.handle = "maker" + std::to_string(i % 17);
        row.stats = {static_cast<std::uint32_t>(40 + i % 90), 3, 8, 4, 12000000, 48000, 24};
        row.rating = {4.2, 12};
        row.likes = 1234;
        row.gets = 56789;
        row.wave.assign(128, static_cast<std::uint8_t>(60 + i % 150));
        row.preview = cs::Preview{0, "hard", "https://cdn.example/community-preview/" + row.id};
        // The row goes in under its id and the id into the shown list, which sets the order; both
        // are needed for each row.
        model.rows[row.id] = row;
        model.shownIds.push_back(row.id);
    }
    model.total = model.received = static_cast<std::uint64_t>(rows);
    pane.refresh();
    const auto view = pane.gridView.getViewArea();
    juce::Image image(juce::Image::ARGB, view.getWidth(), view.getHeight(), true);
    int scroll = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        pane.refresh();
        // Each frame paints another part of the grid, wrapping at the end: with 20,000 pixels to
        // scroll, frame 21 lands on 20,937 % 20,000 = 937. The `max` keeps the divisor from being
        // zero or negative when the grid fits the view.
        scroll = (scroll + 997) % std::max(1, pane.gridCanvas.getHeight() - view.getHeight());
        juce::Graphics g(image);
        g.setOrigin({0, -scroll});
        g.reduceClipRegion({0, scroll, view.getWidth(), view.getHeight()});
        pane.gridCanvas.paint(g);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
}
BENCHMARK(communityGridFrame)->Arg(2000)->UseManualTime()->Iterations(50)->Unit(benchmark::kMillisecond);
BT6_FIGURE({"Community grid frame of 2,000 rows (layout and visible paint)", "communityGridFrame/2000", wallMs,
            Aim::AtMost, 16.0, "ms"});

} // namespace
} // namespace bt6::bench
