#include "import/SampleRoles.h"

#include "sources/names/DrumTypeGuess.h"

#include <algorithm>
#include <map>

namespace bt6::lib {
namespace {

enum Articulation { Center = 1, Rim, Sidestick, Flam, Ghost };

Articulation articulationOf(const std::vector<std::string>& words)
{
    constexpr std::pair<std::string_view, Articulation> meanings[]{
        {"sidestick", Sidestick}, {"crossstick", Sidestick}, {"xstick", Sidestick}, {"rim", Rim}, {"rimshot", Rim},
        {"flam", Flam},           {"ghost", Ghost}};
    for (const auto& [word, articulation] : meanings)
        if (std::ranges::count(words, word) > 0)
            return articulation;
    return Center;
}

/// What the direct and the room recording of one hit have in common: their other words, and their digits.
std::string hitKey(const std::string& name)
{
    std::string key;
    for (const std::string& word : nameWords(name, true))
        if (word != "room" && word != "close" && word != "direct")
            key += word;
    std::ranges::copy_if(name, std::back_inserter(key), [](char c) { return c >= '0' && c <= '9'; });
    return key;
}

} // namespace

std::vector<SampleRole> guessSampleRoles(std::span<const std::string> names)
{
    std::vector<SampleRole> roles;
    std::vector<std::size_t> rooms;
    std::map<std::string, std::size_t> unpairedHits;
    for (const std::string& name : names) {
        const auto words = nameWords(name, true);
        if (std::ranges::count(words, "room") > 0)
            rooms.push_back(roles.size());
        else
            unpairedHits.emplace(hitKey(name), roles.size());
        roles.push_back({articulationOf(words), std::nullopt});
    }

    for (const std::size_t room : rooms)
        if (const auto hit = unpairedHits.extract(hitKey(names[room])))
            roles[room].roomOf = hit.mapped();
    if (std::ranges::count(roles, Center, &SampleRole::articulation) == 0)
        for (SampleRole& role : roles)
            role.articulation = Center;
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
