#pragma once

#include "rooms/MatchTypes.h"

#include <string>
#include <vector>

// Small sample sets for the matcher's tests: direct and room samples by name, numbered from uid 1 in order.
namespace bt6::rooms::test {

struct NamedSample {
    std::string name;
    std::int32_t channel = 0;
    std::uint64_t group = 1;
};

inline MatchInput inputOf(const std::vector<NamedSample>& samples)
{
    MatchInput input;
    Uid uid = 1;
    for (const auto& [name, channel, group] : samples)
        input.samples.push_back({.uid = uid++, .name = name, .group = group, .channel = channel});
    return input;
}

inline Uid uidOf(const MatchInput& input, const std::string& name)
{
    for (const MatchSample& s : input.samples)
        if (s.name == name)
            return s.uid;
    return 0;
}

inline const std::string& nameOf(const MatchInput& input, Uid uid)
{
    static const std::string none;
    for (const MatchSample& s : input.samples)
        if (s.uid == uid)
            return s.name;
    return none;
}

} // namespace bt6::rooms::test
