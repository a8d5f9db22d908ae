/*
 * Steers a thread count between one and a limit by the load of each hop. update smooths the load,
 * ages and refreshes a table of what each count achieved, then makes at most one move, which
 * respondToHighLoad chooses when the load is hot. Each move goes through switchTo, which records
 * the old count's load, seeds the smoothed load for the new one and restarts the timers that later
 * decisions wait on.
 */
#include "models/stemworker/ThreadGovernor.h"

#include <algorithm>
#include <utility>

namespace bt6::kitsense {

namespace {

constexpr int startingThreads = 4;
constexpr double smoothing = 0.3;

constexpr double relaxedLoad = 0.45;
constexpr double hotLoad = 0.6;
constexpr double bearableLoad = 0.93;
constexpr double criticalLoad = 0.95;
/// Another thread is worth having when it brings the load below this share.
constexpr double worthwhileShare = 0.85;

constexpr double patienceSeconds = 0.5;
constexpr double settlingSeconds = 1.0;
constexpr double calmSeconds = 3.0;
constexpr double memorySeconds = 30.0;

} // namespace

ThreadGovernor::ThreadGovernor(int maxThreads) noexcept
    : max(std::clamp(maxThreads, 1, mostThreads)), current(std::min(max, startingThreads))
{}

std::optional<double> ThreadGovernor::measuredLoad(int threadCount) const noexcept
{
    const Measurement& entry = table[threadCount];
    return entry.load >= 0.0 && entry.ageSeconds < memorySeconds ? std::optional(entry.load) : std::nullopt;
}

int ThreadGovernor::update(double load, double elapsedSeconds) noexcept
{
    elapsedSeconds = std::max(elapsedSeconds, 0.0);
    sinceSwitchSeconds += elapsedSeconds;
    for (Measurement& entry : table)
        entry.ageSeconds += elapsedSeconds;
    smoothed = smoothed < 0.0 ? load : smoothed + smoothing * (load - smoothed);
    hotSeconds = smoothed >= hotLoad ? hotSeconds + elapsedSeconds : 0.0;
    if (max <= 1)
        return current;

    const bool settled = sinceSwitchSeconds >= settlingSeconds;
    if (settled)
        table[current] = {smoothed, 0.0};

    // This tests the raw load, so a single critical hop is enough, without waiting for the count
    // to settle.
    if (load >= criticalLoad && current < max)
        return switchTo(max, Move::Up, std::max(load, smoothed));

    // A step up is judged once it has settled: from 0.70 the load must come down to 0.595, or the
    // old count returns. If the load before was 0.93 or more, the new count stays regardless.
    if (settled && lastMove == Move::Up) {
        const auto before = measuredLoad(previous);
        if (before && *before < bearableLoad && smoothed > worthwhileShare * *before)
            return switchTo(previous, Move::None, smoothed);
        lastMove = Move::None;
    }

    if (smoothed >= hotLoad)
        return respondToHighLoad(settled);
    if (current > 1 && sinceSwitchSeconds >= calmSeconds && loadWithOneFewer() < relaxedLoad)
        return switchTo(current - 1, Move::Down, smoothed);
    return current;
}

int ThreadGovernor::respondToHighLoad(bool settled) noexcept
{
    // An unmeasured or outdated count reads as 0.0, and so is presumed to help until it is tried.
    const bool moreCannotHelp = current == max || measuredLoad(current + 1).value_or(0.0) > worthwhileShare * smoothed;
    const bool justMoved = !settled && (lastMove == Move::Up || lastMove == Move::TrialDown);

    if (!moreCannotHelp && hotSeconds >= patienceSeconds && !justMoved)
        return switchTo(current + 1, Move::Up, smoothed);
    // With 4 threads at 0.65, three are estimated at 0.87 and get a trial.
    if (moreCannotHelp && settled && current > 1 && !measuredLoad(current - 1) && loadWithOneFewer() < bearableLoad)
        return switchTo(current - 1, Move::TrialDown, smoothed);
    return current;
}

int ThreadGovernor::switchTo(int threadCount, Move move, double load) noexcept
{
    if (load >= 0.0 && (sinceSwitchSeconds >= patienceSeconds || load >= criticalLoad))
        table[current] = {load, 0.0};
    // This needs the old count, so it comes before the exchange: 4 threads at 0.75 predict 0.6 for
    // 5.
    smoothed = measuredLoad(threadCount).value_or(current * smoothed / threadCount);
    previous = std::exchange(current, threadCount);
    lastMove = move;
    sinceSwitchSeconds = hotSeconds = 0.0;
    return current;
}

} // namespace bt6::kitsense
