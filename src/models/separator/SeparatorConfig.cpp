/*
 * Builds the standard network shape and derives each band's first bin from the band widths.
 */
#include "models/separator/SeparatorConfig.h"

#include "models/Stems.h"

#include <numeric>

namespace bt6::kitsense {

SeparatorConfig SeparatorConfig::standard()
{
    struct Run {
        std::size_t bands;
        int width;
    };
    // These make 64 bands whose widths add up to 2049, the default `bands` and `bins`.
    constexpr Run runs[] = {{8, 6}, {5, 10}, {7, 14}, {8, 22}, {11, 36}, {8, 44}, {8, 52}, {8, 60}, {1, 33}};

    std::vector<int> widths;
    for (const Run& run : runs)
        widths.insert(widths.end(), run.bands, run.width);

    SeparatorConfig config;
    config.setBands(widths);
    config.sources = separatedCount;
    return config;
}

void SeparatorConfig::setBands(std::span<const int> widths)
{
    bands = static_cast<int>(widths.size());
    bandWidths.assign(widths.begin(), widths.end());
    bandStarts.resize(widths.size());
    // Each start is the sum of the widths before it: 6, 6, 10 gives 0, 6, 12.
    std::exclusive_scan(widths.begin(), widths.end(), bandStarts.begin(), 0);
}

} // namespace bt6::kitsense
