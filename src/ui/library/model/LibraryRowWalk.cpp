/*
 * Turns the lane lists and the shared filters into rows: what the list shows, which dot lies
 * nearest a point or inside a rectangle, and where a remembered set stands now. A row number is an
 * index into `current`, which `ensureRows` refreshes before rows are read, so a number kept by a
 * caller goes stale once the lists or the group change. What has to outlive that is kept as a
 * record, which `findRow` turns back into a row. List and map both choose between the ride and
 * crash copies of a set through `cymbalLaneOf`.
 */
#include "ui/library/model/LibraryRowWalk.h"

#include "core/bytes/Fnv1a.h"
#include "platform/PathText.h"
#include "ui/library/feed/CymbalFit.h"

#include <algorithm>
#include <set>
#include <tuple>

namespace bt6::ui::library {
namespace {

constexpr std::uint64_t listSignatureStart = 0x14650fb0739d0383;

} // namespace

void LibraryRowWalk::ensureRows()
{
    current.ensure(lanes.shown, shared.mapGroup(), shared.lane, shared.primaryLane());
}

LibraryRowRef LibraryRowWalk::rowAt(int row)
{
    ensureRows();
    return current.contains(row) ? current.rows[row] : LibraryRowRef{shared.lane, row};
}

int LibraryRowWalk::rowIndexOf(int ofLane, int index)
{
    // The lane is checked before it indexes `lanes.shown`. Index -1, which stands for "not found",
    // falls out here too, so callers can pass a search result straight in.
    if (!core::isLane(ofLane) || mapGroupOf(ofLane) != shared.mapGroup() || index < 0 ||
        index >= static_cast<int>(lanes.shown[ofLane].size()))
        return -1;
    ensureRows();
    return current.rowOf({ofLane, index});
}

const QubEntry* LibraryRowWalk::currentEntry()
{
    ensureRows();
    return current.contains(current.cursor) ? &current.entries[current.cursor] : nullptr;
}

std::optional<LibrarySelection> LibraryRowWalk::selectionOfRow(int row)
{
    ensureRows();
    return current.selectionOf(row);
}

bool LibraryRowWalk::passesFilters(const QubEntry& entry, int entryLane) const
{
    return shared.filters.passes(entry, entryLane, shared.lane, shared.primaryLane());
}

std::vector<int> LibraryRowWalk::visibleRows()
{
    ensureRows();
    // Ride and crash share one drum class, so both lanes list the same sets; a list shows each of them once.
    const auto keptCymbalLane = [this](int row) { return cymbalLaneOf(current.entries[row]); };
    // A whole-set row and an articulation row of the same file differ in this key, so neither
    // hides the other.
    const auto key = [this](int row) {
        const QubEntry& entry = current.entries[row];
        return std::tuple(entry.path, entry.articulation, entry.isArticulationRow);
    };
    const auto isCymbalRow = [this](int row) {
        const int rowLane = current.rows[row].lane;
        return rowLane == core::Lane::Ride || rowLane == core::Lane::Crash;
    };
    // The first pass notes the sets present on their chosen cymbal lane; the second drops a copy
    // on the other lane only if its key was noted. A set listed on the ride alone therefore stays
    // visible even when its name calls it a crash. Entries without a path are not noted, because
    // unrelated ones would share the empty key.
    std::set<std::tuple<std::string, std::optional<std::int64_t>, bool>> keptCymbals;
    for (int row = 0; row < static_cast<int>(current.rows.size()); ++row)
        if (isCymbalRow(row) && current.rows[row].lane == keptCymbalLane(row) && !current.entries[row].path.empty())
            keptCymbals.insert(key(row));
    const auto isOtherCymbalCopy = [&](int row) {
        return isCymbalRow(row) && current.rows[row].lane != keptCymbalLane(row) && keptCymbals.contains(key(row));
    };

    std::vector<int> visible;
    for (int row = 0; row < static_cast<int>(current.rows.size()); ++row)
        if (passesFilters(current.entries[row], current.rows[row].lane) &&
            (!current.lasso || current.lasso->contains(row)) && !isOtherCymbalCopy(row))
            visible.push_back(row);
    return visible;
}

int LibraryRowWalk::cymbalLaneOf(const QubEntry& entry) const
{
    // The answer where the name does not decide: crash while the crash lane is current, ride on
    // every other lane, including a drum lane with the cymbal group held on the map.
    const int laneCymbals = shared.lane == core::Lane::Crash ? core::Lane::Crash : core::Lane::Ride;
    if (singleLaneMode)
        return laneCymbals;
    CymbalKind kind = cymbalKindOfName(entry.name);
    if (kind == CymbalKind::Unknown)
        kind = cymbalKindOfName(fs::fileStem(entry.path));
    return kind == CymbalKind::Crash ? core::Lane::Crash : kind == CymbalKind::Ride ? core::Lane::Ride : laneCymbals;
}

std::uint64_t LibraryRowWalk::nearestMapRow(double x, double y, double maxDistanceSquared)
{
    ensureRows();
    // Without a cursor entry this is {-1, -1}, which equals no dot in the loops below.
    const LibraryRowRef cursorRow =
        current.contains(current.cursor) ? current.rows[current.cursor] : LibraryRowRef{-1, -1};

    std::uint64_t best = LibraryRowRef::none;
    // Starting at the limit with a strict comparison leaves out a dot exactly on it: with a limit
    // of 25, a dot 3 across and 4 down gives 9 + 16 = 25 and is not taken.
    double bestDistance = maxDistanceSquared;
    int bestPriority = -1;
    for (int k = 0; k < core::laneCount; ++k) {
        const bool shown = shared.isLaneInShownGroup(k);
        for (int i = 0; i < static_cast<int>(lanes.shown[k].size()); ++i) {
            const QubEntry& entry = lanes.shown[k][i];
            if (!entry.hasMapPoint || !passesFilters(entry, k))
                continue;
            const double dx = entry.mapX - x, dy = entry.mapY - y;
            const double distance = dx * dx + dy * dy;
            // Breaks ties between dots at the same distance: the cursor's own dot (2) beats one of
            // the shown group (1), which beats one of another group (0). At equal priority the
            // first one met stays, so the result does not flicker between overlapping dots.
            const int priority = !shown ? 0 : cursorRow == LibraryRowRef{k, i} ? 2 : 1;
            const bool better = best == LibraryRowRef::none
                                    ? distance < bestDistance
                                    : distance < bestDistance || (distance == bestDistance && priority > bestPriority);
            if (better) {
                best = LibraryRowRef{k, i}.packed();
                bestDistance = distance;
                bestPriority = priority;
            }
        }
    }
    return best == LibraryRowRef::none ? best : shownCymbalCopy(LibraryRowRef::unpack(best)).packed();
}

LibraryRowRef LibraryRowWalk::shownCymbalCopy(LibraryRowRef ref) const
{
    // Only the ride's rows carry map points; a dot chooses the copy that the list shows.
    if (ref.lane != core::Lane::Ride && ref.lane != core::Lane::Crash)
        return ref;
    const QubEntry& entry = lanes.shown[ref.lane][ref.index];
    const int other = ref.lane == core::Lane::Ride ? core::Lane::Crash : core::Lane::Ride;
    // Either the dot is already on the chosen lane, or it has no path to recognise its copy by.
    if (cymbalLaneOf(entry) != other || entry.path.empty())
        return ref;
    const auto& list = lanes.shown[other];
    // These are the fields of the key in `visibleRows`. The two must stay in step, or a click on a
    // dot would choose a row that the list leaves out.
    const auto copy = std::ranges::find_if(list, [&](const QubEntry& candidate) {
        return candidate.path == entry.path && candidate.articulation == entry.articulation &&
               candidate.isArticulationRow == entry.isArticulationRow;
    });
    return copy == list.end() ? ref : LibraryRowRef{other, static_cast<int>(copy - list.begin())};
}

std::set<int> LibraryRowWalk::rowsInRect(double x0, double y0, double x1, double y1)
{
    ensureRows();
    std::set<int> inside;
    for (int row = 0; row < static_cast<int>(current.rows.size()); ++row) {
        const QubEntry& entry = current.entries[row];
        // The edges count as inside. The corners must come ordered, x0 <= x1 and y0 <= y1; swapped
        // ones match nothing.
        if (entry.hasMapPoint && entry.mapX >= x0 && entry.mapX <= x1 && entry.mapY >= y0 && entry.mapY <= y1 &&
            passesFilters(entry, current.rows[row].lane))
            inside.insert(row);
    }
    return inside;
}

std::vector<std::uint64_t> LibraryRowWalk::communityDots() const
{
    // These values index `lanes.community`, not `lanes.shown`, so they have to be read back
    // through `communityEntryAt`.
    std::vector<std::uint64_t> dots;
    if (current.lasso)
        return dots;
    for (int k = 0; k < core::laneCount; ++k) {
        if (!shared.isLaneInShownGroup(k))
            continue;
        for (int i = 0; i < static_cast<int>(lanes.community[k].size()); ++i)
            if (passesFilters(lanes.community[k][i], k))
                dots.push_back(LibraryRowRef{k, i}.packed());
    }
    return dots;
}

const QubEntry* LibraryRowWalk::communityEntryAt(std::uint64_t packed) const
{
    return lanes.communityEntryAt(LibraryRowRef::unpack(packed));
}

int LibraryRowWalk::findEntry(const EntryList& list, const LibrarySelection& record, bool strict,
                                bool byIdentity) const
{
    return LibraryLaneLists::findEntry(list, record, strict, byIdentity, sameFile);
}

std::optional<int> LibraryRowWalk::findLaneOf(int fromLane, const std::string& path,
                                                std::optional<std::int64_t> articulation,
                                                const std::optional<SetIdentity>& id) const
{
    return lanes.findLaneOf(fromLane, path, articulation, id, sameFile);
}

int LibraryRowWalk::findRow(const LibrarySelection& record, bool strict)
{
    const int recordLane = clampLane(record.lane);
    // Gives -1 both when the lane's list lacks the set and when the lane lies outside the shown
    // group.
    return rowIndexOf(recordLane, lanes.findInLane(recordLane, record, strict, sameFile));
}

int LibraryRowWalk::laneGroupOfPath(const std::string& path) const
{
    return lanes.chipGroupOfPath(path);
}

std::uint64_t LibraryRowWalk::listSignature()
{
    ensureRows();
    // The order of the entries counts, and the map generation makes a reset of the map change the
    // value even when the rows stay the same. Paths and favourite marks are not hashed.
    core::Fnv1a64 hash(listSignatureStart);
    hash.add(shared.mapGeneration).add(static_cast<std::int32_t>(shared.mapGroup()));
    for (const QubEntry& entry : current.entries)
        hash.addText(entry.name).add(entry.matchPercent);
    return hash.value();
}

} // namespace bt6::ui::library
