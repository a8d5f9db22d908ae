/*
 * Runs the lane analysis over one window and packs its hits and their capture windows into a
 * result that no longer depends on the run's ring. A local job enters through finishWindow, which
 * gives back an invalid result on cancellation, failed audio or a lost capture window. A delegated
 * run is converted by resultFromLane alone, which marks lost windows instead of rejecting the
 * result.
 */
#include "map/finish/WindowFinishing.h"

#include "dsp/math/Levels.h"
#include "map/analysis/AnalyzeLane.h"

namespace bt6::map::finish {
namespace {

constexpr float silentShareOfRingLevel = 0.01f;
constexpr float settleSeconds = 0.8f;

/// Books the run's progress on the timer, and stops it when the job is cancelled or its audio fails.
struct ProgressCallback {
    const std::atomic<bool>* cancel;
    const StretchSource& source;
    Fwk6* timer;
    std::int64_t reported = 0;

    bool operator()(double fraction)
    {
        const auto total = source.lengthSamples();
        const auto done = std::min(total, static_cast<std::int64_t>(static_cast<double>(total) * fraction));
        // Only progress beyond what was booked counts: for 1000 samples, fractions of 0.25, 0.2
        // and 0.5 book 250, nothing and 250.
        if (timer && done > reported) {
            timer->mark(Stage::Analyse, done - reported);
            reported = done;
        }
        return !source.failed() && !(cancel && cancel->load());
    }
};

// Changes the copy that finishWindow received by value, so the caller's settings stay as they
// were.
void restrictToHits(AnalysisInput& input, const FinishWindow& window)
{
    input.start = window.start;
    input.alignToStart = true;
    input.capturePeaks = input.guardSet = input.noWindowSerials = input.collectTails = false;
    input.captureAt.clear();
    input.tailWindows.reset();
    input.seeds.reset();
}

bool startsInsideSound(StretchSource& source, float ringLevel)
{
    std::array<float, 4> left, right;
    source.readStereo(0, left, right);
    // A ring level of 0.5 puts the limit at 0.005. At zero or below, any sound in these four
    // frames counts.
    return std::max(dsp::peakAbs(left), dsp::peakAbs(right)) > std::max(0.0f, ringLevel) * silentShareOfRingLevel;
}

/// The tracker has not heard what came before, so its first verdicts are doubtful, and so is each that follows
/// closely on a doubtful one.
std::int64_t settleEndOf(const FinishWindow& window, std::span<const Hit> hits, const dsp::OnsetTrackerSettings& detect)
{
    const auto reach = windowFrames(detect.decimationFactor());
    auto end = window.start + std::max(static_cast<std::int64_t>(double{settleSeconds} * detect.sampleRate), reach);
    // One pass is enough only if hits come in ascending order. With the end at 38400 and a reach
    // of 2000, a hit at 38000 moves it to 40000, one at 39500 then moves it to 41500, and one at
    // 42000 leaves it there.
    for (const Hit& hit : hits)
        if (hit.position < end)
            end = std::max(end, hit.position + reach);
    return end;
}

} // namespace

Fst6 finishWindow(const Fsa6& finish, const FinishWindow& window, int lane, AnalysisInput input, float ringLevel,
                  const std::atomic<bool>* cancel, Fwk6* timer)
{
    if (window.range().empty() || window.start < 0)
        return {window};
    restrictToHits(input, window);
    if (timer)
        timer->begin(Stage::Analyse);

    StretchSource source(finish.pull, window.range(), cancel);
    // A window at the start of the track has nothing before it, so it never needs to settle.
    const bool mustSettle = window.start > 0 && startsInsideSound(source, ringLevel);
    core::SerialRing ring;
    const auto results = analyzeLaneSource(source, lane, input, &ring, ProgressCallback{cancel, source, timer});
    if (results.cancelled || source.failed())
        return {window};

    auto result = resultFromLane(results, &ring, lane, window);
    // One lost capture window makes the whole result invalid, so a valid one from here has samples
    // for every hit.
    if (!result.missing.empty())
        return {window};
    if (mustSettle)
        result.settleEnd = settleEndOf(window, results.hits, input.detect);
    return result;
}

Fst6 resultFromLane(const LaneResults& results, const core::SerialRing* ring, int lane, const FinishWindow& window)
{
    Fst6 result{.window = window, .valid = true};
    result.windows.reserve(results.hits.size() * dsp::captureLength);
    for (Hit hit : results.hits) {
        if (!window.range().contains(hit.position))
            continue;
        const auto samples = ring ? ring->windowOf(hit.captureSerial) : core::SerialRing::Window();
        // A serial without samples means that the hit was given a window which cannot be read
        // here.
        if (samples.empty() && hit.captureSerial != 0)
            hit.set(Hit::WindowAwaited);
        hit.lane = static_cast<std::uint8_t>(lane);
        // A serial has meaning only in the ring that issued it. Zero tells takeFinishedHits to
        // store the window anew.
        hit.tag = hit.captureSerial = 0;

        result.hits.push_back(hit);
        result.missing.push_back(samples.empty());
        result.windows.insert(result.windows.end(), samples.begin(), samples.end());
        // Fills a lost window with zeros, so that hit i still starts at i * captureLength.
        result.windows.resize(result.hits.size() * dsp::captureLength);
    }
    // An empty list is the sign that nothing was lost.
    if (std::ranges::count(result.missing, true) == 0)
        result.missing.clear();
    return result;
}

} // namespace bt6::map::finish
