/*
 * Maps drum types to class numbers and back through one array, in which a type's index is its
 * number.
 */
#include "format/head/Features.h"

#include <algorithm>

namespace bt6::lib {
namespace {

constexpr std::array classOrder{DrumType::Kick, DrumType::Snare, DrumType::Tom, DrumType::Cymbal, DrumType::HiHat};

} // namespace

std::uint8_t measurementClassOf(DrumType type)
{
    // A type not in the array yields the end index, 5.
    return static_cast<std::uint8_t>(std::ranges::find(classOrder, type) - classOrder.begin());
}

DrumType drumTypeOfMeasurementClass(std::uint8_t measurementClass)
{
    return measurementClass < classOrder.size() ? classOrder[measurementClass] : DrumType::Unknown;
}

} // namespace bt6::lib
