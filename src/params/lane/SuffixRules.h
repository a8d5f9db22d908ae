#pragma once

#include "params/Catalogue.h"

#include <optional>
#include <ranges>
#include <vector>

/// A lane's settings travel as values keyed by the lane-free end of the id, and the suffix decides what travels.
namespace bt6::params {

struct SuffixValue {
    std::string suffix;
    float value = 0.0f;

    bool operator==(const SuffixValue&) const = default;
};

using SuffixValues = std::vector<SuffixValue>;

/// The first entry's value.
std::optional<float> findValue(const SuffixValues& values, std::string_view suffix);

bool isPitchFamily(std::string_view suffix) noexcept;
bool isSplitFamily(std::string_view suffix) noexcept;
bool isArticulationOrSplit(std::string_view suffix) noexcept;
bool isKitFamily(std::string_view suffix) noexcept;
bool isStackFamily(std::string_view suffix) noexcept;

/// 0 for "layer1.level" and "layer1.trim", up to 5; -1 for every other suffix.
int layerIndexOfLevelOrTrim(std::string_view suffix) noexcept;

/// The lane's catalogue rows whose suffix passes `takes`, in catalogue order.
inline auto laneRows(int lane, bool (*takes)(std::string_view suffix))
{
    return kParamSpecs |
           std::views::filter([=](const ParamSpec& spec) { return spec.lane == lane && takes(spec.suffix()); });
}

} // namespace bt6::params
