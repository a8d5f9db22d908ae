/*
 * Turns the pair role and name of each output channel into fader columns in one pass from left to
 * right. Roles alone decide which channels pair, and names only label the result. The columns
 * cover the channels in order, without gaps or overlaps.
 */
#include "hosting/PmixColumns.h"

#include <algorithm>

namespace bt6::host {
namespace {

bool endsWith(const std::string& text, std::string_view end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

/// The length of the words that both names start with: their common start, cut back to just after its last space.
std::size_t sharedWords(const std::string& first, const std::string& second)
{
    // "Out 10" and "Out 11" have 5 characters in common, cut back to the 4 of "Out ", so the pair
    // reads "Out 10/11" and not "Out 10/1".
    const auto common =
        static_cast<std::size_t>(std::ranges::mismatch(first, second).in1 - first.begin());
    const auto lastSpace = first.substr(0, common).rfind(' ');
    return lastSpace == std::string::npos ? 0 : lastSpace + 1;
}

} // namespace

std::string pairName(const std::string& first, const std::string& second)
{
    if (endsWith(first, " L") && endsWith(second, " R")) {
        const auto stem = first.substr(0, first.size() - 2);
        // The stems must match too: "A L" and "B R" become "A L/B R".
        if (!stem.empty() && second == stem + " R")
            return stem;
    }
    return first + "/" + second.substr(sharedWords(first, second));
}

std::vector<PmixColumn> buildPmixColumns(std::span<const std::uint8_t> roles, std::span<const std::string> names,
                                         int channelCount)
{
    const int end = std::min({channelCount, static_cast<int>(roles.size()), maxHostedOutputs});
    const auto nameOf = [&](int channel) {
        return channel < static_cast<int>(names.size()) ? names[static_cast<std::size_t>(channel)] : std::string();
    };
    const auto roleOf = [&](int channel) { return static_cast<PairRole>(roles[static_cast<std::size_t>(channel)]); };

    std::vector<PmixColumn> columns;
    for (int channel = 0; channel < end; ++channel) {
        // A first channel that is the last one counted stands alone, even if its partner follows
        // beyond the limit.
        if (roleOf(channel) == PairRole::First && channel + 1 < end && roleOf(channel + 1) == PairRole::Second) {
            columns.push_back({channel, 2, pairName(nameOf(channel), nameOf(channel + 1))});
            ++channel;
        } else {
            columns.push_back({channel, 1, nameOf(channel)});
        }
    }
    return columns;
}

} // namespace bt6::host
