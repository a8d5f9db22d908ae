#pragma once

#include "params/lane/SuffixRules.h"

/// Editing a parked lane's values, which list only what differs from the defaults.
namespace bt6::state {

/// The catalogue's default of a lane's parameter; 0 when there is no such parameter.
float laneParamDefault(int lane, std::string_view suffix);

/// The default of "art.fit", which only some lanes have.
std::optional<float> laneArtFitDefault(int lane);

/// The listed value, else the lane parameter's default.
float overrideValue(const params::SuffixValues& values, int lane, std::string_view suffix);

/// Adds or updates the entry, or removes it when `value` is the default.
void setOverride(params::SuffixValues& values, std::string_view suffix, float value, float defaultValue);

/// A list with split points and no "art.fit" reads as fitting switched off, so beside split points this spells
/// out what the fit is.
void setOverrideWithFit(params::SuffixValues& values, std::string_view suffix, float value, float defaultValue,
                        std::optional<float> fitDefault);

/// The "art.fit" that a list stands for.
float effectiveFit(const params::SuffixValues& values, float fitDefault);

/// Which parked record holds a lane parameter.
enum class SuffixClass { Kit, Strip, Articulation, Stack };

SuffixClass suffixClass(std::string_view suffix) noexcept;

} // namespace bt6::state
