/*
 * Keys an entry by lane, path and articulation, so a changed display name leaves a file's key
 * equal.
 */
#include "ui/library/ranked/RankedRowKey.h"

namespace bt6::ui::library {

RankedRowKey RankedRowKey::of(const QubEntry& entry, int lane)
{
    const bool named = entry.path.empty();
    return {lane, entry.path, named ? entry.name : std::string{}, named ? entry.storeId : std::string{},
            entry.articulation};
}

} // namespace bt6::ui::library
