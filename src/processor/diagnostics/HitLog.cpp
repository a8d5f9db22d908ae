/*
 * Carries voice starts from the audio thread to the log and times the first hit after a new sample
 * set. collect() gathers the starts from the chains into a ring, which trace() empties. The timing
 * is a small state machine for each lane in one atomic: awaitFirstHit arms it, the audio thread
 * replaces the mark with a time, and trace() writes that time and closes it.
 */
#include "processor/diagnostics/HitLog.h"

#include "core/log/Log.h"
#include "processor/diagnostics/BlockTracer.h"

namespace bt6::diag {

namespace {

constexpr std::uint16_t firstHitTrace = 0x0203, voiceTrace = 0x0520;
constexpr int ownChainSlot = 255;

} // namespace

void HitLog::awaitFirstHit(int lane, double requestedAtMs, double installedAtMs) noexcept
{
    auto& first = firstHits[static_cast<std::size_t>(lane)];
    first.requestedAtMs = requestedAtMs;
    first.installedAtMs = installedAtMs;
    // Set last, since it arms the lane: a hit may be stamped from here on, and its time is
    // measured against the two above.
    first.atMs = FirstHit::awaited;
}

void HitLog::collect(std::span<const engine::HitReport> hits) noexcept
{
    for (const auto& hit : hits) {
        // Renewed for every hit because a failed exchange overwrites it. The exchange succeeds
        // only on an armed lane, so later hits leave the first time as it is.
        double awaited = FirstHit::awaited;
        firstHits[hit.lane].atMs.compare_exchange_strong(awaited, context.clock.nowMillis());
    }

    core::PerLane<std::optional<float>> inputPeaks;
    forEachPlayingChain(context.engine, [&](int lane, int slot, engine::TriggerChain& chain) {
        lost += chain.voices.log().starts.drain([&](const engine::VoiceStart& voice) {
            auto& peak = inputPeaks[static_cast<std::size_t>(lane)];
            // Read at most once per lane in a call, and just when a voice has started; the lane's
            // other voices share it.
            if (!peak)
                peak = context.engine.lane(lane).recentInputPeak();
            lost += !records.push({lane, slot < 0 ? ownChainSlot : slot, *peak, voice});
        });
    });
}

void HitLog::trace()
{
    for (int lane = 0; auto& first : firstHits) {
        // Both marks, -1 and 0, fail the test for a positive time. A request at 1000, installed at
        // 1200 and hit at 1500, is logged as 500 and 300.
        if (double at = first.atMs; at > 0.0 && first.atMs.compare_exchange_strong(at, FirstHit::traced))
            log::trace(firstHitTrace, {lane, at - first.requestedAtMs, at - first.installedAtMs});
        ++lane;
    }

    records.drain([this](const HitLogRecord& record) {
        const auto& voice = record.voice;
        // Taking the count of losses resets it, so a line tells what was lost since the one
        // before. Without a new voice the count waits.
        log::trace(voiceTrace,
                   {context.inputMode(), record.lane, record.slot, record.inputPeak, voice.startFrame, voice.sample,
                    voice.layer, voice.level, voice.sendGain, voice.trackingGain, voice.curveGain, voice.layerGain,
                    voice.gain, context.laneValue(record.lane, "blend"), lost.exchange(0)});
    });
}

} // namespace bt6::diag
