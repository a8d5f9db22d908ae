/*
 * Counts, for the directs and for one channel's rooms, what follows each channel word in a name,
 * and grades whether that follower is steady. `channelProfile` runs the same pass over channel 0
 * and the asked channel and keeps the pair under the channel number alone, so a cache must stay
 * with one set of samples and tokens.
 */
#include "rooms/ChannelProfile.h"

#include "rooms/Vocabulary.h"

namespace bt6::rooms {
namespace {

StemProfiles profilePass(std::size_t sampleCount, const std::vector<MatchSample>& samples,
                         const std::vector<Tokens>& tokens, std::int32_t channel)
{
    std::map<std::string, std::map<std::string, std::uint64_t>> suffixCounts;
    std::map<std::string, std::uint64_t> stemCounts;
    std::set<std::string> glued;
    for (std::size_t s = 0; s < sampleCount; ++s) {
        if (samples[s].channel != channel)
            continue;
        const Tokens& name = tokens[s];
        std::set<std::string> seen;
        for (std::size_t k = 0; k < name.size(); ++k) {
            const std::string stem = channelStem(name[k].text);
            // A stem counts once per name, at its first occurrence, so `stemCounts` is a number of
            // names and the shares below stay comparable.
            if (stem.empty() || !seen.insert(stem).second)
                continue;
            std::string suffix;
            if (name[k].text == stem) {
                // A next word that is neither a number nor a letter counts as no suffix.
                if (k + 1 < name.size() && isNumberOrLetter(name[k + 1].text))
                    suffix = trimLeadingZeros(name[k + 1].text);
            } else {
                suffix = trimLeadingZeros(name[k].text.substr(stem.size()));
                glued.insert(stem);
            }
            ++suffixCounts[stem][suffix];
            ++stemCounts[stem];
        }
    }
    StemProfiles profiles;
    for (const auto& [stem, suffixes] : suffixCounts) {
        ChannelStemProfile profile;
        for (const auto& [suffix, count] : suffixes) {
            // On a tie the suffix that sorts first wins, which puts the empty one ahead.
            if (count > profile.count) {
                profile.suffix = suffix;
                profile.count = count;
            }
            profile.anyNumeric = profile.anyNumeric || isAllDigits(suffix);
            profile.anyText = profile.anyText || (!suffix.empty() && !isAllDigits(suffix));
        }
        profile.glued = glued.contains(stem);
        // At 8 names out of 10 the test is 40 < 40 and the follower counts as steady; at 7 it is
        // 35 < 40 and it varies.
        if (5 * profile.count < 4 * stemCounts[stem])
            profile.state = Follower::Varies;
        else
            profile.state = profile.suffix.empty() ? Follower::Nothing : Follower::SameSuffix;
        profiles.emplace(stem, std::move(profile));
    }
    return profiles;
}

} // namespace

const ChannelProfilePair& channelProfile(ProfileCache& cache, std::size_t sampleCount,
                                         const std::vector<MatchSample>& samples, const std::vector<Tokens>& tokens,
                                         std::int32_t channel)
{
    if (const auto it = cache.find(channel); it != cache.end())
        return it->second;
    ChannelProfilePair& pair = cache[channel];
    pair.first = profilePass(sampleCount, samples, tokens, 0);
    pair.second = profilePass(sampleCount, samples, tokens, channel);
    return pair;
}

} // namespace bt6::rooms
