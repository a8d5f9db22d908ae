// The library's ranked list over a large library: filtering on a keystroke and painting a frame.

#include "FigureTable.h"
#include "ui/library/ranked/RankedPane.h"

#include <benchmark/benchmark.h>

namespace bt6::bench {
namespace {

using ui::library::QubEntry;

/// A snare lane of that many sets, ranked, with a few favourites and community updates.
struct LargeList {
    explicit LargeList(std::int64_t count)
    {
        std::vector<QubEntry> entries(static_cast<std::size_t>(count));
        for (std::size_t i = 0; i < entries.size(); ++i) {
            auto& entry = entries[i];
            entry.name = (i % 3 == 0   ? "Brass Snare "
                          : i % 3 == 1 ? "Maple Rim "
                                       : "Steel Piccolo ") +
                         std::to_string(i);
            entry.path = "/library/sets/" + std::to_string(i / 100) + "/" + entry.name + ".qub";
            // Falls from 99 to 0 in list order, so the entries arrive already ranked. Of 10,000,
            // entry 250 gets 99 - 2 = 97 and the last gets 99 - 99 = 0, so the unsigned
            // subtraction can't wrap.
            entry.similarityPercent = static_cast<int>(99 - i * 100 / entries.size());
            entry.favourite = i % 17 == 0;
        }
        model.setLaneList(core::Lane::Snare, std::move(entries));
        pane.setSize(336, 720);
        pane.syncFromModel();
    }

    // Declared first, so that JUCE is running before the pane is built and stops only after the
    // pane is gone. The model likewise precedes the pane that refers to it.
    juce::ScopedJuceInitialiser_GUI gui;
    ui::library::LibraryViewModel model;
    ui::library::RankedPane pane{model};
};

void libraryListKeystroke(benchmark::State& state)
{
    LargeList list(state.range(0));
    // The text grows to "steel p" and is then cut back, so both narrowing and widening the list
    // are timed.
    const std::string queries[] = {"s", "st", "ste", "stee", "steel", "steel p", "steel", "ste", "s", ""};
    std::size_t next = 0;
    for (auto _ : state) {
        list.model.setSearchText(std::string(queries[next++ % std::size(queries)]));
        // Part of the timed keystroke: the pane has to take over the filtered rows too.
        list.pane.syncFromModel();
        benchmark::DoNotOptimize(list.model.visibleRows().size());
    }
}
BENCHMARK(libraryListKeystroke)->Arg(10'000)->Unit(benchmark::kMillisecond);

void libraryListFrame(benchmark::State& state)
{
    LargeList list(state.range(0));
    juce::Image frame(juce::Image::ARGB, list.pane.getWidth(), list.pane.getHeight(), true);
    int offset = 0;
    for (auto _ : state) {
        // Each frame moves on by 238, so no frame repeats the offset before it. With 10,000
        // entries the offset wraps at 340,000: 339,864 is followed by 102.
        list.pane.setScrollOffset(offset = (offset + 34 * 7) % (34 * static_cast<int>(state.range(0))));
        juce::Graphics g(frame);
        list.pane.paintEntireComponent(g, false);
    }
}
BENCHMARK(libraryListFrame)->Arg(10'000)->Unit(benchmark::kMillisecond);

BT6_FIGURE({"Library list, keystroke, 10,000 entries", "libraryListKeystroke/10000", cpuMs, Aim::Below, 50.0, "ms"});
BT6_FIGURE({"Library list, scrolled frame, 10,000 entries", "libraryListFrame/10000", cpuMs, Aim::Below, 16.0, "ms"});

} // namespace
} // namespace bt6::bench
