#pragma once

#include "format/head/Features.h"

// Each drum class has six rules, one for each tag by which the library describes its sounds. Any thread.
namespace bt6::lib {

/// Bit i is set when rule i holds; 0 for an unknown type.
std::uint32_t matchArticulationRules(const FeatureVector& features, DrumType type) noexcept;

/// The rule that is missed by least; -1 when none may stand in.
int nearestArticulationRule(const FeatureVector& features, DrumType type) noexcept;

/// The rules that hold, or else the nearest one.
std::uint32_t characterBits(const FeatureVector& features, DrumType type) noexcept;

} // namespace bt6::lib
