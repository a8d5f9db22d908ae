/*
 * Polls the current lane's settings, remembers the strongest change not yet acted on, and starts a
 * new analysis when that change is due. A snapshot is compared with the previous one, and the
 * result stays pending while the analyser is busy.
 */
#include "processor/lanes/DetectionWatch.h"

namespace bt6 {
namespace {

constexpr double restMs = 300.0;

} // namespace

DetectChange compareDetectSnapshots(const dsp::ChannelStripSettings& a, const dsp::ChannelStripSettings& b) noexcept
{
    const auto sameSwitches = [](const dsp::EqBand& x, const dsp::EqBand& y) {
        return x.on == y.on && x.type == y.type;
    };
    // Switches are compared first, so a change of both kinds counts as the stronger one. A band's
    // type counts as a switch.
    if (a.gate.on != b.gate.on || a.preEq.on != b.preEq.on || a.preShaper.on != b.preShaper.on ||
        !std::ranges::equal(a.preEq.bands, b.preEq.bands, sameSwitches))
        return DetectChange::Switches;
    const bool same = a.gate == b.gate && a.preEq == b.preEq && a.preShaper == b.preShaper;
    return same ? DetectChange::None : DetectChange::Values;
}

void DetectionWatch::pollDetectionChanges()
{
    const int lane = context.currentLane;
    const double nowMs = context.clock.nowMillis();
    // Reading every parameter only shows a change after one has been signalled.
    const auto changes = context.compiler.signalledChanges();
    const bool mayHaveMoved = !changes || std::exchange(seenChanges, changes) != changes || watchedLane != lane;
    if (mayHaveMoved) {
        const auto now = context.compiler.captureParameterSnapshot(lane);
        if (const auto change = compareDetectSnapshots(std::exchange(seen, now), now); change != DetectChange::None) {
            // The enum's order lets a switch outrank a knob that moves after it.
            pending = std::max(pending, change);
            changedAtMs = nowMs;
        }
    }
    // The snapshot above has already replaced the old lane's, so a difference between two lanes is
    // not taken for an edit.
    if (std::exchange(watchedLane, lane) != lane)
        pending = DetectChange::None;
    if (pending == DetectChange::None)
        return;

    const auto state = analyser && !context.isKitInputMode() ? analyser() : Analyser::Absent;
    // Each further change restarts the rest: a knob moved at 1000 and 1200 ms is due at 1500.
    const bool isDue = state == Analyser::Ready && (pending == DetectChange::Switches || nowMs - changedAtMs >= restMs);
    if (isDue || state == Analyser::Absent)
        pending = DetectChange::None;
    if (isDue)
        analyseAgain(lane);
}

} // namespace bt6
