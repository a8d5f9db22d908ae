/*
 * Finds, sets and erases entries by linear search, so lookups do not depend on order, while
 * setExtra keeps an ascending list ascending.
 */
#include "format/cbor/MetaEntry.h"

#include <algorithm>

namespace bt6::fmt {

const MetaEntry* findExtra(const MetaEntries& extras, std::uint64_t key)
{
    const auto found = std::ranges::find(extras, key, &MetaEntry::key);
    return found == extras.end() ? nullptr : &*found;
}

void setExtra(MetaEntries& extras, std::uint64_t key, Bytes value)
{
    if (const auto found = std::ranges::find(extras, key, &MetaEntry::key); found != extras.end()) {
        found->value = std::move(value);
        return;
    }
    // Key 5 goes between 3 and 7. Without a greater key, `next` is the end and the entry is
    // appended.
    const auto next = std::ranges::find_if(extras, [key](const MetaEntry& entry) { return entry.key > key; });
    extras.insert(next, {key, std::move(value)});
}

void eraseExtra(MetaEntries& extras, std::uint64_t key)
{
    std::erase_if(extras, [key](const MetaEntry& entry) { return entry.key == key; });
}

} // namespace bt6::fmt
