/*
 * Gathers captured audio on each tick, searches a copy of it for hits on a worker, and hands those
 * hits over on a later tick. The worker uses only its own Scan, so the live buffer can grow and be
 * trimmed meanwhile. Positions count frames from the front of a buffer, and the running count of
 * dropped frames converts those of the copy into those of the live one. Stopping leads through a
 * last scan before the state is idle.
 */
#include "ui/qubedit/capture/LiveCapture.h"

#include <algorithm>

namespace bt6::ui::qubedit {
namespace {

std::int64_t framesOf(double seconds, double rate)
{
    return static_cast<std::int64_t>(rate * seconds);
}

} // namespace

LiveCapture::LiveCapture() = default;

LiveCapture::~LiveCapture()
{
    disarm();
    scanner.stop();
}

bool LiveCapture::start(Hooks next, double sampleRate)
{
    if (!next.arm || !next.drain)
        return false;
    finishScan();
    scan.reset();
    hooks = std::move(next);
    rate = sampleRate;
    audio.clear();
    takenUpTo = 0;
    dropped = 0;
    state = State::Listening;
    armed = true;
    hooks.arm(true);
    return true;
}

void LiveCapture::disarm()
{
    if (!armed)
        return;
    armed = false;
    if (hooks.arm)
        hooks.arm(false);
}

void LiveCapture::stop()
{
    if (state != State::Listening)
        return;
    disarm();
    state = State::Finishing;
}

void LiveCapture::finishScan()
{
    scanner.stop();
}

void LiveCapture::dropOldest()
{
    // Trimming waits until the slack is used up, so the erase at the front, which moves the whole
    // buffer, stays rare. At 48000 Hz nothing goes until the size passes 3120000 frames; then it
    // falls to 2880000.
    const std::int64_t keep = framesOf(keptSeconds, rate);
    const std::int64_t slack = framesOf(slackSeconds, rate);
    const auto size = static_cast<std::int64_t>(audio.size());
    if (size <= keep + slack)
        return;
    const std::int64_t gone = size - keep;
    audio.erase(audio.begin(), audio.begin() + static_cast<std::ptrdiff_t>(gone));
    dropped += gone;
    takenUpTo = std::max<std::int64_t>(0, takenUpTo - gone);
}

void LiveCapture::startScan(std::int64_t to, bool last)
{
    auto next = std::make_shared<Scan>();
    next->audio = std::make_shared<const std::vector<float>>(audio);
    next->sampleRate = rate;
    next->droppedBefore = dropped;
    next->to = to;
    next->last = last;
    scan = next;
    // The lambda holds its own reference to the scan. The release store comes after the hits are
    // written and pairs with the acquire load in takeScan.
    scanner.start("bt6 capture scan", [next] {
        logic::HitFinder finder;
        next->hits = finder.findHits(*next->audio, next->sampleRate);
        next->done.store(true, std::memory_order_release);
    });
}

std::int32_t LiveCapture::takeScan(const AddHits& add)
{
    if (!scan || !scan->done.load(std::memory_order_acquire))
        return 0;
    scanner.stop();
    const std::shared_ptr<Scan> finished = std::move(scan);
    // The buffer may have lost its oldest frames since the copy: move the hits and the limit with it.
    const std::int64_t shift = dropped - finished->droppedBefore;
    // Hits that began in frames dropped since the copy are discarded. With a shift of 1000, a hit
    // at 900 to 1500 goes and one at 1200 to 1500 becomes 200 to 500.
    std::vector<logic::FoundHit> hits;
    for (logic::FoundHit& hit : finished->hits)
        if (hit.start >= shift) {
            hit.start -= shift;
            hit.end -= shift;
            hits.push_back(std::move(hit));
        }
    const std::int64_t to = finished->to < 0 ? -1 : finished->to - shift;
    const std::int32_t added = add ? add(audio, static_cast<std::int32_t>(rate), hits, takenUpTo, to, takenUpTo) : 0;
    if (finished->last) {
        state = State::Idle;
        audio.clear();
        audio.shrink_to_fit();
    }
    return added;
}

std::int32_t LiveCapture::tick(const AddHits& add)
{
    if (state == State::Idle)
        return 0;
    if (state == State::Listening) {
        hooks.drain(audio);
        dropOldest();
    }
    // A finished scan is taken before the next one starts, so at most one is pending.
    const std::int32_t added = takeScan(add);
    if (scan || state == State::Idle)
        return added;
    const auto size = static_cast<std::int64_t>(audio.size());
    if (state == State::Finishing) {
        if (audio.empty())
            state = State::Idle;
        else
            startScan(-1, true);
    } else if (size >= framesOf(leastSeconds, rate)) {
        startScan(size - framesOf(ringingSeconds, rate), false);
    }
    return added;
}

} // namespace bt6::ui::qubedit
