/*
 * Collects the results of benchmark runs and prints them as a table of declared figures, each with
 * its aim, measured value and verdict. declareFigure fills a list shared by the whole program.
 * While the benchmarks run, ReportRuns passes each report on to the normal console output and
 * keeps a record of it. Finalize then looks up every figure's run by name, divides by a second run
 * where the figure asks for one, and writes the table. Figures therefore have to be declared
 * before Finalize, but need no order relative to the runs.
 */
#include "FigureTable.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iomanip>
#include <optional>
#include <sstream>
#include <thread>

namespace bt6::bench {
namespace {

std::vector<Figure>& figures()
{
    // Created on first use, so that declarations made during static initialisation in other source
    // files find a ready list, whichever file is initialised first.
    static std::vector<Figure> all;
    return all;
}

/// The name that figures use: the function and its arguments, without the run's iteration or timing settings.
std::string runKey(const benchmark::BenchmarkReporter::Run& run)
{
    // A run of reverbOfSeconds with argument 12 becomes "reverbOfSeconds/12". A captured case such
    // as "engineRender/oneLane" already has its case in the function name, and its fixed iteration
    // count is left out.
    const auto& name = run.run_name;
    return name.args.empty() ? name.function_name : name.function_name + "/" + name.args;
}

double toMs(double value, benchmark::TimeUnit unit)
{
    // The multiplier is the number of units in a second: 1 for seconds, so 2.5 gives 2500 ms, and
    // 1e9 for nanoseconds, so 4,000,000 gives 4 ms.
    return 1000.0 * value / benchmark::GetTimeUnitMultiplier(unit);
}

/// Three significant digits, and no exponent for the values that the table holds.
std::string formatted(double value)
{
    std::ostringstream text;
    const double size = std::abs(value);
    const bool whole = value == std::round(value);
    // 250.6 becomes "251", 12.34 "12.3", 3.14159 "3.14" and 0.0567 "0.057". Whole numbers get no
    // decimals, so a target of 3.0 reads "3".
    const int decimals = whole || size >= 100.0 ? 0 : size >= 10.0 ? 1 : size >= 1.0 ? 2 : 3;
    text << std::fixed << std::setprecision(decimals) << value;
    return text.str();
}

std::string aimText(const Figure& figure)
{
    const auto withUnit = [&](std::string text) {
        return figure.unit.empty() ? text : text + " " + std::string(figure.unit);
    };
    switch (figure.aim) {
    case Aim::Below: return withUnit("< " + formatted(figure.target));
    case Aim::AtMost: return withUnit("<= " + formatted(figure.target));
    case Aim::AtLeast: return withUnit(">= " + formatted(figure.target));
    case Aim::None: break;
    }
    return "-";
}

const char* verdictOf(const Figure& figure, double value)
{
    // Below is strict, so a value equal to the target misses, while AtMost and AtLeast accept it.
    // A NaN fails every comparison and also gives "MISS".
    switch (figure.aim) {
    case Aim::Below: return value < figure.target ? "pass" : "MISS";
    case Aim::AtMost: return value <= figure.target ? "pass" : "MISS";
    case Aim::AtLeast: return value >= figure.target ? "pass" : "MISS";
    case Aim::None: break;
    }
    return "-";
}

/// The processor as the kernel names it, with its count of logical processors, its clock and its widest vectors,
/// so that a saved table says where it was measured.
std::string processorText()
{
    std::ifstream cpuinfo("/proc/cpuinfo");
    std::string line, model = "unknown processor", megahertz, flags;
    const auto valueOf = [&](std::string_view key, std::string& into) {
        // Only the first match is kept, as the kernel repeats these lines for every logical
        // processor.
        if (line.starts_with(key) && into.empty())
            if (const auto colon = line.find(':'); colon != std::string::npos)
                into = line.substr(line.find_first_not_of(' ', colon + 1));
    };
    // Kept apart from the default text in model, because valueOf fills only empty strings.
    std::string named;
    while (std::getline(cpuinfo, line)) {
        valueOf("model name", named);
        valueOf("cpu MHz", megahertz);
        valueOf("flags", flags);
    }
    if (!named.empty())
        model = named;
    const auto hasFlag = [&](std::string_view flag) {
        // The added spaces make this a whole-word search that also finds the first and last flag:
        // "avx" would not match "avx2".
        return (" " + flags + " ").find(" " + std::string(flag) + " ") != std::string::npos;
    };
    std::ostringstream text;
    text << model << ", " << std::thread::hardware_concurrency() << " logical processors";
    if (!megahertz.empty())
        text << ", " << std::lround(std::stod(megahertz)) << " MHz";
    text << (hasFlag("avx512f") ? ", AVX-512" : hasFlag("avx2") ? ", AVX2" : ", no AVX2");
    return text.str();
}

/// The one-minute load average, or -1 where the system does not give one.
double loadAverage()
{
    double load = -1.0;
    // getloadavg returns how many averages it delivered, so anything but 1 counts as no answer.
    return getloadavg(&load, 1) == 1 ? load : -1.0;
}

/// A measure of one run: its CPU or wall time, or one of its counters.
std::optional<double> measureOf(const std::string_view measure, const double cpu, const double wall,
                                const benchmark::UserCounters& counters)
{
    // The two time names are tested first and so take precedence over a counter of the same name.
    if (measure == cpuMs)
        return cpu;
    if (measure == wallMs)
        return wall;
    if (const auto counter = counters.find(std::string(measure)); counter != counters.end())
        return counter->second.value;
    return std::nullopt;
}

} // namespace

// Takes the load here, before the first report, because the benchmarks raise it themselves.
// OO_None asks the console reporter for plain output.
FigureTable::FigureTable() : ConsoleReporter(OO_None), loadAtStart(loadAverage()) {}

int declareFigure(const Figure& figure)
{
    // The returned 0 carries no information; it lets a call serve as the initialiser of a variable
    // at namespace scope.
    figures().push_back(figure);
    return 0;
}

bool fullForm()
{
    const char* full = std::getenv("BT6_BENCH_FULL");
    // Unset, empty and "0" all mean the short form; any other text, even "false", means the full
    // one.
    return full != nullptr && *full != '\0' && std::string_view(full) != "0";
}

void FigureTable::ReportRuns(const std::vector<Run>& runs)
{
    ConsoleReporter::ReportRuns(runs);
    // Aggregates such as means over repetitions are passed over. Failed runs are kept with their
    // message, so that Finalize can tell them from runs that never took place. The load is read at
    // once, close to the run it belongs to.
    for (const Run& run : runs)
        if (run.run_type == Run::RT_Iteration)
            measured.push_back({runKey(run), run.counters, toMs(run.GetAdjustedCPUTime(), run.time_unit),
                                toMs(run.GetAdjustedRealTime(), run.time_unit),
                                run.error_occurred ? run.error_message : std::string(), loadAverage()});
}

void FigureTable::Finalize()
{
    ConsoleReporter::Finalize();
    struct Row {
        std::string figure, aim, value, load, verdict, notes;
    };
    // The header is an ordinary row, so it counts towards the column widths, and a size of 1 later
    // means that there is nothing to show.
    std::vector<Row> rows{{"figure", "aim", "measured", "load", "verdict", "notes"}};
    std::size_t notRun = 0;
    for (const Figure& figure : figures()) {
        // Takes the first record of that name, so with repetitions the first one counts.
        const auto found = std::ranges::find(measured, figure.run, &Measured::run);
        const auto base =
            figure.over.empty() ? measured.end() : std::ranges::find(measured, figure.over, &Measured::run);
        // A figure that is a ratio needs both runs. From here on, base equals end() only for
        // figures without a divisor.
        if (found == measured.end() || (!figure.over.empty() && base == measured.end())) {
            ++notRun;
            continue;
        }
        // The verdict starts as "-" and stays so on the early exits below. The reference is valid
        // only until the next row is added, which may move the rows.
        Row& row = rows.emplace_back(Row{std::string(figure.title), aimText(figure), "", formatted(found->load), "-",
                                         std::string(figure.notes)});
        std::string failed = found->error;
        if (failed.empty() && base != measured.end())
            failed = base->error;
        if (!failed.empty()) {
            row.value = "failed: " + failed;
            continue;
        }
        const auto value = measureOf(figure.measure, found->cpuMs, found->wallMs, found->counters);
        const auto divisor = base == measured.end()
                                 ? std::optional<double>(1.0)
                                 : measureOf(figure.measure, base->cpuMs, base->wallMs, base->counters);
        // A zero divisor is treated like a missing measure, which keeps infinities out of the
        // table.
        if (!value || !divisor || *divisor == 0.0) {
            row.value = "no " + std::string(figure.measure);
            continue;
        }
        // With 6 ms for the run and 4 ms for its base, the figure shows 1.5. Without a base the
        // divisor is 1.
        const double shown = *value / *divisor;
        row.value = figure.unit.empty() ? formatted(shown) : formatted(shown) + " " + std::string(figure.unit);
        row.verdict = verdictOf(figure, shown);
    }

    const auto cellsOf = [](const Row& row) {
        // The order must be that of the header's fields, and the count that of widths. These are
        // pointers into the row, so they must not outlive it.
        return std::array{&row.figure, &row.aim, &row.value, &row.load, &row.verdict, &row.notes};
    };
    std::array<std::size_t, 6> widths{};
    for (const Row& row : rows)
        for (std::size_t i = 0; const std::string* cell : cellsOf(row))
            widths[i] = std::max(widths[i], cell->size()), ++i;

    std::ostream& out = GetOutputStream();
    // With no figure measured, nothing is printed, not even the count of figures not run.
    if (rows.size() == 1)
        return;
    out << "\nFigures (" << (fullForm() ? "full" : "short")
        << " form; load: the one-minute load average as each ran)\n\n"
        << "Processor: " << processorText() << "\n"
        << "Load average (one minute): " << formatted(loadAtStart) << " as the runs started, "
        << formatted(loadAverage()) << " at the end\n\n";
    for (std::size_t r = 0; r < rows.size(); ++r) {
        // The width applies only to the next output, so it is set again for each cell.
        for (std::size_t i = 0; const std::string* cell : cellsOf(rows[r]))
            out << "| " << std::left << std::setw(static_cast<int>(widths[i++])) << *cell << ' ';
        out << "|\n";
        if (r == 0) {
            for (const std::size_t width : widths)
                out << '|' << std::string(width + 2, '-');
            out << "|\n";
        }
    }
    if (notRun > 0)
        out << "\n" << notRun << " of " << figures().size() << " figures not run.\n";
    out << std::flush;
}

} // namespace bt6::bench
