/*
 * Reads and edits lists in which a missing entry stands for the default. The fit is the exception:
 * once split entries are listed, its absence means 0. An edit that may add a split therefore goes
 * through setOverrideWithFit, which keeps the fit's meaning from changing unnoticed.
 */
#include "state/Overrides.h"

#include <algorithm>

namespace bt6::state {
namespace {

constexpr std::string_view fitSuffix = "art.fit";

bool hasSplitOverride(const params::SuffixValues& values)
{
    return std::ranges::any_of(values, params::isSplitFamily, &params::SuffixValue::suffix);
}

} // namespace

float laneParamDefault(int lane, std::string_view suffix)
{
    return params::defaultValueOf(params::laneParamId(lane, suffix));
}

std::optional<float> laneArtFitDefault(int lane)
{
    const auto* spec = params::findParamSpec(params::laneParamId(lane, fitSuffix));
    // The empty optional tells a lane without this parameter from one whose default is 0.
    return spec != nullptr ? std::optional(spec->defaultValue) : std::nullopt;
}

float overrideValue(const params::SuffixValues& values, int lane, std::string_view suffix)
{
    return params::findValue(values, suffix).value_or(laneParamDefault(lane, suffix));
}

void setOverride(params::SuffixValues& values, std::string_view suffix, float value, float defaultValue)
{
    const auto entry = std::ranges::find(values, suffix, &params::SuffixValue::suffix);
    if (entry == values.end()) {
        if (value != defaultValue)
            values.push_back({std::string(suffix), value});
    } else if (value == defaultValue) {
        values.erase(entry);
    } else {
        entry->value = value;
    }
}

void setOverrideWithFit(params::SuffixValues& values, std::string_view suffix, float value, float defaultValue,
                        std::optional<float> fitDefault)
{
    // The fit has to be taken before the edit, which can change what its absence means. With an
    // empty list and a default of 1 it is 1; adding a split would make it read as 0, so 1 is then
    // written out.
    const float fit = suffix == fitSuffix ? value : effectiveFit(values, fitDefault.value_or(0.0f));
    setOverride(values, suffix, value, defaultValue);
    // This also restores a fit that setOverride has just erased for being the default, as long as
    // splits are listed.
    if (fitDefault && hasSplitOverride(values) && !params::findValue(values, fitSuffix))
        values.push_back({std::string(fitSuffix), fit});
}

float effectiveFit(const params::SuffixValues& values, float fitDefault)
{
    return params::findValue(values, fitSuffix).value_or(hasSplitOverride(values) ? 0.0f : fitDefault);
}

SuffixClass suffixClass(std::string_view suffix) noexcept
{
    // The tests run in this order, and a suffix that none of them claims counts as Strip.
    if (params::isArticulationOrSplit(suffix))
        return SuffixClass::Articulation;
    if (params::isStackFamily(suffix))
        return SuffixClass::Stack;
    return params::isKitFamily(suffix) ? SuffixClass::Kit : SuffixClass::Strip;
}

} // namespace bt6::state
