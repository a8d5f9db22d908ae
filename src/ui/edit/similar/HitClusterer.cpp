/*
 * Grows a chain in which each cluster is followed by its nearest neighbour, until two are nearest
 * to each other and merge, or the top has no neighbour within the cut and is complete. Without a
 * reference, distances come from blended spectra and every hit gets sorted; with one, they are
 * averages over member pairs and the work ends with the reference's cluster. All progress is kept
 * in the members, so run() can stop when its budget is spent and resume in the middle of a scan or
 * even of an average.
 */
#include "ui/edit/similar/HitClusterer.h"

#include <utility>

namespace bt6::ui::edit {
namespace {

// The largest distances at which clusters still merge.
constexpr double spectralCut = 0.08;
constexpr double combinedCut = 1.0;

} // namespace

HitClusterer::HitClusterer(std::span<const map::HitSpectrum> rows, std::optional<std::size_t> referenceItem)
    : reference(referenceItem), metric(rows), cache(rows.size()), open(rows.size())
{
    for (std::size_t item = 0; item < open.size(); ++item)
        open[item] = {item};
    // Starting here keeps the reference's cluster at the bottom of the chain, as mergeTopPair()
    // lets the lower one survive and puts it back when the chain runs empty.
    if (reference)
        chain = {*reference};
}

HitClusterer HitClusterer::bySpectrum(std::span<const map::HitSpectrum> rows)
{
    return {rows, std::nullopt};
}

HitClusterer HitClusterer::around(std::size_t reference, std::span<const map::HitSpectrum> rows,
                                  std::span<const std::size_t> among)
{
    HitClusterer clusterer(rows, reference);
    if (!among.empty()) {
        // Ids left empty are passed over by every scan. The reference takes part even if it is not
        // listed.
        clusterer.open.assign(rows.size(), {});
        clusterer.open[reference] = {reference};
        for (const auto item : among)
            clusterer.open[item] = {item};
    }
    return clusterer;
}

bool HitClusterer::run(std::uint64_t budget)
{
    if (metric.prepare(budget))
        return true;
    while (!finished && (!chain.empty() || startChain()) && scanNeighbours(budget)) {
        // The scan is reset only after it got through; when the budget runs out, the loop ends
        // before this and the next call goes on from the same position.
        const auto result = std::exchange(scan, {});
        if (!result.nearest || result.distance > (spectrumOnly() ? spectralCut : combinedCut))
            completeTop();
        else if (isBelowTop(*result.nearest))
            mergeTopPair(result.distance);
        else
            chain.push_back(*result.nearest);
    }
    return !finished;
}

float HitClusterer::progress() const noexcept
{
    if (finished || open.empty())
        return finished ? 1.0f : 0.0f;
    // Items left out by around() count as done from the start: with 4 of 10 taking part, it begins
    // at 0.6.
    return static_cast<float>(std::ranges::count_if(open, &Cluster::empty)) / static_cast<float>(open.size());
}

bool HitClusterer::startChain()
{
    const auto first = std::ranges::find_if_not(open, &Cluster::empty);
    finished = first == open.end();
    if (!finished)
        chain.push_back(static_cast<std::size_t>(first - open.begin()));
    return !finished;
}

bool HitClusterer::scanNeighbours(std::uint64_t& budget)
{
    // Gives the top a row, if the cache works with rows, so that the distances found by this scan
    // can be kept there.
    cache.focusOn(chain.back());
    for (; scan.position < open.size(); ++scan.position) {
        const auto other = scan.position;
        if (other == chain.back() || open[other].empty())
            continue;

        const auto distance = distanceTo(other, budget);
        if (!distance)
            return false;

        // A tie goes to the chain's previous link, else the chain could run in a circle.
        if (*distance < scan.distance || (*distance == scan.distance && isBelowTop(other))) {
            scan.distance = *distance;
            scan.nearest = other;
        }
    }
    return true;
}

std::optional<double> HitClusterer::distanceTo(std::size_t other, std::uint64_t& budget)
{
    if (budget == 0)
        return std::nullopt;

    const auto top = chain.back();
    auto distance = cache.find(top, other);
    // A remembered or spectral distance costs one unit. An average is paid for in
    // averageOverPairs(), one unit per pair, so clusters of 3 and 4 members cost 12.
    if (distance || spectrumOnly())
        --budget;
    if (distance) {
        distances += spectrumOnly() ? 0 : 1;
        return distance;
    }

    distance = spectrumOnly() ? metric.spectral(top, other) : averageOverPairs(open[top], open[other], budget);
    if (distance) {
        cache.store(top, other, *distance);
        ++distances;
    }
    return distance;
}

std::optional<double> HitClusterer::averageOverPairs(const Cluster& a, const Cluster& b, std::uint64_t& budget)
{
    const auto pairs = a.size() * b.size();
    for (; scan.pairsSummed < pairs; ++scan.pairsSummed, --budget) {
        if (budget == 0)
            return std::nullopt;
        // One counter runs through all pairs, which makes it easy to resume: with four members in
        // b, pair 7 is a[1] and b[3].
        scan.pairSum += metric.combined(a[scan.pairsSummed / b.size()], b[scan.pairsSummed % b.size()]);
    }
    scan.pairsSummed = 0;
    return std::exchange(scan.pairSum, 0.0) / static_cast<double>(pairs);
}

bool HitClusterer::isBelowTop(std::size_t cluster) const noexcept
{
    return chain.size() >= 2 && chain[chain.size() - 2] == cluster;
}

void HitClusterer::completeTop()
{
    const auto top = chain.back();
    chain.pop_back();
    cache.forget(top);

    auto& members = completed.emplace_back(std::exchange(open[top], {}));
    // Needed by the binary search below and by users of clusters(), since merging appends members
    // out of order.
    std::ranges::sort(members);
    finished = reference && std::ranges::binary_search(members, *reference);
}

void HitClusterer::mergeTopPair(double distance)
{
    const auto absorbed = chain.back(), survivor = chain[chain.size() - 2];
    const auto absorbedWeight = static_cast<double>(open[absorbed].size());
    const auto survivorWeight = static_cast<double>(open[survivor].size());

    // The weights are the sizes before the merge, so they are read before the members move over.
    cache.merge(absorbed, absorbedWeight, survivor, survivorWeight);
    if (spectrumOnly())
        metric.blendSpectra(survivor, survivorWeight, absorbed, absorbedWeight);
    std::ranges::copy(std::exchange(open[absorbed], {}), std::back_inserter(open[survivor]));
    mergeLog.push_back({absorbed, survivor, distance});

    // Both links go, as the survivor's distances have changed. The links below stay, since a
    // weighted mean is never nearer than the nearer of its two parts.
    chain.resize(chain.size() - 2);
    if (chain.empty())
        chain.push_back(survivor);
}

} // namespace bt6::ui::edit
