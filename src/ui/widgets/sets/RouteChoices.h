#pragma once

#include <string>
#include <string_view>
#include <vector>

// The hi-hat's hits fall into three classes and the toms' into four. Each class plays one sound of the lane's sample
// set, or a set of its own. These are the choices and the wording of such a class row; all texts are UTF-8.
namespace bt6::ui::edit::tomqub {

/// What the card knows about one class row. Sounds are numbered from 1.
struct RouteState {
    bool hiHat = false;
    int autoSound = 0;          ///< What the hi-hat's ladder gives this class; 0 for none.
    int defaultSound = 0;       ///< Plays when nothing else applies.
    std::vector<int> available; ///< Ascending.
    std::vector<std::string> soundNames;
    int currentSound = 0; ///< Routed to this row; 0 for none.
    std::string laneQubName;
    bool hasOwnQub = false;
    std::string ownQubName;
    std::string ownQubDetail;
};

/// The ids of a row's drop-down.
namespace routeId {
inline constexpr int firstSound = 2; ///< Sound n has the id n + 1.
inline constexpr int lastSound = 17;
inline constexpr int ownQub = 900;
inline constexpr int chooseQub = 901;
inline constexpr int useLaneQub = 902;
inline constexpr int ladderSound = 903;
} // namespace routeId

struct RouteItem {
    int id = 0;
    std::string text;
    bool separatorBefore = false;

    bool operator==(const RouteItem&) const = default;
};

struct RouteChoices {
    std::vector<RouteItem> items;
    int selectedId = 0;
    std::string tooltip;
};

RouteChoices choiceText(const RouteState&);

/// The sound that the row plays now.
int currentSound(const RouteState&);

/// Empty for a number that the set does not have.
std::string soundName(const RouteState&, int sound);

/// The name of the row's own set, with its detail.
std::string ownLabel(const RouteState&);

std::string chooseTitle(int classIndex, bool hiHat);
std::string dropHint(int classIndex, bool hiHat);
std::string searchPlaceholder(int choiceCount, bool hiHat);

/// Tells the user how to get a lane's sounds ranked; empty when no hint is due.
std::string rankHint(bool show, int lane, bool suppress);

} // namespace bt6::ui::edit::tomqub
