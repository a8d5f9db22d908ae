/*
 * Finds the articulations played with the pedal from words in their names, turning to the sample
 * names only where an articulation has a placeholder name.
 */
#include "sources/names/PedalArticulations.h"

#include "sources/names/DrumTypeGuess.h"

#include <algorithm>

namespace bt6::sources {
namespace {

constexpr std::string_view pedalWords[]{"stomp", "stomps", "foot", "feet", "pedal", "pedals", "chick", "chicks"};

// `nameWords` drops digits, so "Art 3" and "12" both count as placeholders.
bool isPlaceholder(std::string_view name)
{
    const auto words = lib::nameWords(name, true);
    return words.empty() || (words.size() == 1 && words.front() == "art");
}

bool allSamplesSayPedal(int articulation, std::span<const NamedSample> samples)
{
    // Without this flag, an articulation that has no samples would count as pedal.
    bool any = false;
    for (const NamedSample& sample : samples) {
        if (sample.articulation != articulation)
            continue;
        if (!hasPedalWord(sample.name))
            return false;
        any = true;
    }
    return any;
}

} // namespace

bool hasPedalWord(std::string_view name)
{
    // Camel splitting finds "foot" in "HHFoot".
    const auto words = lib::nameWords(name, true);
    return std::ranges::find_first_of(words, pedalWords) != words.end();
}

std::uint16_t pedalMaskOf(std::span<const std::string> articulationNames, std::span<const NamedSample> samples)
{
    unsigned mask = 0;
    for (std::size_t i = 0; i < articulationNames.size(); ++i) {
        const std::string& name = articulationNames[i];
        // Samples number articulations from 1, mask bits from 0.
        if (hasPedalWord(name) || (isPlaceholder(name) && allSamplesSayPedal(static_cast<int>(i) + 1, samples)))
            mask |= 1u << i;
    }
    return static_cast<std::uint16_t>(mask);
}

} // namespace bt6::sources
