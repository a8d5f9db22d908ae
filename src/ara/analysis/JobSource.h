#pragma once

#include "ara/plan/DocumentPlan.h"

#include <string>

namespace bt6::ara {

class AraDocumentController6;

/// The identity of one analysis job: which audio of which source it reads for which stretch of the timeline. Two
/// jobs with equal records read the same audio for the same place.
struct JobSourceInfo {
    std::string persistentId;
    std::int64_t sourceStart = 0;
    std::int64_t sourceEnd = 0;
    std::int64_t timelineStart = 0;
    std::uint8_t lane = 0;
    std::int32_t sourceIndex = -1;
    /// The document's count of changes to the source's signal; 0 without a document.
    std::uint64_t sourceGeneration = 0;
    std::int64_t sampleCount = 0;
    std::int64_t timelineEnd = 0;
    const AudioSource* source = nullptr;
    double sourceRate = 0.0;
    double sessionRate = 0.0;

    bool operator==(const JobSourceInfo&) const = default;
};

/// Message thread. The source may be null; without a document the source's own fields stay empty.
JobSourceInfo makeJobSourceInfo(const PlanEntry& entry, const AudioSource* source, AraDocumentController6* controller,
                                double sessionRate);

/// The same for the same audio at the same place, whatever the order of the document's sources. Never saved.
std::uint64_t jobSourceFingerprint(const JobSourceInfo& info) noexcept;

/// A job's fingerprint with the audio heard before it, on which its detectors settle. Never 0.
std::uint64_t planEntryFingerprint(const PlanEntry& entry, const CollectedRegions& collected,
                                   AraDocumentController6* controller, double sessionRate);

/// The entry's source in the collected list, or null.
const AudioSource* entrySource(const CollectedRegions& collected, std::int32_t index) noexcept;

} // namespace bt6::ara
