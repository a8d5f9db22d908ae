#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace bt6::sources {

/// Whether a name holds a word such as "foot" or "pedal".
bool hasPedalWord(std::string_view name);

struct NamedSample {
    int articulation; ///< from 1; 0 for none
    std::string_view name;
};

/// Bit a - 1 is set when articulation a is played with the hi-hat pedal: its name says so, or it has no real name
/// and the names of all its samples say so.
std::uint16_t pedalMaskOf(std::span<const std::string> articulationNames, std::span<const NamedSample> samples);

} // namespace bt6::sources
