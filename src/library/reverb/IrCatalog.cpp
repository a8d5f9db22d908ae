/*
 * Lists a folder's impulse responses, sorts them by name and numbers them, so that an id is also
 * an index into the entries. Lookups rely on that.
 */
#include "library/reverb/IrCatalog.h"

#include "core/Lane.h"
#include "platform/Files.h"
#include "platform/PathText.h"

#include <algorithm>
#include <utility>

namespace bt6::reverb {

IrCatalog IrCatalog::ofFolder(const std::string& folder)
{
    std::vector<Entry> found;
    for (const fs::DirEntry& file : fs::listDirectory(folder))
        if (!file.isDirectory && fs::extension(file.name) == ".wav")
            found.push_back({0, fs::fileStem(file.name), fs::joinPath(folder, file.name)});
    return sortAndNumber(std::move(found));
}

IrCatalog IrCatalog::sortAndNumber(std::vector<Entry> found)
{
    std::ranges::sort(found, {}, &Entry::name);
    // Ids follow the sorted order, so adding a file that sorts first moves every other id up by
    // one.
    for (int id = 0; Entry & entry : found)
        entry.id = id++;
    return {std::move(found)};
}

const IrCatalog::Entry* IrCatalog::find(int id) const
{
    // Checks the sign first, then compares signed with unsigned without conversion surprises.
    return id >= 0 && std::cmp_less(id, entries.size()) ? &entries[static_cast<std::size_t>(id)] : nullptr;
}

int defaultIrForLane(int lane, const IrCatalog& catalog)
{
    constexpr core::PerLane<std::string_view> defaults{"Drum Room", "Snare Plate",  "Drum Ambience",
                                                       "Drum Room", "Ambient Hall", "Alive Hall"};
    // Matched by exact name; an invalid lane matches nothing and gets the first entry.
    for (const IrCatalog::Entry& entry : catalog.entries)
        if (core::isLane(lane) && entry.name == defaults[static_cast<std::size_t>(lane)])
            return entry.id;
    return catalog.entries.empty() ? -1 : catalog.entries.front().id;
}

} // namespace bt6::reverb
