/*
 * Words the notice shown after a save that left room samples unpaired. unpairedRoomNotice groups
 * the names by reason code, takes the phrase for each group from phraseFor and the list from
 * joinNames, and falls back to one general sentence when the codes tell nothing. It keeps no
 * state.
 */
#include "ui/qubedit/logic/RoomPairingNotice.h"

#include <algorithm>
#include <map>

namespace bt6::ui::qubedit::logic {
namespace {

constexpr std::size_t namesSpelledOut = 6;
constexpr std::uint8_t articulationWordReason = 7, unconfirmedLabelReason = 8;

std::string phraseFor(std::uint8_t reason, const RoomMatching& matching)
{
    // These two codes get wording of their own that tells the user how to rename; other codes take
    // the matcher's fixed text.
    if (reason == articulationWordReason)
        return "only an articulation word (such as Center or Edge) sets its name apart from a direct sample\u2019s, "
               "so it isn\u2019t paired by itself; rename it to match its direct sample apart from the mic label";
    if (reason == unconfirmedLabelReason)
        return "its name matches a direct sample\u2019s only through a label Brontal can\u2019t confirm; rename it to "
               "match its direct sample apart from the mic label";
    return matching.reasonText(reason);
}

std::string capitalised(std::string text)
{
    // Changes plain a to z only, so an empty text or one that starts with another character comes
    // back as it is.
    if (!text.empty() && text[0] >= 'a' && text[0] <= 'z')
        text[0] = static_cast<char>(text[0] - 'a' + 'A');
    return text;
}

} // namespace

std::string joinNames(const std::vector<std::string>& names)
{
    std::string text;
    for (std::size_t i = 0; i < names.size() && i < namesSpelledOut; ++i)
        text += (i == 0 ? "" : ", ") + names[i];
    // Six names are spelled out in full without a tail; with eight the text ends in " and 2 more".
    if (names.size() > namesSpelledOut)
        text += " and " + std::to_string(names.size() - namesSpelledOut) + " more";
    return text;
}

std::string unpairedRoomNotice(const std::vector<std::string>& names, const std::string& note,
                               const std::vector<std::uint8_t>& reasons, const RoomMatching& matching)
{
    const std::string subject = names.size() == 1 ? "This room sample doesn't" : "These room samples don't";
    std::string text;
    // Reasons are used only when there is one for each name and at least one is not 0; otherwise
    // reasons[i] below could not be matched to names[i].
    const bool detailed = reasons.size() == names.size() &&
                          std::any_of(reasons.begin(), reasons.end(), [](std::uint8_t r) { return r != 0; });
    if (detailed) {
        text = "The qub was saved. " + subject + " play yet.";
        // The map sorts by code, so groups appear in code order while names keep their given order
        // within a group.
        std::map<std::uint8_t, std::vector<std::string>> groups;
        for (std::size_t i = 0; i < names.size(); ++i)
            groups[reasons[i]].push_back(names[i]);
        for (const auto& [reason, group] : groups)
            text += " " + capitalised(phraseFor(reason, matching)) + ": " + joinNames(group) + ".";
        text += " ";
    } else {
        text = "The qub was saved. " + subject + " play yet because no direct sample has a matching name: " +
               joinNames(names) + ". ";
    }
    if (!note.empty())
        return text + note + " A room sample plays with the direct sample whose name is the same apart from that label.";
    return text + "A room sample plays with the direct sample whose name is the same apart from the mic label, for "
                  "example Snare 3 Direct and Snare 3 Room A.";
}

} // namespace bt6::ui::qubedit::logic
