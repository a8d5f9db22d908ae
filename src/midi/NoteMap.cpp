/*
 * Chooses the note and the openness value that a hit sends. A chosen articulation goes before the
 * measured value, and a hit with neither falls back to its lane's own note. `noteFor` builds on
 * `zoneFor`, whose result is an index into the tom or hi-hat notes.
 */
#include "midi/NoteMap.h"

#include "dsp/math/UnitRange.h"
#include "midi/ChannelMessage.h"

#include <algorithm>

namespace bt6::midi {
namespace {

// The values are indices into `hatNotes`, so their order must match it.
enum HatZone { Closed, Half, Open };

bool isIndexOf(const auto& notes, int index)
{
    return index >= 0 && index < std::ssize(notes);
}

float opennessOfZone(int zone, const std::array<float, 2>& splits)
{
    if (zone != Half)
        return zone == Closed ? 0.0f : 1.0f;
    // The lower split is limited first, because it is the lower bound for the other and must not
    // exceed 1.
    const float low = std::clamp(splits[0], 0.0f, 1.0f);
    return (low + std::clamp(splits[1], low, 1.0f)) / 2.0f;
}

} // namespace

void NoteMap::applyPreset(NoteMapPreset chosen) noexcept
{
    if (chosen != NoteMapPreset::Custom)
        *this = {};
    // Set after the reset, which would put it back to `Gm`.
    preset = chosen;
    if (chosen == NoteMapPreset::Sd3 || chosen == NoteMapPreset::Ezd) {
        hatCcInverted = true;
        lanes[core::Lane::Toms].note = 47;
        tomNotes = {41, 43, 47, 48};
    }
}

void NoteMap::setTomSplits(std::array<float, 3> pitchesHz) noexcept
{
    for (auto& pitch : pitchesHz)
        pitch = std::fmin(std::fmax(pitch, lowestTomSplitHz), highestTomSplitHz);
    std::ranges::sort(pitchesHz);
    tomSplits = pitchesHz;
    preset = NoteMapPreset::Custom;
}

std::optional<int> NoteMap::zoneFor(int lane, float value, int articulation) const noexcept
{
    if (lane == core::Lane::Toms && tomAuto) {
        if (isIndexOf(tomNotes, articulation))
            return articulation;
        if (value >= 0.0f)
            return dsp::zoneOfValue(value, tomSplits);
    }
    if (lane == core::Lane::Hat && hatAuto) {
        if (isIndexOf(hatNotes, articulation))
            return articulation;
        // A value on a split belongs to the zone above it. With the default splits, 0.5 is `Half`.
        if (value >= 0.0f)
            return value < hatSplits[0] ? Closed : value < hatSplits[1] ? Half : Open;
    }
    return std::nullopt;
}

LaneNote NoteMap::noteFor(int lane, float value, int articulation) const noexcept
{
    if (!core::isLane(lane))
        return {};
    auto chosen = lanes[lane];
    if (const auto zone = zoneFor(lane, value, articulation))
        chosen.note = lane == core::Lane::Toms ? tomNotes[*zone] : hatNotes[*zone];
    return chosen;
}

std::uint8_t NoteMap::articulationNote(int lane, int articulation) const noexcept
{
    if (!core::isLane(lane))
        return 0;
    // An index outside the list takes the nearest end, unlike in `zoneFor`: 255 gives the open
    // note.
    if (lane == core::Lane::Hat && hatAuto)
        return hatNotes[static_cast<std::size_t>(std::clamp(articulation, 0, 2))];
    if (lane == core::Lane::Toms && tomAuto)
        return tomNotes[static_cast<std::size_t>(std::clamp(articulation, 0, 3))];
    return lanes[lane].note;
}

std::optional<std::uint8_t> NoteMap::hatControllerValue(float openness, int articulation) const noexcept
{
    if (hatAuto && isIndexOf(hatNotes, articulation))
        openness = opennessOfZone(articulation, hatSplits);
    // Written as a negation so that NaN is turned away together with `kNotMeasured`.
    if (!hatCcOn || !(openness >= 0.0f))
        return std::nullopt;
    // An openness of 0.5 gives 63.5, rounded to 64, or 63 when inverted.
    const auto value = dataByte(std::round(openness * kLargestDataByte));
    return hatCcInverted ? kLargestDataByte - value : value;
}

} // namespace bt6::midi
