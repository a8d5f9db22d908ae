/*
 * Turns the ring's records into a scrolling row of cells with hits placed among them. An update
 * drains the ring, moves the ring's frame 0 along the row if the clock had taken over, places the
 * records, and then ties the new end to the time of the newest block. When live audio stays away,
 * the clock pushes the end on with empty cells instead. Places are absolute cell counts; taking
 * away the dropped cells gives an index into the vectors.
 */
#include "engine/status/HitTimeline.h"

#include <cmath>

namespace bt6::engine {
namespace {

constexpr double keptSeconds = 60.0;
constexpr double trimAtSeconds = 120.0;

// The audio counts as stopped after two blocks and a tick of the editor, and no sooner than this.
constexpr double shortestSilenceMs = 150.0;
constexpr double editorTickMs = 34.0;
/// How far the scrolling stays behind the clock, as it does behind the audio.
constexpr double scrollLagMs = 47.0;

} // namespace

// The rate goes in before the reset, which works out its capacity from it. Emptying the ring keeps
// records from before the restart off the new timeline.
void HitTimeline::restart(HitHistoryRing& ring, int sampleRate, double nowMs)
{
    rate = sampleRate;
    ring.records.clear();
    reset(ring, nowMs, ring.frameCount());
    ++updateCount;
}

void HitTimeline::reset(const HitHistoryRing& ring, double nowMs, std::int64_t startFrame)
{
    cell = ring.cellFrames();
    generation = ring.generation();
    const auto capacity = cellsIn(keptSeconds);
    // Shrinking to nothing first blanks the cells; a plain resize would keep the old contents.
    resizeCells(0);
    resizeCells(capacity);
    hits.clear();
    dropped = 0;
    placed = startFrame;
    // Lays the start frame just after the empty minute: at 44100 Hz with cells of 512 frames the
    // capacity is 5167, so a start frame of 200 gives a head of 4967 and lands on cell 5167.
    head = capacity - startFrame;
    sync = shown = {capacity * cell, nowMs, false};
    freeRunning = audioArrived = false;
    ++resetCount;
}

bool HitTimeline::update(HitHistoryRing& ring, int sampleRate, double nowMs, bool live, int blockSize)
{
    rate = sampleRate;
    bool changed = ring.generation() != generation || ring.cellFrames() != cell;
    if (changed)
        reset(ring, nowMs, 0);

    // The records are held back until the newest frame is known, since its time may move the head
    // that they are all placed by.
    pulled.clear();
    std::optional<HistoryFrame> newest;
    ring.records.drain([&](const HitHistoryRecord& record) {
        if (record.generation != generation)
            return;
        pulled.push_back(record);
        if (const auto* frame = std::get_if<HistoryFrame>(&record.content))
            newest = *frame;
    });

    const bool timeKnown = newest && newest->blockTimeUs >= 0;
    const double timeMs = timeKnown ? static_cast<double>(newest->blockTimeUs) / 1000.0 : nowMs;
    if (!newest && live)
        changed |= followClock(nowMs, blockSize);
    // After a gap the newest frame must end where the clock stands: at cell 5300 with a newest
    // index of 99, the head becomes 5200 and the frame fills cell 5299. The head does not move
    // back, so cells already shown stay put.
    if (newest && freeRunning)
        advanceTo(std::llround(cellAt(timeMs)) - newest->index - 1);

    for (const auto& record : pulled)
        std::visit([this](const auto& content) { place(content); }, record.content);
    if (newest) {
        placed = std::max(placed, newest->index + 1);
        sync = shown = {(head + placed) * cell, timeMs, timeKnown};
        freeRunning = false;
    }
    trim();

    changed |= !pulled.empty();
    updateCount += changed ? 1 : 0;
    return changed;
}

bool HitTimeline::followClock(double nowMs, int blockSize)
{
    const double blockMs = blockSize > 0 && rate > 0 ? blockSize * 1000.0 / rate : 0.0;
    // Once begun, free running lasts until a frame arrives or a reset. At 44100 Hz, blocks of 4096
    // frames allow a silence of about 220 ms; blocks of 512 fall under the floor of 150 ms.
    freeRunning = freeRunning || nowMs - shown.timeMs > std::max(shortestSilenceMs, 2.0 * blockMs + editorTickMs);
    if (!freeRunning)
        return false;

    // The lag must not take the end back behind the last audio, hence the lower bound.
    const auto due = std::max(static_cast<std::int64_t>(std::floor(cellAt(nowMs - scrollLagMs))), sync.position / cell);
    const bool moved = advanceTo(due - placed);
    // The shown end keeps to the line through the sync anchor, so position and time advance
    // together at the sample rate.
    if (const auto end = (dropped + std::ssize(frames)) * cell; end > shown.position)
        shown = {end, sync.timeMs + static_cast<double>(end - sync.position) * 1000.0 / rate, sync.fromAudio};
    return moved;
}

void HitTimeline::place(const HistoryFrame& frame)
{
    // Negative when the frame's cell has already been dropped.
    const auto index = head + frame.index - dropped;
    if (index < 0)
        return;
    resizeCells(std::max(std::ssize(frames), index + 1));
    frames[static_cast<std::size_t>(index)] = frame.frame;
    finePeaks[static_cast<std::size_t>(index)] = frame.finePeaks;
    audioArrived = true;
}

void HitTimeline::place(const HistoryHit& hit)
{
    if (const auto position = (head - dropped) * cell + hit.position; position >= 0)
        hits.push_back({position, hit.velocity, hit.onsetIndex});
}

bool HitTimeline::advanceTo(std::int64_t newHead)
{
    if (newHead <= head)
        return false;
    head = newHead;

    const auto window = cellsIn(keptSeconds);
    // When the gap would add a whole window of cells, nothing kept would still be in it. Starting
    // again with one blank window saves growing the vectors by the length of the pause.
    if (head + placed - dropped - std::ssize(frames) >= window) {
        resizeCells(0);
        hits.clear();
        dropped = head + placed - window;
    }
    resizeCells(std::max(std::ssize(frames), head + placed - dropped));
    return true;
}

void HitTimeline::resizeCells(std::int64_t count)
{
    frames.resize(static_cast<std::size_t>(count));
    finePeaks.resize(frames.size());
}

void HitTimeline::trim()
{
    // Trimming at two minutes down to one spares the costly erase at the front from running on
    // each update.
    if (std::ssize(frames) <= cellsIn(trimAtSeconds))
        return;
    const auto removed = std::ssize(frames) - cellsIn(keptSeconds);
    frames.erase(frames.begin(), frames.begin() + removed);
    finePeaks.erase(finePeaks.begin(), finePeaks.begin() + removed);
    // Hits count from the first kept cell, so they shift with it; absolute places hold because the
    // dropped count grows by as much.
    for (auto& hit : hits)
        hit.position -= removed * cell;
    std::erase_if(hits, [](const HistoryHit& hit) { return hit.position < 0; });
    dropped += removed;
}

std::int64_t HitTimeline::cellsIn(double seconds) const noexcept
{
    // The cell size must be set by a reset before this divides by it.
    return std::max<std::int64_t>(1, static_cast<std::int64_t>(rate * seconds / cell));
}

double HitTimeline::cellAt(double timeMs) const noexcept
{
    return ((timeMs - sync.timeMs) * 0.001 * rate + static_cast<double>(sync.position)) / cell;
}

} // namespace bt6::engine
