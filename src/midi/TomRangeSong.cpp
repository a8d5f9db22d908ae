/*
 * Turns tom hits into pitches and relative places for drawing, and fills in default toms when no
 * fit was found.
 */
#include "midi/TomRangeSong.h"

#include <algorithm>

namespace bt6::ui::midiview::tomranges {

Song makeSong(std::span<const TomHit> hits, const std::optional<Toms>& fit, bool mapActive, bool liveInput)
{
    Song song{
        .mapActive = mapActive, .liveInput = liveInput, .fitFound = fit.has_value(), .toms = fit.value_or(Toms{})};
    // The search for the earliest and latest hit needs at least one.
    if (hits.empty())
        return song;

    const auto [earliest, latest] = std::ranges::minmax(hits, {}, &TomHit::position);
    const auto span = static_cast<double>(latest.position - earliest.position);
    for (const TomHit& hit : hits) {
        song.hitPitches.push_back(hit.pitchHz);
        // Positions 100, 300 and 500 give 0, 0.5 and 1; hits that all share one position go in the
        // middle.
        song.hitPlaces.push_back(span > 0.0 ? static_cast<float>((hit.position - earliest.position) / span) : 0.5f);
    }
    return song;
}

} // namespace bt6::ui::midiview::tomranges
