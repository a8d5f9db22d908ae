#pragma once

#include <algorithm>
#include <cmath>
#include <concepts>
#include <type_traits>

namespace bt6::dsp {

/// The level at which a threshold control means "off".
inline constexpr float silenceDb = -96.0f;

template <std::floating_point T>
T dbToGain(T db) noexcept
{
    return std::pow(T{10}, db / T{20});
}

/// Never less than `floorDb`, which is also the answer for silence.
template <std::floating_point T>
T gainToDb(T gain, std::type_identity_t<T> floorDb) noexcept
{
    return gain > T{0} ? std::max(floorDb, T{20} * std::log10(gain)) : floorDb;
}

/// A threshold in dB as a gain in 0..1.
inline float dbToGainClamped(float db) noexcept
{
    return db <= silenceDb ? 0.0f : static_cast<float>(dbToGain(static_cast<double>(std::min(db, 0.0f))));
}

} // namespace bt6::dsp
