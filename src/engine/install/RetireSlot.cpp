/*
 * Stamps each replaced object with the count of finished audio blocks and releases it once that
 * count has moved on by two.
 */
#include "engine/install/RetireSlot.h"

#include <algorithm>
#include <iterator>

namespace bt6::engine {

void RetireList::retire(std::shared_ptr<const void> object)
{
    if (object == nullptr)
        return;
    const std::scoped_lock lock(mutex);
    entries.push_back({std::move(object), blocksDone});
}

int RetireList::collect()
{
    std::vector<Entry> expired; // Destroyed after the lock is released, as that can take long.
    const std::scoped_lock lock(mutex);
    // Stamps are taken under the mutex from a count that only grows, so entries are in order and
    // the first young one ends the expired run. Retired at 10, an object goes at 12.
    const auto young =
        std::ranges::find_if(entries, [this](const Entry& entry) { return entry.retiredAt + 2 > blocksDone; });
    expired.assign(std::make_move_iterator(entries.begin()), std::make_move_iterator(young));
    entries.erase(entries.begin(), young);
    return static_cast<int>(expired.size());
}

} // namespace bt6::engine
