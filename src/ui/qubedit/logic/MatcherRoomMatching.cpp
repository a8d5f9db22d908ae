#include "ui/qubedit/logic/MatcherRoomMatching.h"

#include "rooms/ReviewWording.h"
#include "rooms/RoomLinking.h"

namespace bt6::ui::qubedit::logic {

RoomPairing MatcherRoomMatching::link(fmt::Qub6Model& written, const fmt::Qub6Model* opened) const
{
    // Without an opened set every sample is new, so every room sample is linked afresh.
    static const fmt::Qub6Model nothing;
    RoomPairing pairing;
    std::vector<rooms::Why> whys;
    pairing.unpaired = rooms::linkPluginRoomSamples(written, opened ? *opened : nothing, &whys, &pairing.note);
    for (const rooms::Why why : whys)
        pairing.reasons.push_back(static_cast<std::uint8_t>(why));
    return pairing;
}

std::string MatcherRoomMatching::reasonText(std::uint8_t reason) const
{
    return rooms::whyText(static_cast<rooms::Why>(reason));
}

} // namespace bt6::ui::qubedit::logic
