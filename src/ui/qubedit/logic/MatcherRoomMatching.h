#pragma once

#include "ui/qubedit/logic/RoomMatching.h"

// The room matcher behind the editor's saves. Message thread.
namespace bt6::ui::qubedit::logic {

/// Links new and changed room samples by name when a set is written, and words the reasons of those that stay
/// unlinked.
class MatcherRoomMatching final : public RoomMatching {
public:
    RoomPairing link(fmt::Qub6Model& written, const fmt::Qub6Model* opened) const override;
    std::string reasonText(std::uint8_t reason) const override;
};

} // namespace bt6::ui::qubedit::logic
