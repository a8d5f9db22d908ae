/*
 * Groups sorted tom pitches into at most four clusters. Six or more pitches are smoothed into a
 * `Density`, whose peaks `PeakClusters` takes as candidates and merges until the doubtful and the
 * crowded ones are gone; fewer are parted at wide gaps by `clustersByGaps`. Both ways keep each
 * pitch in some cluster, since merging only removes a boundary. The members are views of the
 * caller's array, which must be in ascending order and outlive the result.
 */
#include "processor/toms/TomClusters.h"

#include "processor/toms/TomRangeFit.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <optional>

namespace bt6 {

namespace {

using Pitches = std::span<const double>;

constexpr std::size_t mostClusters = TomRangeFit::mostToms;
constexpr std::size_t fewestForHistogram = 6;
constexpr double tomSpacingSemitones = 1.5; ///< what is further apart than this is not one tom

/// The pitches as a smoothed histogram.
class Density {
public:
    explicit Density(Pitches pitches)
    {
        // 32 bins are 1.6 semitones, four sigmas, beyond which a pitch adds next to nothing.
        // Cutting the curve there also leaves exact zeros between distant toms, which
        // `valleyBetween` sees as one plateau.
        constexpr int reach = 32;
        constexpr double sigmaSemitones = 0.4;

        std::array<int, binCount> counts{};
        for (const double pitch : pitches)
            ++counts[static_cast<std::size_t>(binOf(pitch))];

        for (int bin = 0; bin < binCount; ++bin)
            for (int to = std::max(bin - reach, 0); to <= std::min(bin + reach, binCount - 1); ++to) {
                const double distance = (to - bin) * binSemitones / sigmaSemitones;
                heights[static_cast<std::size_t>(to)] +=
                    counts[static_cast<std::size_t>(bin)] * std::exp(-0.5 * distance * distance);
            }
    }

    static int binOf(double pitch)
    {
        // A pitch outside the histogram's range counts in its first or last bin.
        return std::clamp(static_cast<int>(std::lround((pitch - lowestPitch) / binSemitones)), 0, binCount - 1);
    }
    static double pitchOf(int bin) { return bin * binSemitones + lowestPitch; }

    double operator[](int bin) const
    {
        // Zero outside the range lets a plateau at either edge count as a peak.
        return bin >= 0 && bin < binCount ? heights[static_cast<std::size_t>(bin)] : 0.0;
    }

    /// The middle of each plateau that stands above both its sides.
    std::vector<int> peaks() const
    {
        std::vector<int> found;
        for (int first = 0; first < binCount;) {
            const int last = endOfPlateau(first, binCount);
            if ((*this)[first] > std::max((*this)[first - 1], (*this)[last + 1]))
                found.push_back((first + last) / 2);
            first = last + 1;
        }
        return found;
    }

    /// The middle of the first lowest plateau strictly between two bins.
    int valleyBetween(int below, int above) const
    {
        // Neighbouring bins have none between them, so the lower one serves as the valley.
        if (below + 1 >= above)
            return (below + above) / 2;
        // With single pitches at bins 100 and 200, the heights are zero from 133 to 167 and the
        // valley is bin 150.
        const auto lowest = std::min_element(heights.begin() + below + 1, heights.begin() + above);
        const int first = static_cast<int>(lowest - heights.begin());
        return (first + endOfPlateau(first, above)) / 2;
    }

private:
    // 681 bins of 0.05 semitones span -2 to 32 semitones.
    static constexpr int binCount = 681;
    static constexpr double binSemitones = 0.05, lowestPitch = -2.0;

    int endOfPlateau(int bin, int limit) const
    {
        while (bin + 1 < limit && (*this)[bin + 1] == (*this)[bin])
            ++bin;
        return bin;
    }

    std::array<double, binCount> heights{};
};

/// The first index below `count` with the smallest cost; those without a cost are passed over.
std::optional<std::size_t> cheapest(std::size_t count, const auto& costOf)
{
    std::optional<std::size_t> best;
    double bestCost = 0.0;
    // The strict comparison keeps the first index on a tie.
    for (std::size_t i = 0; i < count; ++i)
        if (const std::optional<double> cost = costOf(i); cost && (!best || *cost < bestCost)) {
            best = i;
            bestCost = *cost;
        }
    return best;
}

// The two views must lie next to each other in one array, `lower` first, because only the size of
// `upper` is used.
Pitches joined(Pitches lower, Pitches upper)
{
    return {lower.data(), lower.size() + upper.size()};
}

/// Starts from one cluster for each peak of the density, and merges away those that are no tom of their own.
class PeakClusters {
public:
    explicit PeakClusters(Pitches sorted) : pitches(sorted), density(sorted), peaks(density.peaks())
    {
        for (std::size_t i = 0; i + 1 < peaks.size(); ++i)
            valleys.push_back(density.valleyBetween(peaks[i], peaks[i + 1]));

        // The order matters: peaks with too few hits go first, so that they neither count in the
        // octave test nor pull neighbours together in the last step.
        removeWeakestWhile([this](std::size_t i) { return support(i) < leastSupport() && !isLonePair(i); });
        removeWeakestWhile([this](std::size_t i) { return isOctaveGhost(i); });
        mergeCloseNeighbours();
    }

    std::vector<Cluster> clusters() const
    {
        std::vector<Cluster> result;
        auto first = pitches.begin();
        for (std::size_t i = 0; i < peaks.size(); ++i) {
            const double valley = i < valleys.size() ? Density::pitchOf(valleys[i]) : HUGE_VAL;
            // A pitch exactly on a valley goes to the upper cluster. The last cluster has an
            // infinite valley and takes all that is left.
            const auto end = std::ranges::lower_bound(pitches, valley);
            result.push_back({centre(i), valley, {std::exchange(first, end), end}});
        }
        return result;
    }

private:
    double centre(std::size_t i) const { return Density::pitchOf(peaks[i]); }

    Pitches within(double low, double high) const
    {
        return {std::ranges::lower_bound(pitches, low), std::ranges::upper_bound(pitches, high)};
    }

    // Support counts the hits within a semitone of the peak, not all those between its valleys.
    Pitches core(std::size_t i) const { return within(centre(i) - 1.0, centre(i) + 1.0); }
    double support(std::size_t i) const { return static_cast<double>(core(i).size()); }
    // Up to 50 pitches the least is 3; with 120 it is 8, as 7.2 is rounded up.
    double leastSupport() const { return std::max(3.0, std::ceil(0.06 * static_cast<double>(pitches.size()))); }

    /// In a song with few tom hits, two that agree and stand apart make a tom.
    bool isLonePair(std::size_t i) const
    {
        constexpr std::size_t fewHits = 12;
        constexpr double agreementSemitones = 0.75;
        const auto pair = core(i);
        return pitches.size() <= fewHits && pair.size() == 2 && pair[1] - pair[0] <= agreementSemitones &&
               within(pair[0] - tomSpacingSemitones, pair[1] + tomSpacingSemitones).size() == 2;
    }

    /// The pitch tracker sometimes errs by an octave.
    bool isOctaveGhost(std::size_t i) const
    {
        // The other peak may be an octave above or below, give or take half a semitone. Against 12
        // hits, a peak with 3 is a ghost and one with 4 is not.
        for (std::size_t other = 0; other < peaks.size(); ++other)
            if (std::abs(std::abs(centre(i) - centre(other)) - 12.0) <= 0.5 && 0.25 * support(other) >= support(i))
                return true;
        return false;
    }

    void removeWeakestWhile(const auto& isDoubtful)
    {
        const auto doubtfulSupport = [&](std::size_t i) {
            return isDoubtful(i) ? std::optional(support(i)) : std::nullopt;
        };
        // Each round removes one peak and judges the rest afresh, and the last peak stays however
        // weak it is.
        while (peaks.size() >= 2) {
            const auto weakest = cheapest(peaks.size(), doubtfulSupport);
            if (!weakest)
                return;
            const auto i = *weakest;
            // The peak joins the side with the shallower valley, or the previous one on a tie. The
            // first and the last peak have only one neighbour to join.
            const bool joinsPrevious = i == valleys.size() || (i > 0 && density[valleys[i]] <= density[valleys[i - 1]]);
            mergeWithNext(joinsPrevious ? i - 1 : i);
        }
    }

    void mergeCloseNeighbours()
    {
        const auto gapAbove = [this](std::size_t i) { return centre(i + 1) - centre(i); };
        while (const auto closest = cheapest(valleys.size(), gapAbove)) {
            // Neighbours less than a semitone apart are merged; after that, the closest pair goes
            // on being merged while there are more than four.
            if (gapAbove(*closest) >= 1.0 && peaks.size() <= mostClusters)
                return;
            mergeWithNext(*closest);
        }
    }

    void mergeWithNext(std::size_t i)
    {
        const auto at = static_cast<std::ptrdiff_t>(i);
        // The taller peak stays where it is, the lower-pitched one on a tie. Erasing the valley
        // between them keeps one valley fewer than peaks.
        peaks.erase(peaks.begin() + at + (density[peaks[i + 1]] > density[peaks[i]] ? 0 : 1));
        valleys.erase(valleys.begin() + at);
    }

    Pitches pitches;
    Density density;
    std::vector<int> peaks;
    // Declared after `density` and `peaks`, which the constructor initialises in this order
    // because each is built from the one before.
    std::vector<int> valleys; ///< above each peak but the last
};

double mean(Pitches group)
{
    return std::accumulate(group.begin(), group.end(), 0.0) / static_cast<double>(group.size());
}

/// For too few pitches to have a density: every wide gap parts two toms.
std::vector<Cluster> clustersByGaps(Pitches pitches)
{
    std::vector<Pitches> groups;
    // Only the gap to the previous pitch counts: 2.0, 2.6 and 9.0 make two groups, while 2, 3 and
    // 4 stay one although they span two semitones.
    for (std::size_t i = 0; i < pitches.size(); ++i)
        if (i == 0 || pitches[i] - pitches[i - 1] >= tomSpacingSemitones)
            groups.push_back(pitches.subspan(i, 1));
        else
            groups.back() = joined(groups.back(), pitches.subspan(i, 1));

    // One merge is enough, since fewer than six pitches make at most five groups.
    if (groups.size() > mostClusters) {
        const auto i =
            *cheapest(groups.size() - 1, [&](std::size_t k) { return mean(groups[k + 1]) - mean(groups[k]); });
        groups[i] = joined(groups[i], groups[i + 1]);
        groups.erase(groups.begin() + static_cast<std::ptrdiff_t>(i) + 1);
    }

    const Density density(pitches);
    std::vector<Cluster> clusters;
    for (const auto group : groups) {
        // A cluster's valley is known only when the next group arrives, so the last one keeps its
        // infinite valley.
        if (!clusters.empty())
            clusters.back().valleyAbove = Density::pitchOf(
                density.valleyBetween(Density::binOf(clusters.back().members.back()), Density::binOf(group.front())));
        clusters.push_back({Density::pitchOf(Density::binOf(mean(group))), HUGE_VAL, group});
    }
    return clusters;
}

} // namespace

std::vector<Cluster> findClusters(Pitches pitches)
{
    return pitches.size() < fewestForHistogram ? clustersByGaps(pitches) : PeakClusters(pitches).clusters();
}

} // namespace bt6
