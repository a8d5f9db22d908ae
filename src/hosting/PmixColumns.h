#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace bt6::host {

/// The most outputs of a hosted plug-in that are mixed; the rest are silent.
inline constexpr int maxHostedOutputs = 24;

/// How an output channel pairs with its neighbour.
enum class PairRole : std::uint8_t { Single = 0, First = 1, Second = 2 };

/// One fader of the output mix: a channel, or a stereo pair.
struct PmixColumn {
    std::int32_t firstChannel = 0;
    std::int32_t channelCount = 1; ///< 1 or 2
    std::string name;

    bool operator==(const PmixColumn&) const = default;
};

/// Groups the channels, up to the least of `channelCount`, the roles given and `maxHostedOutputs`, into faders: a
/// first channel directly followed by a second forms a pair, every other channel stands alone. A pair of "X L" and
/// "X R" is named X, any other pair "Out 1/2"-like: the second name loses the words that it shares with the first.
std::vector<PmixColumn> buildPmixColumns(std::span<const std::uint8_t> roles, std::span<const std::string> names,
                                         int channelCount);

/// The name of a pair's column.
std::string pairName(const std::string& first, const std::string& second);

} // namespace bt6::host
