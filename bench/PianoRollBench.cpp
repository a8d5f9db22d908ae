#include "FigureTable.h"
#include "support/gui/ParameterProcessor.h"
#include "ui/midiview/notes/NoteBackend.h"
#include "ui/midiview/roll/PianoRoll.h"

#include <benchmark/benchmark.h>

namespace {

using namespace bt6;
using namespace bt6::ui::midiview;

/// 5000 detected notes spread over the six lanes of a five-minute recording, on a roll of 1400 by 800 pixels.
struct FullRoll {
    FullRoll()
    {
        constexpr std::int64_t length = 300 * 44100;
        backend.shown.timelineLength = length;
        for (int i = 0; i < 5000; ++i) {
            const int lane = i % core::laneCount;
            backend.shown.lanes[lane].hits.push_back({.position = (i / core::laneCount) * (length / 840) + lane * 97,
                                                      .velocity = 0.3f + 0.1f * lane,
                                                      .lane = static_cast<std::uint8_t>(lane)});
        }
        model.attachBackend(&backend);
        model.setHistorySink(&history);
        roll.setSize(1400, 800);
        roll.refreshNotes();
    }

    logic::NoteBackend backend;
    logic::StepHistory history;
    ui::edit::EditViewModel model;
    test::ParameterProcessor parameters;
    PianoRoll roll{parameters.apvts, model};
};

/// Painting the whole roll with every note in view. A frame should take less than 16 ms.
void pianoRollFrame(benchmark::State& state)
{
    FullRoll full;
    juce::Image screen(juce::Image::ARGB, full.roll.getWidth(), full.roll.getHeight(), true);
    for (auto _ : state) {
        juce::Graphics g(screen);
        full.roll.paintEntireComponent(g, true);
    }
}
BENCHMARK(pianoRollFrame)->Unit(benchmark::kMillisecond);

/// Moving 500 selected notes by one step of the grid, as one undo step, and reading them again.
void pianoRollMove(benchmark::State& state)
{
    FullRoll full;
    auto& notes = full.roll.noteEditor();
    std::vector<ui::edit::HitKey> keys;
    for (const auto& note : full.roll.shownNotes())
        if (keys.size() < 500)
            keys.push_back(note.key);
    notes.setSelection(keys);
    for (auto _ : state) {
        notes.moveSelection(441, false);
        full.roll.refreshNotes();
    }
}
BENCHMARK(pianoRollMove)->Unit(benchmark::kMillisecond);

using bt6::bench::Aim;
using bt6::bench::cpuMs;
BT6_FIGURE({"Piano roll frame, 5000 notes on six lanes", "pianoRollFrame", cpuMs, Aim::Below, 16.0, "ms", "whole roll"});
BT6_FIGURE({"Piano roll move of 500 selected notes", "pianoRollMove", cpuMs, Aim::Below, 50.0, "ms", "one undo step"});

} // namespace
