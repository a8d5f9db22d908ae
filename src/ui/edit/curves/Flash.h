#pragma once

#include <algorithm>
#include <cmath>

namespace bt6::ui {

/// A light that comes on quickly and dies away, as when a hit is played.
struct Flash {
    static constexpr double riseSeconds = 0.02;
    static constexpr double fallSeconds = 0.5;
    static constexpr double lengthSeconds = riseSeconds + fallSeconds;

    double startSeconds = 0.0;
    float floor = 0.0f; ///< Where the rise begins: what was left of the flash before.
    bool active = false;
};

/// 0..1.
inline float flashLevel(const Flash& flash, double seconds) noexcept
{
    const auto smoothstep = [](double x) {
        x = std::clamp(x, 0.0, 1.0);
        return static_cast<float>(x * x * (3.0 - 2.0 * x));
    };
    const double age = seconds - flash.startSeconds;
    if (!flash.active || !(age >= 0.0 && age < Flash::lengthSeconds))
        return 0.0f;
    if (age < Flash::riseSeconds)
        return std::lerp(flash.floor, 1.0f, smoothstep(age / Flash::riseSeconds));
    return 1.0f - smoothstep((age - Flash::riseSeconds) / Flash::fallSeconds);
}

} // namespace bt6::ui
