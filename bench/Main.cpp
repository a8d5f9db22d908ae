/*
 * Sets up the private home, the display and JUCE, in that order, before running the selected
 * benchmarks with the figure table as reporter.
 */
#include "FigureTable.h"
#include "support/PrivateHome.h"
#include "support/gui/BareDisplay.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    const bt6::test::PrivateHome home;
    bt6::test::prepareBareDisplay();
    const juce::ScopedJuceInitialiser_GUI gui;
    bt6::bench::FigureTable table;
    benchmark::RunSpecifiedBenchmarks(&table);
    benchmark::Shutdown();
}
