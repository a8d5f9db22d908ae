#pragma once

#include "library/reverb/MorphBankFile.h"

#include <string>
#include <vector>

namespace bt6::starter {

inline constexpr int impulseRate = 48000;

struct NamedImpulse {
    std::string name;
    reverb::ResampledIr response;
};

/// Two rooms, a plate and two halls: the lanes' default reverbs.
std::vector<NamedImpulse> makeReverbs();

/// A wooden shell, a steel shell, a tube and a rattle.
reverb::MorphBank makeMorphBank();

} // namespace bt6::starter
