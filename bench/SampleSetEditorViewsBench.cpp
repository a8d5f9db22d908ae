/*
 * Times the band area of a 2,000-sample set: a plain refresh with one painted frame, and a drop of
 * 100 selected chips on another band. Both start from the same fixture, which fills the model and
 * lays out the area before timing starts. After a change to the model, the index is refreshed
 * first, then the columns are laid out, then they are filled with chips.
 */
#include "FigureTable.h"
#include "ui/qubedit/area/BandArea.h"
#include "ui/qubedit/logic/QubEditModel.h"

#include <benchmark/benchmark.h>

namespace {

using namespace bt6;
namespace logic = bt6::ui::qubedit::logic;
using bt6::ui::qubedit::BandArea;
using bt6::ui::qubedit::SessionHitsAxis;

constexpr int setSamples = 2000;
constexpr int droppedSamples = 100;

/// The band area of a new set that holds `setSamples` samples spread over its four bands.
struct BigBandArea {
    logic::QubEditModel model;
    SessionHitsAxis axis;
    // Built from the two members above, so it must stay declared after them: members are
    // constructed in order of declaration and destroyed in reverse.
    BandArea bands{model, axis};

    BigBandArea()
    {
        model.resetToNew();
        // The remainder deals the samples out in turn, 500 to each of the four bands.
        for (int i = 0; i < setSamples; ++i)
            model.addNewSample({.name = "Hit " + std::to_string(i), .bandPosition = i % 4, .frames = 10});
        // Starts with nothing selected, whatever adding the samples did to the selection.
        model.selection.clear();
        model.refreshIndex();
        bands.rebuildStructure();
        bands.layoutArea({0, 0, 1000, 560});
        bands.fillColumns();
    }

    int shownChips() const
    {
        int shown = 0;
        for (const auto& column : bands.bandColumns())
            shown += static_cast<int>(column->shownChips().size());
        return shown;
    }
};

/// One view refresh of the band area and the paint of a frame of it.
void bandAreaRefreshAndFrame(benchmark::State& state)
{
    BigBandArea area;
    juce::Image frame(juce::Image::ARGB, area.bands.area.getWidth(), area.bands.area.getHeight(), true);
    for (auto _ : state) {
        // The model does not change between passes, so each one repeats the same refresh.
        area.bands.layoutColumns();
        area.bands.fillColumns();
        juce::Graphics g(frame);
        area.bands.area.paintEntireComponent(g, false);
    }
    state.counters["chips"] = area.shownChips();
}

/// Dropping a hundred selected chips on another band, with the refresh that follows.
void dropSelectedChips(benchmark::State& state)
{
    BigBandArea area;
    auto& model = area.model;
    int target = 1;
    for (auto _ : state) {
        state.PauseTiming();
        model.selection.clear();
        // Selects the first 100 samples in index order that lie outside the target band, so each
        // selected chip really changes band. With target 1, a sample in band 0 is taken and one in
        // band 1 passed over. The loop walks the whole index, but with timing paused.
        for (const auto& [uid, slot] : model.uidIndex)
            if (model.selection.size() < droppedSamples &&
                model.samples[static_cast<std::size_t>(slot)].bandId != model.bandIds[static_cast<std::size_t>(target)])
                model.selection.insert(uid);
        const auto dragged = *model.selection.begin();
        state.ResumeTiming();
        // The drop call is given no destination, so the hovered band has to be set before it.
        model.boundaryDrag.hoverBand = target;
        area.bands.dropChips(dragged, true);
        model.refreshIndex();
        area.bands.layoutColumns();
        area.bands.fillColumns();
        // The target runs 1, 2, 3, 0 and round again, so the chips keep moving instead of piling
        // up in one band.
        target = (target + 1) % 4;
    }
    state.counters["chips"] = area.shownChips();
}

BENCHMARK(bandAreaRefreshAndFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(dropSelectedChips)->Unit(benchmark::kMillisecond);

using bt6::bench::Aim;
using bt6::bench::wallMs;
BT6_FIGURE({"2,000-sample set editor, refresh and paint a frame of the bands", "bandAreaRefreshAndFrame", wallMs,
            Aim::Below, 16.0, "ms"});
// A limit of 256 for a set of 2,000 is broken as soon as the columns fill a chip for each sample,
// so this figure guards the filling itself and not its speed.
BT6_FIGURE({"2,000-sample set editor, chips a refresh fills", "bandAreaRefreshAndFrame", "chips", Aim::AtMost, 256.0,
            "chips"});
BT6_FIGURE({"2,000-sample set editor, drop 100 selected chips and refresh", "dropSelectedChips", wallMs, Aim::Below,
            50.0, "ms"});

} // namespace
