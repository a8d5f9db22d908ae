#pragma once

#include <benchmark/benchmark.h>

#include <string>
#include <string_view>
#include <vector>

// Every figure that the product promises, with its aim, gathered from the benchmarks as they run and printed as one
// table at the end. A bench declares its figures beside its BENCHMARK lines, so each figure stays where it is
// measured.

namespace bt6::bench {

/// How a measured value is held against its aim.
enum class Aim {
    Below,   ///< passes when less than the aim
    AtMost,  ///< passes when no more than the aim
    AtLeast, ///< passes when the aim or more
    None,    ///< shown, not judged
};

/// What a figure reads from its benchmark's report.
inline constexpr std::string_view cpuMs = "cpu ms";   ///< CPU time per iteration, in milliseconds
inline constexpr std::string_view wallMs = "wall ms"; ///< real time per iteration, in milliseconds

struct Figure {
    std::string_view title;
    std::string_view run;     ///< the benchmark's name with its arguments, e.g. "engineRender/oneLane"
    std::string_view measure; ///< a counter of the run, or cpuMs or wallMs
    Aim aim = Aim::None;
    double target = 0.0;
    std::string_view unit;  ///< printed after aim and measure
    std::string_view notes; ///< e.g. which form of a long bench measured it
    /// When set, the figure is its run's measure divided by the same measure of this run, e.g. silence's cost
    /// over playing's.
    std::string_view over;
};

/// Adds a figure to the table. For static initialisers: returns a dummy value.
int declareFigure(const Figure&);

/// True when `make bench FULL=1` asked for the full forms of the long benchmarks.
bool fullForm();

/// The console's report, and then the table of the figures whose benchmarks ran, and how many did not.
class FigureTable final : public benchmark::ConsoleReporter {
public:
    /// Without colours, so that a saved report reads as plain text. Notes the load average as the runs start.
    FigureTable();

    void ReportRuns(const std::vector<Run>& runs) override;
    void Finalize() override;

private:
    struct Measured {
        std::string run;
        benchmark::UserCounters counters;
        double cpuMs = 0.0, wallMs = 0.0;
        std::string error;
        double load = -1.0; ///< the one-minute load average as the run ended
    };
    std::vector<Measured> measured;
    double loadAtStart = -1.0;
};

} // namespace bt6::bench

#define BT6_FIGURE_JOIN2(a, b) a##b
#define BT6_FIGURE_JOIN(a, b) BT6_FIGURE_JOIN2(a, b)
/// Declares one row of the figure table, e.g. BT6_FIGURE({"One lane", "engineRender/oneLane", "core%", ...}).
#define BT6_FIGURE(...)                                                                                                \
    [[maybe_unused]] static const int BT6_FIGURE_JOIN(declaredFigure, __LINE__) =                                      \
        ::bt6::bench::declareFigure(::bt6::bench::Figure __VA_ARGS__)
