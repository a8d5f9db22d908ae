/*
 * Places the ruler's marks, either on bars and beats or on round steps of time. Bars that would
 * stand too close are thinned by a stride, and beats appear only when every bar is marked and they
 * are wide enough themselves. The bar ruler has one path for a fixed tempo and one that walks a
 * tempo map; both begin at the bar holding the left edge and stop past the right one. Lists are
 * capped in length.
 */
#include "ui/midiview/logic/RulerMarks.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace bt6::ui::midiview::logic {
namespace {

// Tested after a whole bar or step has been added, so a list can end slightly longer than this.
constexpr std::size_t mostMarks = 4096;
constexpr int widestStride = 1 << 20;
constexpr int mostBarsWalked = 4194304;

// Doubles until marked bars are far enough apart: bars of 10 px with a minimum of 35 px give a
// stride of 4, which marks bars 1, 5, 9 and so on. The limit ends the loop even when a bar has no
// width.
int strideFor(double barPx, double leastBarPx) noexcept
{
    int stride = 1;
    while (stride < widestStride && stride * barPx < leastBarPx)
        stride *= 2;
    return stride;
}

std::vector<RulerMark> fixedTempoMarks(const Viewport& view, const TempoInfo& tempo, double leastBarPx,
                                       double leastBeatPx)
{
    std::vector<RulerMark> marks;
    const double beat = samplesPerBeat(tempo), bar = tempo.beatsPerBar * beat;
    if (!(bar > 0.0) || !(beat > 0.0) || !(view.samplesPerPixel > 0.0))
        return marks;

    const int stride = strideFor(bar / view.samplesPerPixel, leastBarPx);
    const bool beats = beat / view.samplesPerPixel >= leastBeatPx && stride == 1;
    const auto end = view.end();
    // The bar holding the left edge comes first even if it began earlier, because its later beats
    // may be in view. Its own mark can therefore lie left of the view.
    int n = std::max(static_cast<int>(std::floor(view.start / bar)) + 1, 1);
    // The position is worked out anew from the bar number, so rounding to whole samples doesn't
    // add up from bar to bar.
    for (auto position = std::llround((n - 1) * bar); position <= end; position = std::llround((++n - 1) * bar)) {
        // Counted from bar 1, not from the first bar in view, so the same bars stay marked while
        // scrolling.
        if ((n - 1) % stride == 0)
            marks.push_back({position, n, 1, true, true});
        for (int i = 2; beats && i <= tempo.beatsPerBar; ++i) {
            const auto at = position + std::llround((i - 1) * beat);
            if (at > end)
                break;
            if (at >= view.start)
                marks.push_back({at, n, i, false, false});
        }
        if (marks.size() > mostMarks)
            break;
    }
    return marks;
}

std::vector<RulerMark> tempoMapMarks(const Viewport& view, const TempoInfo& tempo, double leastBarPx,
                                     double leastBeatPx)
{
    std::vector<RulerMark> marks;
    const auto& map = *tempo.map;
    const auto end = view.end();
    auto bar = map.barAtPpq(map.ppqAt(static_cast<double>(view.start)));
    for (int walked = 0; walked < mostBarsWalked && bar.barLengthQuarters > 0.0; ++walked) {
        const auto position = std::llround(map.sampleAt(bar.barStartPpq));
        if (position > end)
            break;
        // Measured between the bar's two ends on the map, so a tempo change inside the bar counts
        // towards its width.
        const double barPx =
            (map.sampleAt(bar.barStartPpq + bar.barLengthQuarters) - map.sampleAt(bar.barStartPpq)) /
            view.samplesPerPixel;
        // Chosen anew for each bar, since tempo and meter can change along the view. As strides
        // are powers of two, a bar marked at a wide stride is also marked at a narrower one.
        const int stride = strideFor(barPx, leastBarPx);
        // A numerator below 2 is taken as 1, which also avoids dividing by zero.
        const double beatPx = barPx / (bar.numerator < 2 ? 1 : bar.numerator);
        if ((bar.bar - 1) % stride == 0)
            marks.push_back({position, bar.bar, 1, true, true});
        if (beatPx >= leastBeatPx && stride == 1) {
            const double beatQuarters = 4.0 / bar.denominator;
            for (int i = 2; i <= bar.numerator; ++i) {
                const double quarters = bar.barStartPpq + (i - 1) * beatQuarters;
                // A bar can be shorter than its meter says; beats at or past its end would fall
                // into the next bar. The margin allows for rounding.
                if (quarters >= bar.barStartPpq + bar.barLengthQuarters - 1e-9)
                    break;
                const auto at = std::llround(map.sampleAt(quarters));
                if (at > end)
                    break;
                if (at >= view.start)
                    marks.push_back({at, bar.bar, i, false, false});
            }
        }
        if (marks.size() > mostMarks)
            break;
        bar = map.barAtPpq(bar.barStartPpq + bar.barLengthQuarters);
    }
    return marks;
}

} // namespace

std::vector<RulerMark> barRulerMarks(const Viewport& view, const TempoInfo& tempo, double leastBarPx,
                                     double leastBeatPx)
{
    if (!(view.samplesPerPixel > 0.0))
        return {};
    return tempo.map ? tempoMapMarks(view, tempo, leastBarPx, leastBeatPx)
                     : fixedTempoMarks(view, tempo, leastBarPx, leastBeatPx);
}

// Takes the smallest listed step that is wide enough, or an hour when none is. At 44100 Hz and 441
// samples a pixel a second is 100 px, so a minimum of 60 px rejects 0.5 s at 50 px and takes 1 s.
// A sample rate that isn't positive is replaced by 44100.
std::vector<RulerMark> timeRulerMarks(const Viewport& view, double sampleRate, double leastStepPx, double leastHalfPx)
{
    std::vector<RulerMark> marks;
    const double rate = sampleRate > 0.0 ? sampleRate : 44100.0;
    if (!(view.samplesPerPixel > 0.0))
        return marks;

    static constexpr std::array stepsSeconds{0.01, 0.02, 0.05, 0.1, 0.2, 0.5, 1.0,   2.0,    5.0,
                                             10.0, 15.0, 30.0, 60.0, 120.0, 300.0, 600.0, 1800.0, 3600.0};
    const auto wideEnough = [&](double seconds) { return seconds * rate / view.samplesPerPixel >= leastStepPx; };
    // Finds the first match, so the steps must stay in rising order.
    const auto found = std::ranges::find_if(stepsSeconds, wideEnough);
    const double step = (found != stepsSeconds.end() ? *found : stepsSeconds.back()) * rate;
    const bool halves = step / 2.0 / view.samplesPerPixel >= leastHalfPx;

    const auto end = view.end();
    for (auto k = std::max<std::int64_t>(static_cast<std::int64_t>(std::floor(view.start / step)), 0);
         std::llround(k * step) <= end; ++k) {
        // Counts steps from 1, not seconds: with a step of 5 s, the mark at 10 s has number 3. The
        // half mark after it shares the number and has 2 in place of 1.
        const int number = static_cast<int>(k + 1);
        marks.push_back({std::llround(k * step), number, 1, true, true});
        const auto half = std::llround((k + 0.5) * step);
        if (halves && half >= view.start && half <= end)
            marks.push_back({half, number, 2, false, false});
        if (marks.size() > mostMarks)
            break;
    }
    return marks;
}

} // namespace bt6::ui::midiview::logic
