/*
 * Copies new meter columns and scope samples from the engine's rings into a sink, with one running
 * cursor per ring. A cursor counts entries since the ring began, so the distance to the write
 * count is what remains to be read. The constructor attaches a reader to each lane's history and
 * the destructor detaches it, which is why the engine must outlive this object.
 */
#include "ui/editor/mix/ScopeReader.h"

namespace bt6::ui::editor {
namespace {

template <std::size_t channels, typename Deliver>
void drainColumns(const dsp::ColumnMeter<channels>& meter, std::uint64_t& cursor, Deliver deliver)
{
    const auto end = meter.writeCount();
    // Starts at the oldest entry still held. With 1000 written, a cursor of 100 and a history of
    // 256, min(900, 256) puts the start at 744. With nothing new the distance is 0 and the loop
    // does not run.
    for (cursor = end - std::min<std::uint64_t>(end - cursor, meter.historyLength); cursor < end; ++cursor)
        deliver(meter.entry(cursor));
}

template <typename Deliver>
void drainSamples(const dsp::ScopeRing& ring, std::uint64_t& cursor, Deliver deliver)
{
    std::array<float, 1024> chunk;
    const auto end = ring.writeCount();
    for (cursor = end - std::min<std::uint64_t>(end - cursor, ring.length); cursor < end;) {
        // 2500 waiting samples go out as blocks of 1024, 1024 and 452. Each block reuses `chunk`,
        // so the sink must not keep the span.
        const auto block = std::span(chunk).first(std::min<std::size_t>(end - cursor, chunk.size()));
        for (float& sample : block)
            sample = ring.sample(cursor++);
        deliver(block);
    }
}

/// No view shows the untouched input, which is the first channel.
mix::LaneScopeSink::Event withoutInput(const std::array<float, 7>& column)
{
    mix::LaneScopeSink::Event event;
    std::copy(column.begin() + 1, column.end(), event.begin());
    return event;
}

} // namespace

ScopeReader::ScopeReader(engine::DrumEngine& source) : engine(source)
{
    for (int lane = 0; lane < core::laneCount; ++lane)
        engine.lane(lane).effects.history.attachReader();
}

ScopeReader::~ScopeReader()
{
    for (int lane = 0; lane < core::laneCount; ++lane)
        engine.lane(lane).effects.history.detachReader();
}

void ScopeReader::drainInto(mix::LaneScopeSink& sink)
{
    for (int lane = 0; lane < core::laneCount; ++lane) {
        const auto& history = engine.lane(lane).effects.history;
        auto& read = lanes[lane];
        drainColumns(history.first, read.preEvents, [&](const auto& column) { sink.pushPreEvent(lane, withoutInput(column)); });
        drainColumns(history.second, read.postEvents, [&](const auto& column) { sink.pushPostEvent(lane, column); });
        drainSamples(history.scopeA, read.preSamples, [&](auto block) { sink.pushPreSamples(lane, block); });
        drainSamples(history.scopeB, read.postSamples, [&](auto block) { sink.pushPostSamples(lane, block); });
    }
    drainColumns(engine.mixer().peakHistory(), master, [&](const auto& column) { sink.pushMasterLevel(column[0]); });
}

void ScopeReader::skipToNow()
{
    for (int lane = 0; lane < core::laneCount; ++lane) {
        const auto& history = engine.lane(lane).effects.history;
        // The order follows the fields of `Cursors`. The next drain then delivers only what is
        // written from here on.
        lanes[lane] = {history.first.writeCount(), history.second.writeCount(), history.scopeA.writeCount(),
                       history.scopeB.writeCount()};
    }
    master = engine.mixer().peakHistory().writeCount();
}

} // namespace bt6::ui::editor
