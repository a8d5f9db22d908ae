#pragma once

#include <cmath>

namespace bt6::settings {

inline constexpr float kStealthResponseDefault = 0.030517f;

/// The settings that are not per lane. They mirror the global parameters, whose defaults they start with, and the
/// user's settings file. Whatever comes from outside passes through `sanitized`.
struct EngineSettings {
    /// The values of `duckMode` and `bleedMode`.
    enum SendMode : int { Off, Send, Receive };

    int duckMode = Off;
    int duckGroup = 0; ///< the letters A to Z, of which the parameter offers four
    float duckLevelDb = -12.0f;
    int bleedMode = Off;
    float handTimingMs = 670.0f;
    float stealthLevel = kStealthResponseDefault;
    float stealthFadeMs = 34.0136f;
    float autoHhThreshold = 0.15f;
    float autoHhChoke = 0.0f;
    int resamplerQuality = 0;

    /// Every field but the two modes within its bounds; NaN becomes the lower bound.
    EngineSettings sanitized() const noexcept;

    bool operator==(const EngineSettings&) const = default;
};

/// The settings page stores exactly this value as exactly the default, which so survives the trip through decibels.
inline const float kStealthResponseDefaultDb = 20.0f * std::log10(kStealthResponseDefault);

} // namespace bt6::settings
