#pragma once

#include <cstdint>
#include <string_view>

namespace bt6::lib {

enum class DrumType : std::uint8_t { Kick, Snare, HiHat, Tom, Cymbal, Unknown };

/// The word that a sample set stores: "kick", "snare", "hh", "tom", "cymbal" or "unknown".
const char* drumTypeName(DrumType type);

/// Reads a stored word, and the other spellings that sets have used. Case matters.
DrumType parseDrumType(std::string_view word);

} // namespace bt6::lib
