/*
 * Decides which entries the search, the favourites switch and the chips let through, and loosens
 * those filters when an entry has to be revealed. Both paths read the chip mask of the current
 * lane's group, not of the entry's own lane.
 */
#include "ui/library/model/LibraryFilters.h"

namespace bt6::ui::library {
namespace {

// Bytes outside A to Z stay as they are, so UTF-8 sequences remain intact and other letters must
// match exactly.
void lowerAscii(std::string& text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
}

std::string fileNameOf(const std::string& path)
{
    const auto separator = path.find_last_of("/\\");
    return separator == std::string::npos ? path : path.substr(separator + 1);
}

} // namespace

bool LibraryFilters::matchesQuery(const std::string& text, const std::string& query)
{
    if (query.empty())
        return true;
    std::string lowText = text, lowQuery = query;
    lowerAscii(lowText);
    lowerAscii(lowQuery);
    return lowText.find(lowQuery) != std::string::npos;
}

int LibraryFilters::chipMask(int lane) const
{
    // A lane outside the range maps to the last chip group, which is still a valid index.
    return chipMasks[chipGroupOf(lane)];
}

bool LibraryFilters::passes(const QubEntry& entry, int entryLane, int lane, int primaryLane) const
{
    if (entry.isArticulationRow && entryLane != primaryLane)
        return false;
    if (!matchesQuery(entry.name, searchText))
        return false;
    if (favouritesOnly && !entry.favourite)
        return false;
    // No chip and every chip both mean no chip filter. A partial selection also hides entries of
    // other chip groups: with a hi-hat chip on, ride and crash sets drop out of the cymbal list.
    const int all = allChipsMask, selected = chipMask(lane);
    if ((all & selected) != 0 && (selected & all) != all && chipGroupOf(entryLane) != chipGroupOf(lane))
        return false;
    const int chips = all & selected;
    // One shared bit is enough: with chips 5, tags 4 pass and tags 2 do not.
    return chips == 0 || chips == all || (chips & entry.tags) != 0;
}

std::optional<int> LibraryFilters::uncover(const QubEntry& entry, int entryLane, int lane)
{
    if (!matchesQuery(entry.name, searchText) && !matchesQuery(fileNameOf(entry.path), searchText))
        searchText.clear();
    if (favouritesOnly && !entry.favourite)
        favouritesOnly = false;

    const int currentChips = chipGroupOf(lane);
    const int selected = chipMasks[currentChips] & allChipsMask;
    const bool someChips = selected != 0 && selected != allChipsMask;
    if (!someChips || (chipGroupOf(entryLane) == currentChips && (entry.tags & selected) != 0))
        return std::nullopt;
    // Zero switches the chip filter off for the whole group, since `passes` treats it like a full
    // mask.
    chipMasks[currentChips] = 0;
    return currentChips;
}

} // namespace bt6::ui::library
