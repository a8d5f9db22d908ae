#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

namespace bt6::lib {

/// What a file's name says of its place in the set that it is imported into.
struct SampleRole {
    int articulation = 1;
    bool isRoom = false;               ///< recorded on the room microphone
    std::optional<std::size_t> roomOf; ///< the direct sample of which this is the room recording
    std::string unpaired;              ///< of a room without a direct sample: why its name fits none
};

/// Words such as "rim" or "flam" name an articulation, as long as some sample is a plain hit: a lane plays the first
/// articulation, which must not be empty. A name with the word "room" is a room recording; the room matcher pairs it
/// by name with a direct sample of its articulation ("Snare 3 Room" with "Snare 3" or "Snare 3 Close"), and leaves
/// it without one when no name fits for sure.
std::vector<SampleRole> guessSampleRoles(std::span<const std::string> names);

std::string importedArticulationName(int articulation);

} // namespace bt6::lib
