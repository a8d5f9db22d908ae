#pragma once

#include "format/head/Features.h"
#include "library/features/Spectra.h"

#include <optional>

// What a set stores of each articulation's sound. The packed form is described in docs/formats.md.
namespace bt6::lib {

struct SpectralDescriptor {
    /// One measured sample.
    struct SampleBlock {
        std::uint32_t frames = 0; ///< At the analysis rate.
        std::array<float, melBandCount> melLevels{};

        bool operator==(const SampleBlock&) const = default;
    };

    std::uint8_t measurementClass = 0;
    FeatureVector features{};
    std::vector<SampleBlock> samples;

    bool operator==(const SpectralDescriptor&) const = default;
};

/// The clips come from `prepareAnalysisInput`; the second may be empty. Throws `std::invalid_argument` for a class
/// that `measurementClassOf` never gives.
SpectralDescriptor buildSpectralDescriptor(std::span<const float> first, std::span<const float> second,
                                           std::uint8_t measurementClass, const FeatureVector& features);

fmt::Bytes packSpectralDescriptor(const SpectralDescriptor& descriptor);

/// Nothing for malformed bytes.
std::optional<SpectralDescriptor> extractDescriptor(fmt::ByteSpan packed);

/// For the container's readers and writers of measurements. Any thread.
const DescriptorInterpreter& descriptorInterpreter() noexcept;

} // namespace bt6::lib
