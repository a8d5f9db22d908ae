/*
 * Mixes a synth voice over the rendered samples of a lane, triggering it from hits or from lead
 * events that run ahead of them. Each block first scales or clears the samples, then fires the
 * lead events, then the hits that no lead event has covered. Preparing comes before configuring,
 * which turns milliseconds into frames at the stored rate.
 */
#include "engine/lane/SynthLayer.h"

#include "engine/Ramps.h"

#include <cmath>
#include <utility>

namespace bt6::engine {

void SynthLayer::prepare(double rate, std::uint64_t seed) noexcept
{
    sampleRate = rate;
    voice.prepare(rate, seed);
    sampleLevel = restingRamp(1.0f, rate);
    // The first block after this jumps to the configured level instead of ramping from 1.
    levelSnaps = true;
}

void SynthLayer::configure(const SynthParams& params, bool canLead) noexcept
{
    voice.configure(params);
    on = params.on;
    solo = params.solo;
    // One signed offset gives either a delay or a lead: at 48000 Hz, -10 ms makes -480, so the
    // delay is 0 and the lead 480, or 0 without look-ahead.
    const auto offset = static_cast<int>(std::lround(params.sound.offsetMs * 0.001 * sampleRate));
    delayFrames = std::max(0, offset);
    leadFrames = canLead ? std::max(0, -offset) : 0;
    sampleLevel.setTarget(on ? 1.0f - std::clamp(params.mix, 0.0f, 1.0f) : 1.0f);
}

void SynthLayer::reset() noexcept
{
    voice.reset();
    leadEvents.clear();
    started.clear();
}

bool SynthLayer::hasLeadFor(SynthLeadKey key) const noexcept
{
    const auto holdsKey = [key](const auto& events) {
        return std::ranges::count(events, key, &SynthLeadEvent::key) > 0;
    };
    return holdsKey(leadEvents) || holdsKey(started);
}

bool SynthLayer::process(std::span<const HitRecord> hits, std::int64_t blockStart, StereoSpan samples,
                         bool silent) noexcept
{
    if (std::exchange(levelSnaps, false))
        sampleLevel.snapTo(sampleLevel.target());
    // A resting gain clears the block or leaves it alone; a moving one is not followed.
    silent = (silent && !sampleLevel.isMoving()) || sampleLevel.restsAt(0.0f);
    applyRamp(sampleLevel, samples);
    if (isSoloed()) {
        samples.clear();
        silent = true;
    }
    if (on) {
        buildSynthTriggers(hits, blockStart);
        voice.render(samples.left, samples.right);
        silent = false;
    }
    // Cleared even while the synth is off, so that old events cannot fire once it is on.
    leadEvents.clear();
    return silent;
}

void SynthLayer::buildSynthTriggers(std::span<const HitRecord> hits, std::int64_t blockStart) noexcept
{
    // An event is kept until its play position has passed, as its hit may come blocks later.
    started.eraseIf([blockStart](const SynthLeadEvent& event) { return event.playPos < blockStart; });
    for (const auto& event : leadEvents) {
        voice.trigger(event.blockOffset, std::clamp(event.velocity, 0.0f, 1.0f));
        started.pushDroppingOldest(event);
    }
    for (const auto& hit : hits) {
        // Each match uses up its event, so a second hit with an equal key triggers the voice
        // itself.
        if (const auto* led = std::ranges::find(started, SynthLeadKey::of(hit), &SynthLeadEvent::key);
            led != started.end())
            started.erase(led);
        else
            voice.trigger(hit.blockOffset + delayFrames, std::clamp(hit.velocity, 0.0f, 1.0f));
    }
}

} // namespace bt6::engine
