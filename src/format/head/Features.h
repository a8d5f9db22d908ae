#pragma once

#include "core/bytes/Bytes.h"
#include "format/model/DrumType.h"

#include <array>
#include <optional>

namespace bt6::lib {

constexpr std::size_t featureCount = 57;

/// What the measurement says about a sound.
using FeatureVector = std::array<double, featureCount>;

struct PlanePoint {
    double x = 0.0;
    double y = 0.0;

    bool operator==(const PlanePoint&) const = default;
};

/// Measurements number their classes kick, snare, tom, cymbal, hi-hat; 5 stands for anything else.
std::uint8_t measurementClassOf(DrumType type);
DrumType drumTypeOfMeasurementClass(std::uint8_t measurementClass);

/// What the container needs to know of the inside of a packed descriptor.
struct DescriptorOutline {
    std::uint8_t measurementClass = 0;
    FeatureVector features{};
    std::size_t sampleBlocks = 0;
};

/// Interprets the packed descriptors that a set carries. The measurement code implements it; readers that are given
/// none check the table around the descriptors and hand them on as bytes.
class DescriptorInterpreter {
public:
    virtual ~DescriptorInterpreter() = default;

    /// Nothing for malformed bytes.
    virtual std::optional<DescriptorOutline> extractDescriptor(fmt::ByteSpan packed) const = 0;

    virtual PlanePoint projectClassFeatures(const FeatureVector& features, DrumType type) const = 0;
    virtual std::uint32_t characterBits(const FeatureVector& features, DrumType type) const = 0;
};

} // namespace bt6::lib
