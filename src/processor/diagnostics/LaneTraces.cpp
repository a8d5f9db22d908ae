/*
 * Logs the mixer settings of the lanes and, once a blend control has come to rest, whether its
 * lane can be heard. Digests are rebuilt as text on every call and written when the text differs
 * from the lane's last. The blend watch polls the raw values and keeps a time of last change for
 * each lane, which is cleared when its line is written. audibilityOf supplies the reason shown in
 * that line.
 */
#include "processor/diagnostics/LaneTraces.h"

#include "core/log/Log.h"

namespace bt6::diag {

namespace {

constexpr std::uint16_t blendTrace = 0x0530, digestTrace = 0x0A23;
constexpr double blendSettlesMs = 250.0;

} // namespace

std::string LaneTraces::digestOf(int lane) const
{
    std::vector<std::string> ids;
    if (lane == 0)
        ids = {"input.mode", "original", "master.xfade", "master.plugin.on"};
    // Formatted before the lane's own ids join, so the count covers just the global values in
    // front: 4 for lane 0 and 0 for the others.
    auto line = core::formatTraceLine(digestTrace, {context.instanceNumber(), lane, ids.size()});

    for (const auto suffix : {"blend", "mute", "solo", "gate.on", "synth.on", "synth.solo"})
        ids.push_back(params::laneParamId(lane, suffix));
    for (int layer = 1; layer <= core::layerCount; ++layer)
        for (const auto name : {".level", ".trim", ".mute", ".solo", ".vcurve"})
            ids.push_back(params::laneParamId(lane, "layer" + std::to_string(layer) + name));

    // The line holds values without names, so a reader depends on the order of the ids above. NAN
    // is the fallback for an id without a value, which keeps the later ones in place.
    for (const auto& id : ids)
        core::appendStateValue(line, params::valueOr(context.parameters, id, NAN));
    return line;
}

void LaneTraces::traceDigests()
{
    for (int lane = 0; auto& last : digests)
        if (auto digest = digestOf(lane++); digest != last)
            log::write(last = std::move(digest));
}

bool LaneTraces::isAnySoloed() const
{
    for (int lane = 0; lane < core::laneCount; ++lane)
        if (isOn(lane, "solo"))
            return true;
    return false;
}

// The first reason that holds wins, so the order of the tests matters: a muted lane without an
// instrument gives NoInstrument, and a lane both muted and soloed gives Muted.
Audibility LaneTraces::audibilityOf(int lane) const
{
    using enum Audibility;
    const bool kitMode = context.isKitInputMode();
    if (isOn(params::kGlobal, "original"))
        return OriginalOn;
    if (kit.isKitPreparing())
        return KitPreparing;
    if (kitMode && (kit.pipelineStatus().stemsMissing || kit.stemsBehind()))
        return StemsBehind;
    if (!context.engine.laneInstrument(lane))
        return NoInstrument;
    // Outside kit mode a lane other than the current one is ruled out here, which is why solos on
    // other lanes are tested in kit mode alone.
    if (!kitMode && lane != context.currentLane)
        return NotCurrentLane;
    if (isOn(lane, "mute"))
        return Muted;
    if (kitMode && isAnySoloed() && !isOn(lane, "solo"))
        return OtherLaneSoloed;
    return isOn(lane, "synth.on") && isOn(lane, "synth.solo") ? SynthSoloed : Heard;
}

LaneTraces::LaneTraces(ProcessorContext& shared, const KitSupervisor& kitSupervisor)
    : context(shared), kit(kitSupervisor)
{
    // Looked up once, so that the polling need not build a parameter id for every lane each time.
    for (int lane = 0; lane < core::laneCount; ++lane)
        blendValues[static_cast<std::size_t>(lane)] = &context.rawValue(params::laneParamId(lane, "blend"));
}

void LaneTraces::traceBlendSettled()
{
    const double now = context.clock.nowMillis();
    for (int lane = 0; lane < core::laneCount; ++lane) {
        auto& blend = blends[static_cast<std::size_t>(lane)];
        const float value = blendValues[static_cast<std::size_t>(lane)]->load(std::memory_order_relaxed);
        // On the first call there is no earlier value and value_or supplies the present one, so a
        // start is not taken for a change.
        if (std::exchange(blend.value, value).value_or(value) != value)
            blend.changedAtMs = now;
        // Every change restarts the wait: after changes seen at 0, 100 and 200 ms, the line is due
        // at the first call from 450 on.
        if (!blend.changedAtMs || now - *blend.changedAtMs < blendSettlesMs)
            continue;

        // Without this the same settled value would be logged again on every later call.
        blend.changedAtMs.reset();
        log::trace(blendTrace, {lane, value, audibilityOf(lane), context.inputMode(), context.currentLane.load(),
                                context.engine.laneInstrument(lane) != nullptr, isOn(lane, "mute"), isOn(lane, "solo"),
                                isAnySoloed(), kit.pipelineStatus().state.load(), isOn(params::kGlobal, "original"),
                                isOn(lane, "synth.solo")});
    }
}

} // namespace bt6::diag
