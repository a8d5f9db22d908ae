#pragma once

#include "store/community/CommunityRecord.h"
#include "store/community/ShareRecords.h"

#include <atomic>
#include <optional>
#include <string>
#include <vector>

namespace bt6::fmt {
struct Qub6Model;
}

// Whether a set file may be shared, and what a share needs from it. Reads the file only; never the network. Not
// the audio thread.
namespace bt6::core::store::community {

struct ArticulationStats {
    std::uint64_t number = 0;
    std::string name;
    std::uint32_t dynamicGroups = 0;
    std::uint32_t roundRobins = 0;
    std::uint32_t samples = 0;
};

/// The sample figures of a set.
struct ShareStats {
    std::uint32_t sampleCount = 0;
    std::uint32_t playableSamples = 0;
    std::uint32_t articulationCount = 0;
    std::uint32_t maxDynamicGroups = 0;
    std::uint32_t maxRoundRobins = 0;
    std::vector<ArticulationStats> articulations;
};

struct ShareCheck {
    ShareRefusal refusal = ShareRefusal::none;
    std::string detail; ///< where private data stays, for privateData
    std::uint64_t size = 0;
    std::string sha256;
    ShareStats stats;
    std::string drum;
    std::string name;
    std::optional<fmt::community::CommunityRecord> record;
    std::vector<PrivacyNote> privacyNotes;
};

ShareCheck inspectForShare(const std::string& path, const std::atomic<bool>* cancel);
ShareStats shareStatsOf(const fmt::Qub6Model& model);
/// "kick", "snare", "hh", "tom", "cymbal" or "other".
std::string drumWordOf(const fmt::Qub6Model& model);

} // namespace bt6::core::store::community
