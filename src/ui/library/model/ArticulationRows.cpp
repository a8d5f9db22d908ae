/*
 * Folds rows by first grouping their indices, then ordering the groups, and copying entries only
 * at the end. Groups point into the input, which must therefore stay unchanged throughout. Being
 * ranked matters twice: it helps choose the row that stands for a set, and it decides whether the
 * set keeps its list position or is sorted by name.
 */
#include "ui/library/model/ArticulationRows.h"

#include <algorithm>
#include <map>

namespace bt6::ui::library {
namespace {

struct Group {
    // Index into the input rows, not into the groups.
    std::size_t best = 0;
    std::uint32_t tags = 0;
};

// A match of 0 percent still counts as ranked; only negative values mean no rank.
bool isRanked(const QubEntry& row)
{
    return row.matchPercent >= 0;
}

/// Whether `row` makes a better representative of its set than `best`; ties keep the earlier row.
bool isBetterRow(const QubEntry& row, const QubEntry& best)
{
    if (isRanked(row) != isRanked(best))
        return isRanked(row);
    // Strictly greater, so 80 replaces 75 but a second 80 does not replace the first.
    if (isRanked(row))
        return row.matchPercent > best.matchPercent;
    if (row.hasMapPoint != best.hasMapPoint)
        return row.hasMapPoint;
    // The lowest articulation wins, and a row without one counts as 0.
    return row.articulation.value_or(0) < best.articulation.value_or(0);
}

QubEntry collapsedRow(const QubEntry& best, std::uint32_t tags)
{
    QubEntry row = best;
    // The suffix tells the unclassified row of a set from its ordinary one, as in "Kick
    // (Unclassified)" beside "Kick". Without a set name the row keeps its own.
    if (!row.setName.empty())
        row.name = row.isArticulationRow ? row.setName + " (Unclassified)" : row.setName;
    // Must come before the reset, which would otherwise lose the number.
    row.altArticulation = row.articulation;
    row.articulation.reset();
    row.tags = static_cast<std::int32_t>(tags);
    return row;
}

} // namespace

std::vector<QubEntry> collapseArticulationRows(const std::vector<QubEntry>& rows)
{
    // The keys view the path strings of `rows` without copying them, which holds because `rows`
    // outlives the map.
    std::map<std::pair<std::string_view, bool>, std::size_t> groupOfFile;
    std::vector<Group> groups;
    std::vector<std::size_t> withoutPath;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const QubEntry& row = rows[i];
        if (row.path.empty()) {
            withoutPath.push_back(i);
            continue;
        }
        // The value offered is the index the next group will get, so a new key and its group must
        // be added together.
        const auto [place, isNew] = groupOfFile.try_emplace({row.path, row.isArticulationRow}, groups.size());
        if (isNew)
            groups.push_back({i, 0});
        Group& group = groups[place->second];
        if (!isNew && isBetterRow(row, rows[group.best]))
            group.best = i;
        // Tags are united bit by bit: rows with 1 and 4 give the set 5, whichever row represents
        // it.
        group.tags |= static_cast<std::uint32_t>(row.tags);
    }

    // These point into `groups`, which must not grow from here on.
    std::vector<const Group*> ranked, unranked;
    for (const Group& group : groups)
        (isRanked(rows[group.best]) ? ranked : unranked).push_back(&group);
    // Groups were created in order of their first row, but the best may come later. If one set has
    // rows 0 and 5 with 5 the best, a set whose best is row 2 goes before it.
    std::sort(ranked.begin(), ranked.end(), [](const Group* a, const Group* b) { return a->best < b->best; });

    std::vector<QubEntry> collapsed;
    collapsed.reserve(groups.size() + withoutPath.size());
    for (const Group* group : ranked)
        collapsed.push_back(collapsedRow(rows[group->best], group->tags));
    const auto firstUnranked = collapsed.size();
    for (const Group* group : unranked)
        collapsed.push_back(collapsedRow(rows[group->best], group->tags));
    // Sorted after collapsing, because collapsedRow() may change the name; the ranked rows in
    // front are left out.
    std::stable_sort(
        collapsed.begin() + static_cast<std::ptrdiff_t>(firstUnranked), collapsed.end(),
        [](const QubEntry& a, const QubEntry& b) { return std::tie(a.name, a.path) < std::tie(b.name, b.path); });
    for (const std::size_t i : withoutPath)
        collapsed.push_back(rows[i]);
    return collapsed;
}

} // namespace bt6::ui::library
