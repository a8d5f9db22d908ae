#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

namespace bt6::lib {

/// What a file's name says of its place in the set that it is imported into.
struct SampleRole {
    int articulation = 1;
    std::optional<std::size_t> roomOf; ///< the direct sample of which this is the room recording
};

/// Words such as "rim" or "flam" name an articulation, as long as some sample is a plain hit: a lane plays the first
/// articulation, which must not be empty. "Snare 3 Room" is the room recording of "Snare 3" or "Snare 3 Close".
std::vector<SampleRole> guessSampleRoles(std::span<const std::string> names);

std::string importedArticulationName(int articulation);

} // namespace bt6::lib
