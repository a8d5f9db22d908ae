/*
 * Converts grid divisions into lengths, snaps positions to them and lists the lines in view.
 * Automatic division is first resolved to a real one by its width in pixels; the lines then come
 * from multiples of one step on a fixed tempo, or from a walk over the bars of a tempo map.
 * Map-based work is done in quarter notes and converted to samples last, so lines follow tempo
 * changes.
 */
#include "ui/midiview/logic/GridDivision.h"

#include <algorithm>
#include <cmath>

namespace bt6::ui::midiview::logic {
namespace {

constexpr double leastAutoStepPx = 14.0;
constexpr double leastLineGapPx = 4.0;
constexpr std::size_t mostGridLines = 8193;
// The line limit counts only lines that are kept, so the walk over bars has a limit of its own.
constexpr int mostBarsWalked = 4194304;

} // namespace

// Division 4, the sixteenth, has no case because the default returns its value.
double quantizeNoteValue(QuantizeDiv division) noexcept
{
    switch (division) {
    case 0: return 4.0;
    case 1: return 2.0;
    case 2: return 1.0;
    case 3: return 0.5;
    case 5: return 0.125;
    case 6: return 1.0 / 3.0;
    case 7: return 1.0 / 6.0;
    default: return 0.25;
    }
}

// A beat unit of 8 halves the beat: 6/8 at 120 bpm and 44100 Hz gives 6 * 22050 * 4 / 8 = 66150
// samples a bar. Unresolved automatic division counts as a quarter.
double gridStepSamples(int division, const TempoInfo& tempo) noexcept
{
    const double quarter = samplesPerQuarter(tempo);
    if (division == barDivision)
        return tempo.beatsPerBar * quarter * 4.0 / tempo.beatUnit;
    return quarter * gridStepQuarters(division == autoDivision ? quarterDivision : division);
}

double gridStepQuarters(int division) noexcept
{
    switch (division) {
    case barDivision: return 0.0;
    case halfDivision: return 2.0;
    case eighthDivision: return 0.5;
    case sixteenthDivision: return 0.25;
    case thirtySecondDivision: return 0.125;
    case eighthTripletDivision: return 1.0 / 3.0;
    case sixteenthTripletDivision: return 1.0 / 6.0;
    default: return 1.0;
    }
}

int resolveGridDivision(int division, const TempoInfo& tempo, double samplesPerPixel) noexcept
{
    if (division != autoDivision)
        return division;
    const double perPixel = samplesPerPixel > 0.0 ? samplesPerPixel : 1.0;
    // Counts down the enum from the finest straight division, so the first that fits wins; the
    // triplets lie above the starting value. At 120 bpm, 44100 Hz and 500 samples a pixel, a
    // sixteenth is 11 px and an eighth 22 px, so the eighth is chosen. A bar is the answer even
    // when it is too narrow itself.
    for (int candidate = thirtySecondDivision; candidate >= barDivision; --candidate)
        if (gridStepSamples(candidate, tempo) / perPixel >= leastAutoStepPx)
            return candidate;
    return barDivision;
}

std::int64_t snapOnTempoMap(std::int64_t position, const midi::HostTimeMap& map, double stepQuarters)
{
    const double quarters = map.ppqAt(static_cast<double>(std::max<std::int64_t>(position, 0)));
    const auto bar = map.barAtPpq(quarters);
    const double barStart = bar.barStartPpq, barLength = bar.barLengthQuarters;
    // A step of 0, which gridStepQuarters gives for a bar, or one as long as the bar snaps to
    // whole bars.
    const double step = stepQuarters > 0.0 && stepQuarters < barLength ? stepQuarters : barLength;

    double snapped = barStart + std::round((quarters - barStart) / step) * step;
    const double nextBar = barStart + barLength;
    // Steps need not divide the bar. In a bar of 3.5 quarters with a step of 2, 3.1 rounds to 4
    // and is pulled back to 3.5, while 2.9 rounds to 2 but lies nearer to 3.5.
    if (snapped > nextBar || std::abs(nextBar - quarters) < std::abs(snapped - quarters))
        snapped = nextBar;
    return std::max<std::int64_t>(std::llround(map.sampleAt(snapped)), 0);
}

namespace {

std::vector<std::int64_t> fixedTempoLines(const Viewport& view, const TempoInfo& tempo, int division)
{
    std::vector<std::int64_t> lines;
    const double step = gridStepSamples(resolveGridDivision(division, tempo, view.samplesPerPixel), tempo);
    if (!(step > 0.0) || step / view.samplesPerPixel < leastLineGapPx)
        return lines;

    const auto end = view.end();
    // Begins at the line on or before the left edge, so the first position can lie just outside
    // the view. Multiplying by k, instead of adding up a rounded step, keeps rounding errors from
    // growing along the timeline.
    for (auto k = std::max<std::int64_t>(static_cast<std::int64_t>(std::floor(view.start / step)), 0);
         lines.size() < mostGridLines; ++k) {
        const auto position = std::llround(k * step);
        if (position > end)
            break;
        lines.push_back(position);
    }
    return lines;
}

std::vector<std::int64_t> tempoMapLines(const Viewport& view, const TempoInfo& tempo, int division)
{
    std::vector<std::int64_t> lines;
    const auto& map = *tempo.map;
    // The tempo at the left edge decides the division and the gap test for the whole view, so the
    // grid doesn't change its division at a tempo change further right.
    const auto local = tempoAt(tempo, std::max<std::int64_t>(view.start, 0));
    const int resolved = resolveGridDivision(division, local, view.samplesPerPixel);
    const double stepSamples = gridStepSamples(resolved, local);
    if (!(stepSamples > 0.0) || stepSamples / view.samplesPerPixel < leastLineGapPx)
        return lines;

    const auto end = view.end();
    auto bar = map.barAtPpq(map.ppqAt(static_cast<double>(std::max<std::int64_t>(view.start, 0))));
    for (int walked = 0; walked < mostBarsWalked; ++walked) {
        const double length = bar.barLengthQuarters;
        const double step = resolved == barDivision ? length : gridStepQuarters(resolved);
        if (!(length > 0.0) || !(step > 0.0))
            break;
        // Lines restart at the bar's own start, whatever the step left over in the bar before. The
        // small margin stops repeated additions of a step such as 1/3 from ending just short of
        // the bar's end and doubling the next bar's first line.
        for (double at = bar.barStartPpq; at < bar.barStartPpq + length - 1e-9; at += step) {
            const auto position = std::llround(map.sampleAt(at));
            if (position > end || lines.size() >= mostGridLines)
                return lines;
            if (position >= view.start && position >= 0)
                lines.push_back(position);
        }
        // The end of this bar is the start of the next; the length test above makes sure the walk
        // moves forward.
        bar = map.barAtPpq(bar.barStartPpq + length);
    }
    return lines;
}

} // namespace

std::vector<std::int64_t> gridLinePositions(const Viewport& view, const TempoInfo& tempo, int division)
{
    // Both ways of finding lines divide by this zoom, so zero, negative and NaN values end here.
    if (!(view.samplesPerPixel > 0.0))
        return {};
    return tempo.map ? tempoMapLines(view, tempo, division) : fixedTempoLines(view, tempo, division);
}

} // namespace bt6::ui::midiview::logic
