/*
 * Supplies the version names, sample labels and per-sample lookups that the legacy reader and its
 * callers share.
 */
#include "sources/legacy/LegacyQub.h"

namespace bt6::fmt {

std::string_view legacyVersionName(LegacyVersion version)
{
    // Indexed by the enum's value, so the order must match `LegacyVersion`. The reader also
    // compares a file's first eight bytes with these names.
    constexpr std::array<std::string_view, 7> names{"Qub_v3.0", "Qub_v3.1", "Qub_v3.2", "Qub_v3.3",
                                                    "Qub_v3.4", "Qub_v3.5", "Qub_v4.0"};
    return names[static_cast<std::size_t>(version)];
}

std::string sampleLabel(std::size_t index)
{
    return "sample " + std::to_string(index + 1);
}

std::vector<float> LegacyQub::nativePeaks() const
{
    std::vector<float> peaks;
    for (const LegacySample& sample : samples)
        peaks.push_back(sample.nativePeak);
    return peaks;
}

std::array<std::int32_t, legacyRooms> LegacyQub::roomLinksOf(std::size_t index,
                                                             std::vector<std::string>& warnings) const
{
    const LegacySample& sample = samples[index];
    std::array<std::int32_t, legacyRooms> links{};
    for (std::size_t room = 0; room < links.size(); ++room) {
        if (!sample.roomUsed[room])
            continue;
        const std::int32_t target = sample.roomLookup[room];
        // Links count from 1, which leaves 0 free for "none". In a set of five samples, a used
        // lookup of 6 stays 0 and adds a warning.
        if (target >= 1 && target <= sampleCount())
            links[room] = target;
        else
            warnings.push_back(sampleLabel(index) + " room " + std::to_string(room + 1) + " lookup " +
                               std::to_string(target) + " out of range: dropped");
    }
    return links;
}

} // namespace bt6::fmt
