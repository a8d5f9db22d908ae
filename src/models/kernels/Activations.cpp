/*
 * Computes layer normalisation, GELU, sigmoid, softmax and a recurrent step on float buffers. The
 * public functions other than stepGru pass a lambda to lanes::runWidest, and the helpers here work
 * mostly eight values at a time. GELU, sigmoid and softmax share exponential, while stepGru is
 * scalar and uses the standard library's functions.
 */
#include "models/kernels/Activations.h"

#include "models/kernels/Lanes.h"

#include <algorithm>
#include <type_traits>

namespace bt6::kitsense {

namespace {

using lanes::Floats;
using lanes::Ints;

constexpr float normEpsilon = 1e-5f;
// In wider rows sumOver adds value by value in double, because rounding errors in the float lanes
// grow with the row.
constexpr int widestSinglePrecisionRow = 4096;

/// e^x as 2^n times a polynomial in the remainder.
[[gnu::always_inline]] inline Floats exponential(const Floats& argument) noexcept
{
    // At 88.37626 n comes to 127, whose exponent field of 254 is the highest finite one; at the
    // negative limit n is -127, the field is 0 and so is the result. A NaN becomes the negative
    // limit in atLeast, so the conversion to int stays in range.
    constexpr float limit = 88.37626f;
    Floats x = lanes::atLeast(argument, -limit);
    x = x < limit ? x : lanes::splat(limit);

    // For x = -1, scaled is -0.943, which truncates to 0 and is corrected to -1; that leaves r =
    // -0.307.
    const Floats scaled = x * 1.442695f + 0.5f;
    Ints n = __builtin_convertvector(scaled, Ints);
    n += __builtin_convertvector(n, Floats) > scaled; // A true comparison is -1: truncation becomes floor.
    const Floats whole = __builtin_convertvector(n, Floats);

    // ln 2 is subtracted in two parts; the first has so few bits that its product with whole is
    // exact, which keeps r accurate.
    const Floats r = x - 0.6933594f * whole + 0.00021219444f * whole;
    const Floats p =
        ((((0.00019875691f * r + 0.0013981999f) * r + 0.008333452f) * r + 0.041665796f) * r + 0.16666666f) * r + 0.5f;
    // Builds 2^n straight from its bits: n = 1 gives 128 << 23, the float 2.0.
    const Ints powerOfTwo = (n + 127) << 23;
    return (p * (r * r) + r + 1.0f) * reinterpret_cast<Floats>(powerOfTwo);
}

/// The error function is approximation 7.1.26 of Abramowitz and Stegun.
[[gnu::always_inline]] inline Floats gelu(const Floats& x) noexcept
{
    const Floats magnitude = x < 0.0f ? -x : x;
    const Floats z = magnitude * 0.70710677f;
    const Floats t = 1.0f / (1.0f + 0.3275911f * z);
    const Floats series = t * (0.2548296f + t * (-0.28449672f + t * (1.4214138f + t * (-1.4531521f + t * 1.0614054f))));
    // erf is odd, so x * erf(x / sqrt 2) equals the same product on |x|, and the sign needs no
    // restoring.
    return 0.5f * (x + magnitude * (1.0f - series * exponential(-(z * z))));
}

/// The tail goes through the same lanes as the rest, so a value's result does not depend on where it stands.
template <class Step>
void updateInLanes(float* values, int count, const Step& step) noexcept
{
    int i = 0;
    for (; i + lanes::width <= count; i += lanes::width) {
        Floats v = lanes::load(values + i);
        step(v);
        lanes::store(values + i, v);
    }
    if (i < count) {
        Floats v{};
        const auto bytes = static_cast<std::size_t>(count - i) * sizeof(float);
        std::memcpy(&v, values + i, bytes);
        step(v);
        std::memcpy(values + i, &v, bytes);
    }
}

/// The sum over a row of `term`, which rewrites a value, or a vector of them, in place.
template <class Term>
double sumOver(const float* row, int width, const Term& term) noexcept
{
    int i = 0;
    Floats partial{};
    for (; width <= widestSinglePrecisionRow && i + lanes::width <= width; i += lanes::width) {
        Floats v = lanes::load(row + i);
        term(v);
        partial += v;
    }
    double total = lanes::sum(partial);
    for (; i < width; ++i) {
        float x = row[i];
        term(x);
        total += x;
    }
    return total;
}

double sumOf(const float* row, int width) noexcept
{
    return sumOver(row, width, [](auto&) {});
}

void normaliseRow(const float* input, float* output, const float* gain, const float* bias, int width) noexcept
{
    const auto mean = static_cast<float>(sumOf(input, width) / width);
    const auto variance =
        static_cast<float>(sumOver(input, width, [mean](auto& x) { x = (x - mean) * (x - mean); }) / width);
    // The epsilon keeps a constant row finite: its variance of 0 gives a scale of about 316.
    const float scale = 1.0f / std::sqrt(variance + normEpsilon);

    int i = 0;
    for (; i + lanes::width <= width; i += lanes::width)
        lanes::store(output + i,
                     (lanes::load(input + i) - mean) * scale * lanes::load(gain + i) + lanes::load(bias + i));
    for (; i < width; ++i)
        output[i] = (input[i] - mean) * scale * gain[i] + bias[i];
}

// Reads row[0] first, so the row must hold at least one value.
float largestOf(const float* row, int width) noexcept
{
    int i = 0;
    Floats partial = lanes::splat(row[0]);
    for (; i + lanes::width <= width; i += lanes::width) {
        const Floats v = lanes::load(row + i);
        partial = v > partial ? v : partial;
    }
    float largest = row[0];
    for (int lane = 0; lane < lanes::width; ++lane)
        largest = std::max(largest, float{partial[lane]});
    for (; i < width; ++i)
        largest = std::max(largest, row[i]);
    return largest;
}

void softmaxRow(float* row, int width, float scale) noexcept
{
    // With a positive scale the largest exponent becomes 0, so large values do not overflow:
    // {1000, 1001} at scale 1 becomes e^-1 and 1, then 0.27 and 0.73.
    const float largest = largestOf(row, width) * scale;
    updateInLanes(row, width, [=](Floats& v) { v = exponential(v * scale - largest); });
    const auto share = static_cast<float>(1.0 / sumOf(row, width));
    updateInLanes(row, width, [=](Floats& v) { v *= share; });
}

} // namespace

void layerNormRows(const float* input, float* output, const float* gain, const float* bias, int rows,
                   int width) noexcept
{
    lanes::runWidest([=] {
        for (int row = 0; row < rows; ++row)
            normaliseRow(input + row * width, output + row * width, gain, bias, width);
    });
}

void geluInPlace(float* values, int count) noexcept
{
    lanes::runWidest([=] { updateInLanes(values, count, [](Floats& v) { v = gelu(v); }); });
}

void sigmoidInPlace(float* values, int count) noexcept
{
    lanes::runWidest([=] { updateInLanes(values, count, [](Floats& v) { v = 1.0f / (1.0f + exponential(-v)); }); });
}

void softmaxRows(float* values, int rows, int width, float scale) noexcept
{
    lanes::runWidest([=] {
        for (int row = 0; row < rows; ++row)
            softmaxRow(values + row * width, width, scale);
    });
}

void stepGru(const float* fromInput, const float* fromHidden, float* hidden, int width) noexcept
{
    for (int j = 0; j < width; ++j) {
        const float reset = sigmoid(fromInput[j] + fromHidden[j]);
        const float update = sigmoid(fromInput[width + j] + fromHidden[width + j]);
        const float candidate = std::tanh(fromInput[2 * width + j] + reset * fromHidden[2 * width + j]);
        // The old hidden[j] is needed only here, because fromHidden was computed beforehand, so it
        // can be overwritten at once. An update gate near 1 keeps the old state.
        hidden[j] = (1.0f - update) * candidate + update * hidden[j];
    }
}

} // namespace bt6::kitsense
