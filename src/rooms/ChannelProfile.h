#pragma once

#include "rooms/MatchTypes.h"
#include "rooms/NameParsing.h"

// How the direct names and the room names of one channel use their channel words: which occur, what follows them,
// and whether that follower is (nearly) always the same.
namespace bt6::rooms {

/// What follows a channel word in four fifths of the names that hold it.
enum class Follower : std::int32_t { Nothing = 0, Varies = 2, SameSuffix = 3 };

struct ChannelStemProfile {
    Follower state = Follower::Nothing;
    std::string suffix;
    std::uint64_t count = 0;
    bool glued = false;
    bool anyNumeric = false;
    bool anyText = false;
};

using StemProfiles = std::map<std::string, ChannelStemProfile>;
/// Map 0 is the direct samples', map 1 the room samples' of the channel.
using ChannelProfilePair = std::pair<StemProfiles, StemProfiles>;
using ProfileCache = std::map<std::int32_t, ChannelProfilePair>;

const ChannelProfilePair& channelProfile(ProfileCache& cache, std::size_t sampleCount,
                                         const std::vector<MatchSample>& samples, const std::vector<Tokens>& tokens,
                                         std::int32_t channel);

} // namespace bt6::rooms
