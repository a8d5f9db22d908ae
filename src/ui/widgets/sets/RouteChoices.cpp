/*
 * Builds the drop-down and the wording of one class row from a `RouteState`. `choiceText` picks
 * the builder: a row with its own set comes first, then hi-hat and tom rows part. `currentSound`
 * decides which sound counts as playing, and `soundName` gives its text for the items and the
 * tooltip. No state is kept between calls.
 */
#include "ui/widgets/sets/RouteChoices.h"

#include "core/Lane.h"
#include "core/text/Capitals.h"
#include "platform/PathText.h"

#include <algorithm>

namespace bt6::ui::edit::tomqub {
namespace {

using core::asciiUpper;

constexpr auto chooseQubText = "CHOOSE A QUB…";

RouteChoices ownQubChoices(const RouteState& state)
{
    // The trailing true puts a separator above the second item, between the set in use and the
    // ways to change it.
    return {{{routeId::ownQub, asciiUpper(ownLabel(state))},
             {routeId::useLaneQub, "USE " + asciiUpper(state.laneQubName), true},
             {routeId::chooseQub, chooseQubText}},
            routeId::ownQub,
            "Plays " + ownLabel(state) + ", its own QUB. Choose another QUB, or use " + state.laneQubName + " again."};
}

RouteChoices hatChoices(const RouteState& state)
{
    const auto name = soundName(state, currentSound(state));
    // The ladder picks the sound, so the row lists only the one playing now and no others to
    // choose from.
    return {{{routeId::ladderSound, asciiUpper(name)}, {routeId::chooseQub, chooseQubText, true}},
            routeId::ladderSound,
            "Plays " + name + ". Choose a QUB to give these hits a sound of their own."};
}

RouteChoices tomChoices(const RouteState& state)
{
    const int playing = currentSound(state);
    auto sounds = state.available;
    // The selected id needs an item, so a playing sound that is not available is inserted in
    // order: {1, 3} with 2 playing becomes {1, 2, 3}. The search relies on the ascending order.
    if (const auto place = std::ranges::lower_bound(sounds, playing); place == sounds.end() || *place != playing)
        sounds.insert(place, playing);

    RouteChoices choices;
    for (const int sound : sounds)
        choices.items.push_back({sound + 1, asciiUpper(soundName(state, sound))});
    choices.items.push_back({routeId::chooseQub, chooseQubText, true});
    choices.selectedId = playing + 1;
    // Counts `available` and not the list above, which may have gained the playing sound.
    choices.tooltip = "Plays " + soundName(state, playing) +
                      (state.available.size() > 1 ? ". Choose which sound this tom plays, or a QUB of its own."
                                                  : ". Choose a QUB to give this tom its own sound.");
    return choices;
}

/// "OPEN HI-HATS", "THE LOW TOM".
std::string classPhrase(int classIndex, bool hiHat)
{
    // An index outside the words gives an empty word and never reads past the list.
    const auto wordFrom = [classIndex](std::initializer_list<const char*> words) {
        return std::string(classIndex >= 0 && classIndex < std::ssize(words) ? std::data(words)[classIndex] : "");
    };
    return hiHat ? wordFrom({"CLOSED", "HALF-OPEN", "OPEN"}) + " HI-HATS"
                 : "THE " + wordFrom({"FLOOR", "LOW", "MID", "HIGH"}) + " TOM";
}

} // namespace

RouteChoices choiceText(const RouteState& state)
{
    if (state.hasOwnQub)
        return ownQubChoices(state);
    return state.hiHat ? hatChoices(state) : tomChoices(state);
}

int currentSound(const RouteState& state)
{
    // On a hi-hat row the ladder's sound wins over a routed one; a tom row ignores `autoSound`.
    if (state.hiHat && state.autoSound > 0)
        return state.autoSound;
    // A routed sound counts only while the set offers it: 5 routed with {1, 2, 3} available and a
    // default of 1 plays 1.
    const bool routed = state.currentSound > 0 && std::ranges::count(state.available, state.currentSound) > 0;
    return routed ? state.currentSound : state.defaultSound;
}

std::string soundName(const RouteState& state, int sound)
{
    // Sounds count from 1 and the vector from 0, so sound 3 is element 2.
    return sound >= 1 && sound <= std::ssize(state.soundNames) ? state.soundNames[sound - 1] : "";
}

std::string ownLabel(const RouteState& state)
{
    return state.ownQubDetail.empty() ? state.ownQubName : state.ownQubName + " · " + state.ownQubDetail;
}

std::string chooseTitle(int classIndex, bool hiHat)
{
    return "CHOOSE A QUB FOR " + classPhrase(classIndex, hiHat);
}

std::string dropHint(int classIndex, bool hiHat)
{
    return "DROP FOR " + classPhrase(classIndex, hiHat);
}

std::string searchPlaceholder(int choiceCount, bool hiHat)
{
    return "Search " + std::to_string(choiceCount) + (hiHat ? " hi-hat sounds…" : " tom sounds…");
}

std::string rankHint(bool show, int lane, bool suppress)
{
    // The lane test also guards the index into `laneNames` below.
    if (!show || suppress || !core::isLane(lane))
        return {};
    return "Play the " + fs::asciiLower(core::laneNames[lane]) + " and stop to rank these.";
}

} // namespace bt6::ui::edit::tomqub
