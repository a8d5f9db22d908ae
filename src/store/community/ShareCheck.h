#pragma once

#include "store/community/CommunityRecord.h"
#include "store/community/ShareRecords.h"

#include <array>
#include <atomic>
#include <optional>
#include <string>
#include <vector>

namespace bt6::fmt {
struct Qub6Model;
}

namespace bt6::lib {
struct IndexRecord;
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

/// Where a sample sits in its set.
struct SampleAddress {
    std::uint32_t articulation = 0; ///< 0 when not 1 to 16
    std::uint32_t group = 0;        ///< 0 when not one of the set's groups
    std::uint32_t roundRobin = 0;
    std::uint8_t layerKind = 0; ///< 1 to 3 for a room
    bool main = false;
};

struct ShareArticulationRow {
    std::uint32_t number = 0;
    std::string name;
    std::uint32_t samples = 0;
    std::uint32_t dynamicGroups = 0;
    std::uint32_t roundRobins = 0;
};

/// The check, and what the share sheet shows and fills in from the file.
struct SharePreparation : ShareCheck {
    std::vector<std::array<std::uint8_t, 64>> previewPicture;
    std::vector<std::string> tags;
    std::string description;
    std::vector<ShareArticulationRow> articulations;
    std::vector<std::string> suggestedTags;
    std::uint32_t descriptorVersion = 0;
    std::vector<float> descriptor;
};

ShareCheck inspectForShare(const std::string& path, const std::atomic<bool>* cancel);

/// The check, the picture of one sample, the cleaned tags and description, and, from the library's record (or a
/// fresh measurement when none is given), suggested tags and the sound descriptor.
SharePreparation prepareShare(const std::string& path, const lib::IndexRecord* record,
    const std::atomic<bool>* cancel);

std::vector<SampleAddress> sampleAddresses(const fmt::Qub6Model& model);
/// The main sample of the first articulation, loudest group, first round robin.
std::optional<std::size_t> representativeSample(const fmt::Qub6Model& model);
/// 64 columns of that sample's first two seconds from the PEAK table, 0 to 255; none when it cannot be drawn.
std::vector<std::array<std::uint8_t, 64>> previewPictureOf(const fmt::Qub6Model& model);
/// The lower-case character words of a drum kind's bits.
std::vector<std::string> characterTags(std::uint8_t kind, std::uint32_t bits);
ShareStats shareStatsOf(const fmt::Qub6Model& model);
/// "kick", "snare", "hh", "tom", "cymbal" or "other".
std::string drumWordOf(const fmt::Qub6Model& model);

} // namespace bt6::core::store::community
