#pragma once

#include "format/head/Features.h"
#include "format/model/Summ.h"

// Measurements of a whole set that travel among its summary's extension keys. Each reader answers nothing unless
// the key is there, has exactly the expected shape, and holds finite numbers.
namespace bt6::lib {

constexpr std::uint64_t summaryValuePairKey = 9;
constexpr std::uint64_t summaryFeaturesKey = 10;
constexpr std::uint64_t summaryMapPointKey = 11;

struct SummaryFeatures {
    std::uint64_t version = 0;
    FeatureVector features{};

    bool operator==(const SummaryFeatures&) const = default;
};

std::optional<PlanePoint> readSummaryKey9(const fmt::Summ& summary);
std::optional<SummaryFeatures> readSummaryKey10(const fmt::Summ& summary);
std::optional<PlanePoint> readSummaryKey11(const fmt::Summ& summary);

/// The values for `fmt::setExtra`. The program only reads these summaries; tests write them to make their sets.
fmt::Bytes encodeSummaryPair(const PlanePoint& pair);
fmt::Bytes encodeSummaryFeatures(const SummaryFeatures& measured);

} // namespace bt6::lib
