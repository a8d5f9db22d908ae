/*
 * Measures blocks on the audio thread and passes finished log records through a ring, so no text
 * is worded or written here. A block goes through traceInputBlock first, which takes over the
 * switch and counts the block, and then through traceOutputBlock, which adds its output and
 * decides whether a summary is due. The running sums belong to the time since the last summary and
 * are cleared once it is pushed. Hit events leave with every traced block, while lane states go
 * out just with a summary. All lines of one block begin with the same values, which ties them
 * together.
 */
#include "processor/diagnostics/BlockTracer.h"

#include "sources/instrument/Instrument.h"

namespace bt6::diag {

namespace {

constexpr std::uint16_t blockTrace = 0x0A21, laneEventTrace = 0x0A24, laneStateTrace = 0x0A26;

/// Raises `peak` by the finite samples, and returns how many others there were.
std::int64_t measure(engine::ConstStereoSpan signal, float& peak) noexcept
{
    std::int64_t nonFinite = 0;
    for (const auto channel : {signal.left, signal.right})
        for (const float sample : channel) {
            if (std::isfinite(sample))
                peak = std::max(peak, std::abs(sample));
            else
                ++nonFinite;
        }
    return nonFinite;
}

} // namespace

void BlockTracer::traceInputBlock(engine::ConstStereoSpan input) noexcept
{
    // The switch is read once per block, so the input and output halves of a block agree even if
    // it changes in between. The block that finds it newly off still goes on to the chains, to
    // turn their logs off.
    const bool wasTracing = std::exchange(tracing, enabled.load());
    if (!tracing && !wasTracing)
        return;
    forEachChain(context.engine, [this](int, int, auto& chain) { chain.voices.log().setTracing(tracing); });
    if (!tracing)
        return;

    // noteHits adds to the sums whether or not tracing is on, so hits from the time before would
    // otherwise appear in the first summary.
    if (!wasTracing)
        sums = {};
    ++tracedBlocks;
    measure(input, sums.inputPeak);
}

void BlockTracer::traceOutputBlock(engine::ConstStereoSpan output, const BlockFacts& facts) noexcept
{
    if (!tracing)
        return;
    sums.nonFinite += measure(output, sums.outputPeak);
    sums.frames += output.frames();

    const std::int64_t number = tracedBlocks;
    const double rate = context.usableSampleRate();
    const TraceArgs block{number,
                          facts.position,
                          facts.playing,
                          context.plugin.isNonRealtime(),
                          context.inputMode(),
                          output.frames(),
                          facts.latency,
                          rate,
                          facts.kind};
    // The exchange comes first because || stops at the first true operand, and wasPlaying has to
    // follow every traced block. At a rate of 48000 with blocks of 512 frames, the 94th block
    // reaches 48128 frames and brings the summary.
    const bool emit = std::exchange(wasPlaying, facts.playing) != facts.playing || number == 1 ||
                      static_cast<double>(sums.frames) >= rate;
    if (emit) {
        const auto& follower = context.engine.transport();
        push(blockTrace, block,
             {sums.inputPeak, sums.outputPeak, sums.frames, sums.nonFinite, sums.hits, follower.rewinds.load(),
              follower.stallResets.load(), context.currentLane.load()});
        sums = {};
    }

    // Runs without a due summary too, since the hit traces are drained here block by block.
    forEachChain(context.engine, [&](int lane, int slot, auto& chain) {
        // A fresh copy for every chain; adding to a shared one would pile up the lanes and slots.
        auto head = block;
        head.add(lane);
        head.add(slot);
        collectLaneTrace(head, chain, emit);
    });
    lastFinishedBlock = number;
}

void BlockTracer::collectLaneTrace(const TraceArgs& head, engine::TriggerChain& chain, bool withState) noexcept
{
    auto& log = chain.voices.log();
    lostEvents += static_cast<std::int64_t>(log.traces.drain([&](const engine::HitTrace& hit) {
        TraceArgs event{hit.startFrame, hit.velocity};
        for (const auto& layer : hit.layers)
            for (const TraceValue value : std::initializer_list<TraceValue>{layer.sample, layer.outcome, layer.slot})
                event.add(value);
        push(laneEventTrace, head, event);
    }));
    // The state line takes its note from the instrument's path, so a chain without an instrument
    // has none.
    if (!withState || !chain.instrument())
        return;

    const auto voices = chain.voices.statistics();
    const auto& settings = chain.settings();
    TraceArgs state{voices.sounding,      voices.muted,          voices.largestLevel,         log.steals,
                    log.underruns,        log.refusedVoices,     chain.polarity.isInverted(), chain.routing().enabled,
                    chain.routing().mode, settings.articulation, settings.tracking,           settings.velocityCurve,
                    settings.dynWindowLo, settings.dynWindowHi,  settings.dynInputLo,         settings.dynInputHi};
    for (const auto count : log.outcomeCounts)
        state.add(count);

    // Keeps the file name: in "kits/a/snare.wav" the last separator is at 6, so the name starts at
    // 7. Without a separator npos + 1 wraps to 0 and the whole path stays.
    const std::string_view path = chain.instrument()->path;
    push(laneStateTrace, head, state, path.substr(path.find_last_of("/\\") + 1));
}

void BlockTracer::push(std::uint16_t code, TraceArgs values, const TraceArgs& more, std::string_view note) noexcept
{
    for (const auto value : more.values())
        values.add(value);

    BlockTraceRecord record{code, values};
    // Copies at most 127 characters into the zeroed array, so a terminator remains for the reader,
    // which takes the note as a C string. Line breaks would split the log line.
    std::ranges::replace_copy_if(
        note.substr(0, record.note.size() - 1), record.note.begin(), [](char c) { return c == '\r' || c == '\n'; },
        '_');
    // A full ring costs the record and raises a count; the audio thread does not wait for room.
    if (!records.push(record))
        ++droppedRecords;
}

} // namespace bt6::diag
