#pragma once

#include "format/head/Features.h"

// What is usual among drum sounds, and which features tell them apart. tools/similarity/fit.py writes the values.
namespace bt6::lib {

/// The drum types that have tables: all but `DrumType::Unknown`.
inline constexpr std::size_t drumClassCount = 5;

constexpr bool isDrumClass(DrumType type)
{
    return static_cast<std::size_t>(type) < drumClassCount;
}

struct FeatureSpace {
    FeatureVector mean;
    FeatureVector scale; ///< Positive.

    // Standardised features times these give the two coordinates.
    FeatureVector xAxis;
    FeatureVector yAxis;

    double standardised(const FeatureVector& features, std::size_t index) const noexcept
    {
        return (features[index] - mean[index]) / scale[index];
    }
};

struct ClassTable {
    FeatureSpace space;
    FeatureVector weights; ///< Of the standardised differences in a distance.
    double distanceScale;  ///< The distance at which closeness has fallen to 1/e.
};

/// By `DrumType`.
extern const std::array<ClassTable, drumClassCount> classTables;

/// Of the map that shows all classes together.
extern const FeatureSpace mapSpace;

} // namespace bt6::lib
