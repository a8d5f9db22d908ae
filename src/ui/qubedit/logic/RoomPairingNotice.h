#pragma once

#include "ui/qubedit/logic/RoomMatching.h"

// The notice "Match room samples" that follows a save which leaves room samples without a direct partner.
// Message thread.
namespace bt6::ui::qubedit::logic {

/// Up to six names joined with ", ", then " and n more".
std::string joinNames(const std::vector<std::string>& names);

std::string unpairedRoomNotice(const std::vector<std::string>& names, const std::string& note,
                               const std::vector<std::uint8_t>& reasons, const RoomMatching& matching);

} // namespace bt6::ui::qubedit::logic
