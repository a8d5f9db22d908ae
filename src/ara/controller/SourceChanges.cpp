/*
 * Counts signal changes per source and feeds two sets that are emptied separately, pending by
 * takePending and changed by clearChanged, so neither reader uses up the other's entries.
 */
#include "ara/controller/SourceChanges.h"

#include <utility>

namespace bt6::ara {

void SourceChanges::signalChanged(ObjectId source)
{
    ++counts[source];
    changed.insert(source);
    pending.insert(source);
}

void SourceChanges::forget(ObjectId source)
{
    counts.erase(source);
    pending.erase(source);
    changed.erase(source);
}

std::set<ObjectId> SourceChanges::takePending()
{
    return std::exchange(pending, {});
}

std::uint64_t SourceChanges::changeCount(ObjectId source) const
{
    const auto found = counts.find(source);
    return found == counts.end() ? 0 : found->second;
}

} // namespace bt6::ara
