/*
 * Looks up values by suffix and sorts suffixes into families by exact name or by prefix, as plain
 * functions that can serve as the filter for a lane's catalogue rows.
 */
#include "params/lane/SuffixRules.h"

#include <algorithm>

namespace bt6::params {

std::optional<float> findValue(const SuffixValues& values, std::string_view suffix)
{
    const auto found = std::ranges::find(values, suffix, &SuffixValue::suffix);
    return found == values.end() ? std::nullopt : std::optional(found->value);
}

bool isPitchFamily(std::string_view suffix) noexcept
{
    return suffix == "pitch" || suffix == "speed" || suffix == "pitchlock";
}

bool isSplitFamily(std::string_view suffix) noexcept { return suffix.starts_with("split"); }

bool isArticulationOrSplit(std::string_view suffix) noexcept
{
    return suffix.starts_with("art.") || isSplitFamily(suffix);
}

bool isKitFamily(std::string_view suffix) noexcept { return suffix.starts_with("kit."); }

bool isStackFamily(std::string_view suffix) noexcept
{
    return suffix.starts_with("stack1.") || suffix.starts_with("stack2.");
}

int layerIndexOfLevelOrTrim(std::string_view suffix) noexcept
{
    constexpr std::string_view word = "layer";
    // Without the size check, a bare "layer" would be read past its end, and substr would throw
    // out of a noexcept function.
    if (!suffix.starts_with(word) || suffix.size() == word.size())
        return -1;
    // "layer3.trim" gives '3' - '1' = 2. "layer12.trim" gives 0 but leaves "2.trim" as the
    // control, so it returns -1.
    const int layer = suffix[word.size()] - '1';
    const auto control = suffix.substr(word.size() + 1);
    return layer >= 0 && layer < core::layerCount && (control == ".level" || control == ".trim") ? layer : -1;
}

} // namespace bt6::params
