#pragma once

#include <string_view>

namespace bt6::ui::library {

/// How far the page has got into the community: not there, at its terms, or in.
enum class CommunityGate { Off, Terms, Open };

CommunityGate communityGate(std::string_view mode, bool communityAvailable, bool termsAgreed);

/// Which of the page's parts are shown in a mode.
struct ModeVisibility {
    bool matchPanes = false;   ///< Match map, ranked list, category radio, filter chips, favourites chip.
    bool browserPanes = false; ///< Browse map and file browser.
    bool communityPane = false;
    bool termsCard = false;
};

ModeVisibility modeVisibility(std::string_view mode, bool communityAvailable, bool termsAgreed);

/// The mode radio's segment of a mode: "browser" 1, "community" 2, anything else 0.
int modeRadioIndex(std::string_view mode, int itemCount);

} // namespace bt6::ui::library
