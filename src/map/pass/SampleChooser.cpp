/*
 * Gives each hit of a lane its level, zone, slot and sample by driving the engine's picker. The
 * picker is seeded from seed and lane and carries its state from hit to hit, so the same hits in
 * the same order are needed to repeat a result.
 */
#include "map/pass/SampleChooser.h"

#include "sources/instrument/Instrument.h"

#include <utility>

namespace bt6::map {

bool isUsable(const Instrument* instrument) noexcept
{
    return instrument != nullptr && instrument->hasSampleData() && instrument->layers.valid;
}

// The settings are held by reference and must outlive the chooser.
SampleChooser::SampleChooser(const Instrument* laneInstrument, const engine::DetectSettings& laneSettings,
                             std::uint64_t seed, int lane) noexcept
    : instrument(isUsable(laneInstrument) ? laneInstrument : nullptr), settings(laneSettings),
      picker(engine::seededPicker(seed, static_cast<std::uint64_t>(lane)))
{}

SampleChoice SampleChooser::choose(const LaneHit& hit) noexcept
{
    const auto& routing = settings.splitRecord;
    const bool zoneGiven = routing.enabled && hit.articulation >= 0 && hit.articulation < routing.zoneCount();

    SampleChoice choice;
    choice.usedAltVelocity = settings.levelMatch && hit.altVelocity > 0.0f;
    choice.level = choice.usedAltVelocity ? hit.altVelocity : hit.strength;
    if (routing.enabled)
        choice.zone = zoneGiven ? hit.articulation : routing.zoneFor(hit.openness);
    // Without a usable instrument the level and zone still stand, while sample and slot stay 0.
    if (instrument == nullptr)
        return choice;

    const auto& layers = instrument->layers;
    const int fallback = engine::SamplePicker::defaultArticulation(layers, settings);
    choice.slot = zoneGiven ? routing.slotForZone(hit.articulation, layers, fallback)
                            : routing.columnForValue(hit.openness, layers, fallback);

    // The picker draws even for a hit whose sample the user chose, so that this choice changes no other.
    picker.addElapsed(hit.position - std::exchange(lastPosition, hit.position));
    const int picked = engine::SamplePicker::pickForHit(layers, settings, picker, choice.level, choice.slot).sampleId;
    const auto exists = [&](int sample) { return sample >= 1 && sample <= instrument->sampleCount; };
    // Samples count from 1, so the default override of 0 falls through to the pick. With 8
    // samples, an override of 9 does too.
    choice.sample = exists(hit.sampleOverride) ? hit.sampleOverride : exists(picked) ? picked : 0;
    return choice;
}

} // namespace bt6::map
