/*
 * Translates between a position in the shown list, a row of the model and a key that outlives
 * rebuilds. `entryOf` resolves a row to a lane and an index in that lane's list, and keys are
 * built from the entry it finds. Positions and rows hold only until the lists change, so what must
 * last longer is kept as a key.
 */
#include "ui/library/ranked/RankedRows.h"

#include <algorithm>

namespace bt6::ui::library {

std::vector<int> RankedRows::visible()
{
    return model.visibleRows();
}

// The pointer leads into the lane's list and must not be kept across a rebuild.
const QubEntry* RankedRows::entryOf(int row)
{
    model.ensureRows();
    if (!juce::isPositiveAndBelow(row, static_cast<int>(model.current.rows.size())))
        return nullptr;
    const auto ref = model.current.rows[static_cast<std::size_t>(row)];
    if (!core::isLane(ref.lane))
        return nullptr;
    const auto& list = model.laneList(ref.lane);
    return juce::isPositiveAndBelow(ref.index, static_cast<int>(list.size()))
               ? &list[static_cast<std::size_t>(ref.index)]
               : nullptr;
}

int RankedRows::laneOf(int row)
{
    model.ensureRows();
    return juce::isPositiveAndBelow(row, static_cast<int>(model.current.rows.size()))
               ? model.current.rows[static_cast<std::size_t>(row)].lane
               : model.shared.lane;
}

RankedRowKey RankedRows::keyOf(int row)
{
    const auto* entry = entryOf(row);
    return entry != nullptr ? RankedRowKey::of(*entry, laneOf(row)) : RankedRowKey{};
}

RankedRowKey RankedRows::selectedKey()
{
    model.ensureRows();
    return keyOf(model.current.cursor);
}

int RankedRows::positionOf(const std::vector<int>& rows, const RankedRowKey& key)
{
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (keyOf(rows[i]) == key)
            return static_cast<int>(i);
    return -1;
}

int RankedRows::rowOf(const RankedRowKey& key)
{
    // A row whose entry has gone has an empty key too, and would otherwise match.
    if (key.isEmpty())
        return -1;
    model.ensureRows();
    for (int row = 0; row < static_cast<int>(model.current.rows.size()); ++row)
        if (keyOf(row) == key)
            return row;
    return -1;
}

int RankedRows::selectedPosition(const std::vector<int>& rows)
{
    const auto found = std::find(rows.begin(), rows.end(), model.current.cursor);
    // A cursor on a row that the list does not show counts as no selection.
    return model.current.cursor >= 0 && found != rows.end() ? static_cast<int>(found - rows.begin()) : -1;
}

} // namespace bt6::ui::library
