#pragma once

#include "format/model/Qub6Model.h"
#include "sources/instrument/RoomLinkTable.h"

#include <algorithm>

namespace bt6::sources {

/// 1 to 3 for a sample that was recorded on a room channel, 0 for any other.
inline int roomChannelOf(const fmt::Qub6Model& model, const fmt::SmplEntry& entry)
{
    const auto& layers = model.mtad.layers;
    const auto layer = std::ranges::find(layers, entry.layer_id, &fmt::LayerEntry::id);
    const std::uint64_t slot = layer == layers.end() ? fmt::directSlot : layer->slot.value_or(fmt::unassignedSlot);
    return slot <= engine::RoomLinkTable::roomChannels ? static_cast<int>(slot) : 0;
}

} // namespace bt6::sources
