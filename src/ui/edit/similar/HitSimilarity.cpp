/*
 * Runs the search for similar hits as a chain of states: grouping settles the classes in `rows`,
 * clustering reads the settled rows, and `takeCluster` removes outliers or starts a second round
 * among them. `init` must succeed first; without it `step` reports no work and the result stays
 * empty.
 */
#include "ui/edit/similar/HitSimilarity.h"

#include "ui/edit/similar/ClusterOutliers.h"

namespace bt6::ui::edit {

bool HitSimilarity::init(std::vector<map::HitSpectrum> hitRows, std::size_t referenceRow, std::span<const float> levels)
{
    *this = {};
    const auto isFinite = [](const auto& row) {
        return std::ranges::all_of(row, [](float value) { return std::isfinite(value); });
    };
    if (referenceRow >= hitRows.size() || !std::ranges::all_of(hitRows, isFinite))
        return false;

    rows = std::move(hitRows);
    reference = referenceRow;
    // NaN marks a level that is unknown, zero or negative; a linear 0.5 becomes about -6 dB.
    levelsDb.assign(rows.size(), NAN);
    if (levels.size() == rows.size())
        for (std::size_t row = 0; row < levels.size(); ++row)
            if (std::isfinite(levels[row]) && levels[row] > 0.0f)
                levelsDb[row] = 20.0 * std::log10(double{levels[row]});

    // The stage keeps a view of `rows` and rewrites them, so the vector must not be resized from
    // here on.
    grouping.emplace(rows);
    state = State::Grouping;
    return true;
}

bool HitSimilarity::step(std::uint64_t budget)
{
    if (state == State::Grouping) {
        if (!grouping->step(budget)) {
            // Created only now, because the grouping may have changed embeddings and classes up to
            // its last slice.
            clusterer = HitClusterer::around(reference, rows);
            state = State::Clustering;
        }
    } else if (state != State::Done && !clusterer->run(budget)) {
        takeCluster();
    }
    return state != State::Done;
}

void HitSimilarity::runToEnd()
{
    constexpr std::uint64_t budget = 4096;
    while (step(budget)) {
    }
}

void HitSimilarity::takeCluster()
{
    similar = clusterer->clusters().back();
    // The second round looks for no outliers, so there are at most two rounds.
    const auto outliers = state == State::Clustering
                              ? findClusterOutliers(similar, reference, clusterer->merges(), rows, levelsDb)
                              : HitClusterer::Cluster{};
    // The count and the merges have to be read before the clusterer goes.
    earlierWork += clusterer->distanceCount();
    clusterer.reset();

    // The user pointed at the bleed itself, so that is what to look among.
    if (std::ranges::binary_search(outliers, reference)) {
        // The second round is confined to the outliers, and its cluster then replaces the one in
        // `similar`.
        clusterer = HitClusterer::around(reference, rows, outliers);
        state = State::ClusteringOutliers;
        return;
    }
    std::erase_if(similar, [&](auto row) { return std::ranges::binary_search(outliers, row); });
    state = State::Done;
}

float HitSimilarity::progress() const noexcept
{
    constexpr float beforeOutliers = 0.95f, beforeClustering = 0.55f;
    switch (state) {
    case State::Grouping: return beforeOutliers * grouping->progress();
    // Starts at 0.95 * 0.55, where a finished grouping ends. Without a second round the value goes
    // from there up to 0.95 and then straight to 1.
    case State::Clustering: return beforeOutliers * std::lerp(beforeClustering, 1.0f, clusterer->progress());
    case State::ClusteringOutliers: return std::lerp(beforeOutliers, 1.0f, clusterer->progress());
    case State::Done: break;
    }
    return 1.0f;
}

std::uint64_t HitSimilarity::workCount() const noexcept
{
    return earlierWork + (grouping ? grouping->workCount() : 0) + (clusterer ? clusterer->distanceCount() : 0);
}

} // namespace bt6::ui::edit
