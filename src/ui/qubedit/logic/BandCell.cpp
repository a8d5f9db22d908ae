/*
 * Keeps four arrays in step, one position for each entry, with a binary indexed tree over the
 * presence flags so that counting and flag changes take logarithmic time. Key searches turn an
 * order key into a position, and the tree turns a position into a count. Appending a key above the
 * last extends the tree by one node, while inserting in the middle shifts entries and builds it
 * anew.
 */
#include "ui/qubedit/logic/BandCell.h"

#include <algorithm>

namespace bt6::ui::qubedit::logic {
namespace {

std::size_t lowBit(std::size_t node)
{
    // Isolates the lowest set bit, which is how many entries the node covers: 12 (binary 1100)
    // gives 4, so node 12 covers entries 9 to 12. Node 0 would give 0 and stall a walk, so nodes
    // count from 1.
    return node & (~node + 1);
}

} // namespace

std::int32_t BandCell::prefixCount(std::size_t entries) const
{
    std::int32_t sum = 0;
    for (std::size_t node = std::min(entries, counts.size()); node > 0; node -= lowBit(node))
        sum += counts[node - 1];
    return sum;
}

void BandCell::add(std::size_t entry, std::int32_t delta)
{
    for (std::size_t node = entry + 1; node <= counts.size(); node += lowBit(node))
        counts[node - 1] += delta;
}

void BandCell::rebuild()
{
    counts.assign(present.size(), 0);
    presentCount = 0;
    for (std::size_t node = 1; node <= counts.size(); ++node) {
        counts[node - 1] += present[node - 1];
        presentCount += present[node - 1];
        // Passing the finished node on to its parent once builds the tree in linear time.
        if (const std::size_t parent = node + lowBit(node); parent <= counts.size())
            counts[parent - 1] += counts[node - 1];
    }
}

void BandCell::insert(std::uint64_t orderKey, std::int32_t slot)
{
    if (orderKeys.empty() || orderKey > orderKeys.back()) {
        orderKeys.push_back(orderKey);
        slots.push_back(slot);
        present.push_back(1);
        // The new node covers (node - lowBit(node), node]; the entries before it are already in the tree.
        const std::size_t node = orderKeys.size();
        // For node 6 the low bit is 2, so the value is 1 plus the present entries in position 5
        // alone.
        counts.push_back(1 + prefixCount(node - 1) - prefixCount(node - lowBit(node)));
        ++presentCount;
        return;
    }
    const auto at = static_cast<std::size_t>(std::lower_bound(orderKeys.begin(), orderKeys.end(), orderKey) -
                                             orderKeys.begin());
    if (at < orderKeys.size() && orderKeys[at] == orderKey) {
        if (present[at] == 0) {
            present[at] = 1;
            slots[at] = slot;
            add(at, 1);
            ++presentCount;
            return;
        }
    }
    orderKeys.insert(orderKeys.begin() + static_cast<std::ptrdiff_t>(at), orderKey);
    slots.insert(slots.begin() + static_cast<std::ptrdiff_t>(at), slot);
    present.insert(present.begin() + static_cast<std::ptrdiff_t>(at), 1);
    rebuild();
}

void BandCell::remove(std::uint64_t orderKey)
{
    const std::int64_t at = findPresent(orderKey);
    // An unknown or already removed key changes nothing, so a repeated removal cannot lower the
    // counts twice.
    if (at < 0)
        return;
    present[static_cast<std::size_t>(at)] = 0;
    add(static_cast<std::size_t>(at), -1);
    --presentCount;
}

std::int32_t BandCell::countUpTo(std::uint64_t orderKey) const
{
    const auto entries = std::upper_bound(orderKeys.begin(), orderKeys.end(), orderKey) - orderKeys.begin();
    return prefixCount(static_cast<std::size_t>(entries));
}

std::int32_t BandCell::countBelow(std::uint64_t orderKey) const
{
    const auto entries = std::lower_bound(orderKeys.begin(), orderKeys.end(), orderKey) - orderKeys.begin();
    return prefixCount(static_cast<std::size_t>(entries));
}

std::int64_t BandCell::findPresent(std::uint64_t orderKey) const
{
    const auto it = std::lower_bound(orderKeys.begin(), orderKeys.end(), orderKey);
    if (it == orderKeys.end() || *it != orderKey)
        return -1;
    const auto at = it - orderKeys.begin();
    return present[static_cast<std::size_t>(at)] != 0 ? at : -1;
}

} // namespace bt6::ui::qubedit::logic
