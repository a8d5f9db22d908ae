/*
 * Accepts a link table only if its size and every link are in range, so linked() need not check
 * the entries it returns; otherwise the table stays empty.
 */
#include "sources/instrument/RoomLinkTable.h"

#include <algorithm>

namespace bt6::engine {

RoomLinkTable::RoomLinkTable(int samples, std::vector<std::int32_t> table)
{
    if (samples < 0 || table.size() != static_cast<std::size_t>(samples) * roomChannels)
        return;
    if (std::ranges::any_of(table, [samples](std::int32_t link) { return link < 0 || link > samples; }))
        return;
    valid = true;
    sampleCount = samples;
    width = roomChannels;
    links = std::move(table);
}

} // namespace bt6::engine
