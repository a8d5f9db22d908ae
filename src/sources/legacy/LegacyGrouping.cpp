/*
 * Sorts the samples of an old set into dynamics groups by level and builds the table that leads
 * from a group, take and articulation to a sample. For a set without stored groups, the groups
 * must be derived before the selection is built, because the selection reads the groups and group
 * levels. Both steps change the set in place and leave excluded samples out. Neither returns an
 * error: what they report goes into the set's notes.
 */
#include "sources/legacy/LegacyGrouping.h"

#include <cmath>

namespace bt6::fmt {
namespace {

using Cell = engine::LayerTable::Record;
using std::to_string;

constexpr float floorDb = -96.3f;
constexpr double narrowestThresholdDb = 0.1, widestThresholdDb = 32768.0;

float levelOf(const LegacySample& sample)
{
    return sample.useLevelOverride ? sample.levelOverride : sample.nativePeak;
}

/// A level that is not a number stays so, and is therefore near to no other.
double depthDb(const LegacySample& sample)
{
    const float level = levelOf(sample);
    // A level of 0.5 gives about 6.02, silence 96.3. The level must be the first argument of max:
    // a comparison with NaN is false, so max then returns the NaN.
    return std::abs(level <= 0.0f ? floorDb : std::max(20.0f * std::log10(level), floorDb));
}

int articulationPasses(const LegacyQub& qub)
{
    return qub.hasArticulations ? legacyArticulations : 1;
}

bool takesPart(const LegacyQub& qub, const LegacySample& sample, int articulation)
{
    return !sample.excluded && (!qub.hasArticulations || sample.articulation == articulation);
}

/// Each sample in turn, grouped already or not, gathers the ungrouped samples near its level.
void groupArticulation(LegacyQub& qub, int articulation)
{
    int group = 1;
    // With a threshold of 3 and depths 0, 2 and 4, the first seed takes 0 and 2 as group 1. The
    // second, though grouped, still takes 4 as group 2. The third finds nothing left and uses up
    // no number.
    for (const LegacySample& seed : qub.samples) {
        if (!takesPart(qub, seed, articulation))
            continue;
        int takes = 0;
        for (LegacySample& sample : qub.samples) {
            const bool near = std::abs(depthDb(seed) - depthDb(sample)) < qub.groupingThresholdDb;
            if (!near || sample.dynamicPart != 0 || !takesPart(qub, sample, articulation))
                continue;
            sample.dynamicPart = group;
            sample.take = ++takes;
            if (takes == 1 && std::ranges::count(qub.dynamicLevels, levelOf(sample)) == 0)
                qub.dynamicLevels.push_back(levelOf(sample));
        }
        if (takes > 0)
            ++group;
    }
}

/// Derived takes are unique within their group and articulation, so no two cells can collide.
std::vector<Cell> cellsOfDerivedTakes(LegacyQub& qub)
{
    std::vector<Cell> cells;
    for (int articulation = 1; articulation <= articulationPasses(qub); ++articulation) {
        int number = 0;
        for (const LegacySample& sample : qub.samples) {
            // Counted before any skip, since a cell refers to a sample by its place in the whole
            // set, from 1.
            ++number;
            if (!takesPart(qub, sample, articulation))
                continue;
            if (sample.dynamicPart >= 1 && sample.take >= 1)
                cells.push_back({sample.dynamicPart, sample.take, articulation, number});
            else
                qub.notes.push_back("v4 legacy sample " + to_string(number) + " has group " +
                                    to_string(sample.dynamicPart) + " / take " + to_string(sample.take) +
                                    " — not selectable");
        }
    }
    return cells;
}

std::vector<Cell> cellsInSampleOrder(LegacyQub& qub)
{
    std::vector<Cell> cells;
    std::vector<std::array<int, legacyArticulations>> takes(qub.dynamicLevels.size());
    int number = 0;
    for (LegacySample& sample : qub.samples) {
        ++number;
        const auto [group, articulation] = sample.place();
        // Groups and articulations count from 1, and 0 means none. These checks also keep the
        // index into `takes` within its bounds.
        if (sample.excluded || sample.roomSlot != 0 || articulation == 0 || group == 0 || group > qub.dynamicCount())
            continue;
        sample.take = ++takes[static_cast<std::size_t>(group - 1)][articulation - 1u];
        cells.push_back({group, sample.take, articulation, number});
    }
    return cells;
}

} // namespace

void deriveDynamicsGroups(LegacyQub& qub)
{
    double& threshold = qub.groupingThresholdDb;
    // Written back to the set. The test for nearness is strict, so at 0 a seed would not even
    // gather itself; 0 therefore becomes 0.1, while 0.05 stays.
    threshold = threshold <= 0.0 ? narrowestThresholdDb : std::min(threshold, widestThresholdDb);
    for (int articulation = 1; articulation <= articulationPasses(qub); ++articulation)
        groupArticulation(qub, articulation);
}

void buildSelection(LegacyQub& qub)
{
    // Runs even if there are no levels, because it also numbers takes or adds notes.
    const auto cells = qub.legacyProps ? cellsOfDerivedTakes(qub) : cellsInSampleOrder(qub);
    if (qub.dynamicLevels.empty())
        return;
    qub.selection = engine::LayerTable(qub.dynamicCount(), qub.dynamicLevels, cells);
    if (!qub.selection.valid)
        qub.notes.emplace_back(
            "SelectionIndex rejected the derived cells (inconsistent takes) — instrument loads metadata-only");
}

} // namespace bt6::fmt
