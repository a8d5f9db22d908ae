#pragma once

#include "core/Result.h"
#include "store/community/ShareAnswers.h"
#include "store/community/ShareRecords.h"

#include <cstdint>
#include <string>
#include <vector>

namespace bt6::fmt {
struct Qub6Model;
}

// A refusal for samples that match a store library, turned back into the user's own set: which rows it means, and
// a copy of the set without them. Not the audio thread.
namespace bt6::core::store::community {

struct StoreSampleEntry {
    std::uint32_t group = 0;
    std::uint32_t roundRobin = 0;
    bool matched = false;
};

struct StoreSampleArticulation {
    std::uint32_t number = 0;
    std::string name;
    std::vector<StoreSampleEntry> entries;
    std::uint32_t matchedCount = 0;
    std::uint32_t lowestMatchedGroup = 0;
    std::uint32_t highestMatchedGroup = 0;
};

struct StoreSampleMatch {
    std::vector<StoreSampleArticulation> articulations;
    std::uint32_t mainSamples = 0;
    std::uint32_t matchedSamples = 0;
    std::vector<std::uint64_t> sampleUids;
    std::uint8_t truncated = 0;
};

fmt::Result<StoreSampleMatch> scanStoreSamples(const std::string& path, const Refusal& refusal);
StoreSampleMatch storeSampleMatchOf(const fmt::Qub6Model& model, const Refusal& refusal);
std::vector<std::size_t> matchingSampleIndexes(const fmt::Qub6Model& model, const std::vector<RefusalSample>& samples);
fmt::Result<fmt::Qub6Model> modelWithoutSamples(const fmt::Qub6Model& model, const std::vector<std::uint64_t>& uids);

/// Writes the set without the rows of those uids and their audio, through "<target>.bt6tmp".
ShareRefusal writeCopyWithout(const std::string& source, const std::string& target,
    const std::vector<std::uint64_t>& uids);

} // namespace bt6::core::store::community
