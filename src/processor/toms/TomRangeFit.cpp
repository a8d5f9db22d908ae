/*
 * Fits note zones to the toms heard in a song: it turns the usable pitches into semitones, has
 * `findClusters` group them, gives each cluster a zone and places the splits between zones in the
 * gaps between clusters. Work is in semitones, where equal steps are equal intervals, and the
 * results go back to Hz. With fewer than two clusters there is nothing to part, and the fit stays
 * invalid with only its pitch count set.
 */
#include "processor/toms/TomRangeFit.h"

#include "midi/NoteMap.h"
#include "processor/toms/TomClusters.h"

#include <algorithm>
#include <cmath>

namespace bt6 {

namespace {

constexpr double referenceHz = 60.0;
constexpr float lowestTomHz = 68.0f;
constexpr float lowestSplitHz = midi::NoteMap::lowestTomSplitHz, highestHz = midi::NoteMap::highestTomSplitHz;

/// Two toms play the floor and the high tom; a third plays the mid tom.
constexpr std::array<std::array<int, TomRangeFit::mostToms>, 3> zonesOfTwoOrMore{{{0, 3}, {0, 2, 3}, {0, 1, 2, 3}}};

double semitonesOf(double hz)
{
    // 60 Hz is 0 and 120 Hz is 12.
    return 12.0 * std::log2(hz / referenceHz);
}

float hzOf(double semitones)
{
    return static_cast<float>(referenceHz * std::exp2(semitones / 12.0));
}

/// Places the splits that part two neighbouring toms: one more than there are unused zones between them.
void placeSplits(const Cluster& lower, const Cluster& upper, std::span<double> splits)
{
    constexpr double widestMargin = 0.05, crowdedSpacing = 0.3;

    const double valley = lower.valleyAbove;
    // The gap runs from the highest hit of the lower tom to the lowest hit of the upper one, cut
    // to the range allowed for splits.
    const double from = std::max(semitonesOf(lowestSplitHz), lower.members.empty() ? valley : lower.members.back());
    const double to = std::min(semitonesOf(highestHz), upper.members.empty() ? valley : upper.members.front());
    const auto count = static_cast<double>(splits.size());

    for (double i = 0.0; double& split : splits) {
        if (from >= to) {
            // No gap is left within the range, so the splits stand around the valley: three of
            // them at -0.3, 0 and +0.3 semitones from it.
            split = valley + (i - (count - 1.0) / 2.0) * crowdedSpacing;
        } else if (splits.size() == 1) {
            // At most a quarter of the gap, so the bounds of the clamp cannot cross. A gap from
            // 5.0 to 5.1 gives 0.025 and holds the split between 5.025 and 5.075.
            const double margin = std::min((to - from) / 4.0, widestMargin);
            split = std::clamp(valley, from + margin, to - margin);
        } else {
            // Three splits in a gap from 4 to 12 fall at 6, 8 and 10.
            split = from + (i + 1.0) * (to - from) / (count + 1.0);
        }
        ++i;
    }
}

} // namespace

TomRangeFit fitTomRanges(std::span<const float> pitchesHz)
{
    std::vector<double> pitches;
    for (const float hz : pitchesHz)
        if (hz >= lowestTomHz && hz <= highestHz)
            pitches.push_back(semitonesOf(hz));
    std::ranges::sort(pitches);

    TomRangeFit fit;
    fit.valueCount = static_cast<int>(pitches.size());
    const auto clusters = findClusters(pitches);
    if (clusters.size() < 2)
        return fit;

    fit.valid = true;
    fit.clusterCount = static_cast<int>(clusters.size());
    fit.zones = zonesOfTwoOrMore[clusters.size() - 2];

    std::array<double, TomRangeFit::mostToms - 1> splits{};
    for (std::size_t i = 0; i < clusters.size(); ++i) {
        fit.centresHz[i] = hzOf(clusters[i].centre);
        fit.sizes[i] = static_cast<int>(clusters[i].members.size());
        // Split `z` parts zones `z` and `z + 1`. Three toms in zones 0, 2 and 3 thus fill splits 0
        // and 1 from the first pair and split 2 from the second.
        if (i > 0)
            placeSplits(clusters[i - 1], clusters[i],
                        {splits.begin() + fit.zones[i - 1], splits.begin() + fit.zones[i]});
    }

    constexpr double leastSpacing = 0.001;
    double previous = -HUGE_VAL;
    for (std::size_t i = 0; i < splits.size(); ++i) {
        // Keeps the splits ascending when several are clamped to the lowest limit. The last clamp
        // puts the allowed range before the spacing.
        previous = std::max(std::clamp(splits[i], semitonesOf(lowestSplitHz), semitonesOf(highestHz)),
                            previous + leastSpacing);
        fit.splitsHz[i] = std::clamp(hzOf(previous), lowestSplitHz, highestHz);
    }
    return fit;
}

} // namespace bt6
