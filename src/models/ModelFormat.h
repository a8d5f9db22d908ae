#pragma once

#include <array>
#include <cstdint>
#include <string_view>

/// The constants on which the readers of model files and their writer agree. See docs/formats.md.
namespace bt6::kitsense::format {

namespace container {
inline constexpr std::string_view magic = "RSTMSK01";
inline constexpr std::uint32_t version = 2;
inline constexpr std::uint32_t flags = 0x1A;
inline constexpr std::uint32_t chunkSize = 4 << 20;
inline constexpr std::size_t reservedFieldBytes = 32;
inline constexpr std::string_view folderName = "rt_model";
inline constexpr std::string_view fileName = "weights.rsk";
} // namespace container

namespace rowOrder {
inline constexpr int movedShare = 8; ///< One row in this many is stored out of place.
inline constexpr std::uint8_t seedTag = 'R';
inline constexpr std::uint64_t zeroSeedStandIn = 0x9E3779B97F4A7C15;
} // namespace rowOrder

namespace onset {
inline constexpr std::string_view magic = "BTON";

inline constexpr std::string_view inputPlanes = "inputPlanes";
inline constexpr std::string_view inputBins = "inputBins";
inline constexpr std::string_view projWidth = "projWidth";
inline constexpr std::string_view hiddenWidth = "hiddenWidth";
inline constexpr std::string_view gruLayers = "gruLayers";
inline constexpr std::string_view convOutBins = "convOutBins";
inline constexpr std::string_view streaming = "streaming";
inline constexpr std::string_view convChannels = "convChannels";
inline constexpr std::string_view convLookahead = "convLookahead";
inline constexpr std::string_view planeMean = "planeMean";
inline constexpr std::string_view planeScale = "planeScale";
inline constexpr std::string_view domain = "domain";

inline constexpr std::string_view thresholdsMarker = R"("thresholds":)";
inline constexpr std::string_view tensorsMarker = R"("tensors":)";
inline constexpr std::string_view entryMarker = R"({"name":)";
inline constexpr std::string_view shapeMarker = R"("shape":)";

/// A model that names another domain is not used for live triggering.
inline constexpr std::string_view realtimeDomain = "realtime_good";
} // namespace onset

namespace payload {
inline constexpr std::uint32_t magic = 0x9c5e27b3;
inline constexpr std::uint32_t version = 1;
} // namespace payload

namespace modelSet {
inline constexpr std::uint32_t magic = 0x5a13c8e6;
inline constexpr std::uint32_t plainVersion = 1;
inline constexpr std::uint32_t versionWithAux = 2;
inline constexpr std::string_view networkIdentifier = "Brontal 6 kit frame network v1.0";
inline constexpr std::uint32_t ensembleFormat = 1;
inline constexpr std::array<int, 2> auxFeatureCounts{70, 123};
static_assert(networkIdentifier.size() == 32);
} // namespace modelSet

} // namespace bt6::kitsense::format
