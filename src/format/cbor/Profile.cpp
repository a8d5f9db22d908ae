/*
 * Does the arithmetic behind the shortest-form rule, with no state of its own. One pair of
 * functions relates an argument to the size of its head; the others test whether a double survives
 * in a narrower float and widen a half back again. Half precision is assembled and taken apart by
 * hand from the bit layout in the constants below.
 */
#include "format/cbor/Profile.h"

#include <cmath>
#include <limits>

namespace bt6::fmt::cbor {
namespace {

constexpr int halfFractionBits = 10;
constexpr int halfExponentBias = 15;
constexpr int halfMinExponent = -14;
constexpr std::uint16_t halfSignBit = 0x8000;
// All exponent bits set and no fraction, so it also serves as the mask of the exponent field.
constexpr std::uint16_t halfInfinity = 0x7C00;
constexpr std::uint16_t halfImplicitOne = 1 << halfFractionBits;
constexpr double halfMax = 65504.0;

} // namespace

std::uint8_t shortestInfo(std::uint64_t argument)
{
    // 23 still fits in the first byte, 24 needs one byte more and 256 needs two.
    if (argument < info::oneByte)
        return static_cast<std::uint8_t>(argument);
    if (argument <= std::numeric_limits<std::uint8_t>::max())
        return info::oneByte;
    if (argument <= std::numeric_limits<std::uint16_t>::max())
        return info::twoBytes;
    return argument <= std::numeric_limits<std::uint32_t>::max() ? info::fourBytes : info::eightBytes;
}

std::size_t argumentBytes(std::uint8_t additional)
{
    // Codes 24, 25, 26 and 27 give 1, 2, 4 and 8 bytes.
    return additional < info::oneByte ? 0 : std::size_t{1} << (additional - info::oneByte);
}

std::optional<std::uint16_t> exactHalf(double value)
{
    const int sign = std::signbit(value) ? halfSignBit : 0;
    const double magnitude = std::abs(value);
    if (std::isinf(magnitude))
        return static_cast<std::uint16_t>(sign | halfInfinity);
    if (magnitude > halfMax)
        return std::nullopt;

    // A normal number's implicit one carries into the exponent field, so one sum serves subnormals too.
    const int exponent = magnitude < std::ldexp(1.0, halfMinExponent) ? halfMinExponent : std::ilogb(magnitude);
    // For 1.5 the exponent is 0 and the significand 1536, so the sum is (14 << 10) + 1536 =
    // 0x3E00. Zero takes the subnormal exponent and yields only the sign bit. A remainder after
    // scaling means that ten fraction bits are too few, as for 0.1.
    const double significand = std::ldexp(magnitude, halfFractionBits - exponent);
    if (significand != std::floor(significand))
        return std::nullopt;
    return static_cast<std::uint16_t>(sign + ((exponent - halfMinExponent) << halfFractionBits) +
                                      static_cast<int>(significand));
}

std::optional<float> exactSingle(double value)
{
    // Converting a finite double beyond the range of float is undefined behaviour, so it must be
    // ruled out before the cast. Infinity passes and converts exactly.
    if (std::isfinite(value) && std::abs(value) > static_cast<double>(std::numeric_limits<float>::max()))
        return std::nullopt;
    const auto single = static_cast<float>(value);
    return static_cast<double>(single) == value ? std::optional{single} : std::nullopt;
}

double halfToDouble(std::uint16_t bits)
{
    const int exponentField = (bits & halfInfinity) >> halfFractionBits;
    const int fraction = bits % halfImplicitOne;
    double magnitude = 0.0;
    // Every NaN pattern becomes the same quiet NaN, so a caller that cares about the pattern must
    // look at `bits`.
    if ((bits & halfInfinity) == halfInfinity)
        magnitude = fraction == 0 ? std::numeric_limits<double>::infinity() : std::numeric_limits<double>::quiet_NaN();
    else if (exponentField == 0)
        magnitude = std::ldexp(fraction, halfMinExponent - halfFractionBits);
    else
        magnitude = std::ldexp(halfImplicitOne + fraction, exponentField - halfExponentBias - halfFractionBits);
    return (bits & halfSignBit) != 0 ? -magnitude : magnitude;
}

} // namespace bt6::fmt::cbor
