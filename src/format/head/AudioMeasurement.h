#pragma once

#include "format/head/SummaryExtensions.h"
#include "format/model/Mtad.h"
#include "format/signature/Provenance.h"

namespace bt6::lib {

/// One row of a set's measurement chunk. All that follows `kind` is zero for a row without a measurement.
struct ArticulationMeasurement {
    std::uint64_t id = 0;
    std::string name;
    bool isDefault = false;
    std::uint8_t kind = 0;
    FeatureVector features{};
    double x = 0.0;
    double y = 0.0;
    std::uint32_t characterBits = 0;
    std::uint64_t featureOffset = 0; ///< Where the packed descriptor lies in the file.
    std::uint32_t featureLength = 0;
    std::uint32_t extra = 0;

    bool operator==(const ArticulationMeasurement&) const = default;
};

/// What the library knows of one sample file.
struct AudioMeasurement {
    std::uint16_t previewCount = 0; ///< Counted only for a set that is signed or measured.
    fmt::Mtad mtad;
    bool hasSummary = false;
    fmt::Summ summary;
    std::optional<PlanePoint> summaryKey9;
    std::optional<SummaryFeatures> summaryKey10;
    std::optional<PlanePoint> summaryKey11;
    std::vector<ArticulationMeasurement> articulations;
    fmt::Provenance provenance;

    /// Stores the summary with what its extension keys hold.
    void setSummary(fmt::Summ decoded);
};

/// The rows of a measurement chunk, checked against the set's summary and named from its metadata.
/// Without an interpreter, features, position and character stay zero.
fmt::Result<std::vector<ArticulationMeasurement>>
readPhysicalArticulations(fmt::ByteSpan payload, std::uint32_t declaredCount, const fmt::Mtad& mtad,
                          const fmt::Summ& summary, std::uint64_t payloadOffset,
                          const DescriptorInterpreter* interpreter = nullptr);

} // namespace bt6::lib
