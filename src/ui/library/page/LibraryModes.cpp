/*
 * Maps the mode text to a community gate, to the parts shown and to a radio segment;
 * modeVisibility builds on communityGate, so "community" falls back to the match panes when no
 * community is available.
 */
#include "ui/library/page/LibraryModes.h"

namespace bt6::ui::library {

CommunityGate communityGate(std::string_view mode, bool communityAvailable, bool termsAgreed)
{
    if (mode != "community" || !communityAvailable)
        return CommunityGate::Off;
    return termsAgreed ? CommunityGate::Open : CommunityGate::Terms;
}

ModeVisibility modeVisibility(std::string_view mode, bool communityAvailable, bool termsAgreed)
{
    const auto gate = communityGate(mode, communityAvailable, termsAgreed);
    const bool browser = mode == "browser";
    return {.matchPanes = !browser && gate == CommunityGate::Off,
            .browserPanes = browser,
            .communityPane = gate == CommunityGate::Open,
            .termsCard = gate == CommunityGate::Terms};
}

int modeRadioIndex(std::string_view mode, int itemCount)
{
    const int index = mode == "browser" ? 1 : mode == "community" ? 2 : 0;
    // With two segments, "community" gives index 2, which falls back to 0.
    return index < itemCount ? index : 0;
}

} // namespace bt6::ui::library
