#include "params/EngineSettings.h"

#include <algorithm>

namespace bt6::settings {
namespace {

float bounded(float value, float low, float high) { return std::isnan(value) ? low : std::clamp(value, low, high); }

} // namespace

EngineSettings EngineSettings::sanitized() const noexcept
{
    return {.duckMode = duckMode,
            .duckGroup = std::clamp(duckGroup, 0, 'Z' - 'A'),
            .duckLevelDb = bounded(duckLevelDb, -60.0f, 0.0f),
            .bleedMode = bleedMode,
            .handTimingMs = bounded(handTimingMs, 0.0f, 1000.0f),
            .stealthLevel = bounded(stealthLevel, 0.0f, 1.0f),
            .stealthFadeMs = bounded(stealthFadeMs, 0.0f, 45.0f),
            .autoHhThreshold = bounded(autoHhThreshold, 0.01f, 1.0f),
            .autoHhChoke = bounded(autoHhChoke, 0.0f, 1.0f),
            .resamplerQuality = std::clamp(resamplerQuality, 0, 1)};
}

} // namespace bt6::settings
