/*
 * Derives each sample's articulation, room flag and room pairing from file names alone. Words are
 * read name by name first; then the whole list is settled, and the room matcher runs last because
 * it groups samples by the final articulation. The results keep the order of the names.
 */
#include "import/SampleRoles.h"

#include "rooms/ReviewWording.h"
#include "sources/names/DrumTypeGuess.h"

#include <algorithm>
#include <map>

namespace bt6::lib {
namespace {

// The values are the ids stored in the set. Center must stay 1, the default of
// `SampleRole::articulation`, and the lowest, so that it sorts first.
enum Articulation { Center = 1, Rim, Sidestick, Flam, Ghost };

Articulation articulationOf(const std::vector<std::string>& words)
{
    constexpr std::pair<std::string_view, Articulation> meanings[]{
        {"sidestick", Sidestick}, {"crossstick", Sidestick}, {"xstick", Sidestick}, {"rim", Rim}, {"rimshot", Rim},
        {"flam", Flam},           {"ghost", Ghost}};
    // Table order decides, not word order: a name with both "flam" and "rim" is a Rim.
    for (const auto& [word, articulation] : meanings)
        if (std::ranges::count(words, word) > 0)
            return articulation;
    return Center;
}

} // namespace

std::vector<SampleRole> guessSampleRoles(std::span<const std::string> names)
{
    std::vector<SampleRole> roles;
    for (const std::string& name : names) {
        const auto words = nameWords(name, true);
        roles.push_back({articulationOf(words), std::ranges::count(words, "room") > 0});
    }
    // Without a Center, all names fall back to it: "Rim 1" and "Rim 2" become two Center hits.
    // This must happen before the matcher's groups are filled in.
    if (std::ranges::count(roles, Center, &SampleRole::articulation) == 0)
        for (SampleRole& role : roles)
            role.articulation = Center;

    rooms::MatchInput input;
    // The uid is the index plus one; the results below subtract one to get back to `roles`.
    for (std::size_t i = 0; i < names.size(); ++i)
        input.samples.push_back({.uid = i + 1,
                                 .name = names[i],
                                 .group = static_cast<std::uint64_t>(roles[i].articulation),
                                 .channel = roles[i].isRoom ? 1 : 0});
    const rooms::MatchResult match = rooms::matchRoomSamples(input);
    for (const rooms::MatchPair& pair : match.pairs)
        roles[pair.room - 1].roomOf = pair.direct - 1;
    for (const rooms::PendingRoom& pending : match.pending)
        roles[pending.room - 1].unpaired = rooms::pendingReasonText(pending.why, pending.candidates.size());
    return roles;
}

std::string importedArticulationName(int articulation)
{
    switch (articulation) {
    case Center: return "Center";
    case Rim: return "Rim";
    case Sidestick: return "Sidestick";
    case Flam: return "Flam";
    case Ghost: return "Ghost";
    default: return "Articulation";
    }
}

} // namespace bt6::lib
