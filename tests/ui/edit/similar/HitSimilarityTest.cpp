/*
 * Feeds made-up hit spectra to the similarity search and checks which rows end up with the
 * reference hit, then tests the distance cache and the choice of measurement on their own. Hits
 * builds rows whose spectrum, low end, embedding and class can be set apart from each other, so a
 * test can make two sounds agree in just one respect. A search is started with init, driven by
 * step until it returns false, and read with similarRows.
 */
#include "ui/edit/similar/HitSimilarity.h"

#include <gtest/gtest.h>

#include <random>

namespace bt6::ui::edit {
namespace {

using Rows = std::vector<std::size_t>;

/// A lane of made-up hits. Sounds with different numbers have nothing in common.
struct Hits {
    struct Kind {
        std::size_t sound = 0;
        std::size_t hitClass = HitClass::Other;
        float level = 0.5f;
        // Low end and embedding follow sound unless given, so {.sound = 2, .lowSound = 1} keeps
        // embedding 2.
        std::size_t lowSound = sound;
        std::size_t embedding = sound;
    };

    /// Returns their rows.
    Rows add(int count, Kind kind)
    {
        Rows added;
        for (int i = 0; i < count; ++i) {
            map::HitSpectrum row{};
            // Each sound fills its own 20 bins, sound 3 for instance 60 to 79, so different sounds
            // do not overlap. The spread of a tenth keeps hits of one sound from being identical.
            for (std::size_t bin = 0; bin < 20; ++bin)
                row[kind.sound * 20 + bin] = std::uniform_real_distribution(0.9f, 1.1f)(random);
            row[layout::wideBins + kind.lowSound] = 1.0f;
            embedding(row)[kind.embedding] = 1.0f;
            classes(row)[kind.hitClass] = 0.9f;
            added.push_back(rows.size());
            rows.push_back(row);
            levels.push_back(kind.level);
        }
        return added;
    }

    Rows similarTo(std::size_t reference, std::uint64_t budget = 8192) const
    {
        HitSimilarity similarity;
        EXPECT_TRUE(similarity.init(rows, reference, levels));
        // The budget limits the work of a single step, so a small one just means more rounds.
        while (similarity.step(budget)) {
        }
        return similarity.similarRows();
    }

    std::vector<map::HitSpectrum> rows;
    std::vector<float> levels;
    std::mt19937 random{1};
};

Rows joined(Rows a, const Rows& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(HitSimilarity, SeparatesSoundsWhateverTheBudget)
{
    Hits hits;
    // The rows are 0 to 4, 5 to 11, 12, and 13 to 15. Sound 1 is added in two separate runs, so
    // its cluster has to be gathered across the others, and the result is in ascending order.
    const auto first = hits.add(5, {1}), second = hits.add(7, {2}), alone = hits.add(1, {3}), more = hits.add(3, {1});
    for (const std::uint64_t budget : {1, 7, 8192}) {
        EXPECT_EQ(hits.similarTo(2, budget), joined(first, more)) << budget;
        EXPECT_EQ(hits.similarTo(6, budget), second) << budget;
        EXPECT_EQ(hits.similarTo(12, budget), alone) << budget;
    }
}

TEST(HitSimilarity, HitsOfOneSureClassBelongTogether)
{
    Hits hits;
    // Two different sounds, joined just because both are rated 0.9 as snare. The kicks are rated
    // as surely and stay out.
    const auto centre = hits.add(4, {1, HitClass::Snare}), rim = hits.add(4, {2, HitClass::Snare});
    hits.add(4, {3, HitClass::Kick});
    EXPECT_EQ(hits.similarTo(0), joined(centre, rim));
}

TEST(HitSimilarity, ATomThatHasASnaresLowEndCountsAsASnare)
{
    Hits hits;
    const auto snares = hits.add(4, {1, HitClass::Snare});
    // These hits share nothing with the snares but the low end. The toms added next have a low end
    // of their own and must not be drawn in.
    const auto mistaken = hits.add(3, {.sound = 2, .hitClass = HitClass::Tom, .lowSound = 1});
    hits.add(3, {3, HitClass::Tom});
    EXPECT_EQ(hits.similarTo(0), joined(snares, mistaken));
}

TEST(HitSimilarity, QuietBleedLeavesTheClusterAndCanBeAskedForItself)
{
    for (const int bleedCount : {3, 6}) {
        Hits hits;
        const auto snares = hits.add(12, {1, HitClass::Snare});
        // The level of 0.02 stands against 0.5 for the snares. The embedding written below has
        // 0.85 where theirs has 1, and 0.527 beside it brings its length to about 1, so the cosine
        // distance is 1 - 0.85 = 0.15.
        const auto bleed = hits.add(bleedCount, {2, HitClass::Other, 0.02f});

        // An embedding 0.15 away: near enough for the cluster, too far for its tight core.
        for (const auto row : bleed)
            std::ranges::copy(std::array{0.0f, 0.85f, 0.527f}, embedding(hits.rows[row]).begin());

        // A few of them stay with the snares, unless one of them is the hit compared with.
        EXPECT_EQ(hits.similarTo(0), bleedCount >= 4 ? snares : joined(snares, bleed));
        // Compared with one of its own, the bleed stands alone at either count, even the three
        // that would otherwise stay with the snares.
        EXPECT_EQ(hits.similarTo(bleed[1]), bleed);
    }
}

TEST(HitSimilarity, RefusesRowsThatAreNotFinite)
{
    Hits hits;
    hits.add(3, {1});
    HitSimilarity similarity;
    // The rows are 0 to 2, so a reference of 3 is refused as well. After a refused init there is
    // nothing to step through and no result.
    EXPECT_FALSE(similarity.init(hits.rows, 3, hits.levels));
    hits.rows[1][900] = NAN;
    EXPECT_FALSE(similarity.init(hits.rows, 0, hits.levels));
    EXPECT_FALSE(similarity.step(1));
    EXPECT_TRUE(similarity.similarRows().empty());
}

TEST(ClusterDistanceCache, MergesByWeightWithRoomForAllOrForThreeRows)
{
    // Ten clusters have 10 * 9 / 2 = 45 pairs, so 45 holds them all, while 30 is room for three
    // rows of ten.
    for (const std::size_t capacity : {45, 30}) {
        ClusterDistanceCache cache(10, capacity);
        for (const std::size_t cluster : {5, 1, 2}) {
            cache.focusOn(cluster);
            cache.store(cluster, 7, static_cast<double>(cluster));
        }
        cache.store(1, 8, 0.5);
        // Cluster 1 is merged into 2, and distances are averaged by weight: to 7 it is (3 * 1 + 1
        // * 2) / 4 = 1.25. The distance to 8 was known for 1 but not for 2, so none can be formed.
        cache.merge(1, 3.0, 2, 1.0);
        EXPECT_EQ(cache.find(7, 2), 1.25);
        EXPECT_FALSE(cache.find(2, 8)) << "only one of the two was known";

        // Two more clusters come into focus. With three rows this pushes out 5, which was focused
        // first, while 2 must survive.
        cache.focusOn(3);
        cache.focusOn(4);
        EXPECT_EQ(cache.find(5, 7).has_value(), capacity == 45) << "the row used least lately goes";
        EXPECT_EQ(cache.find(7, 2), 1.25);
    }
}

TEST(HitFeatures, AnEarlierMeasurementNeedsSilenceBeforeTheHit)
{
    // As time, the gaps are about 45 ms, 68 ms and one second. The shortest keeps measurement 0,
    // and longer silence lets an earlier one be used.
    for (const auto& [gap, rate, expected] : {std::tuple{2000, 44100, 0}, {3000, 44100, 2}, {96000, 96000, 4}}) {
        map::HitSpectrum row{};
        for (std::size_t k = 0; k <= 4; ++k) {
            // Stamps each measurement with its own number, so the embedding shows which was taken.
            // Snare stays at 0.7 while Other falls from 0.9 by 0.2 each time, so Snare leads
            // clearly from k = 2 on, at 0.7 to 0.5.
            block(row, k)[0] = static_cast<float>(k);
            classes(row, k)[HitClass::Snare] = 0.7f;
            classes(row, k)[HitClass::Other] = 0.9f - 0.2f * static_cast<float>(k);
        }
        preferRecognisedMeasurement(row, gap, rate);
        EXPECT_EQ(embedding(row)[0], static_cast<float>(expected)) << gap;
    }
}

} // namespace
} // namespace bt6::ui::edit
