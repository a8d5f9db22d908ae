#include "engine/capture/BlockFingerprint.h"

#include "dsp/strip/BlockLevel.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace bt6::engine {
namespace {

constexpr double quietRms = 3.1622776601683795e-05;
constexpr double lowestHz = 20.0;
constexpr double lowestDb = -120.0;

// The comparison, in level codes and semitones.
constexpr int quietCode = 60;
constexpr int levelTolerance = 24;
constexpr int crestAbove = 84;
constexpr int crestTolerance = 6;
constexpr int brightnessFrom = 160;
constexpr int brightnessTolerance = 6;

int toByte(double value) noexcept
{
    return static_cast<int>(std::lround(std::clamp(value, 0.0, 255.0)));
}

int levelCode(double magnitude) noexcept
{
    return magnitude > 0.0 ? toByte((20.0 * std::log10(magnitude) - lowestDb) * 2.0) : 0;
}

/// The pitch of the sine whose slope stands to its level as `slopeRatio`.
int brightnessOf(double slopeRatio, double sampleRate) noexcept
{
    const double hz = std::asin(std::min(slopeRatio, 2.0) * 0.5) * sampleRate / std::numbers::pi;
    return hz > lowestHz ? toByte(12.0 * std::log2(hz / lowestHz)) : 0;
}

int comparableLevel(const Fingerprint& print) noexcept
{
    return print.quiet ? quietCode : std::max(print.rmsCode, quietCode);
}

} // namespace

Fingerprint Fingerprint::unpack(std::uint32_t code) noexcept
{
    const auto byte = [code](int index) { return static_cast<int>(code >> (8 * index) & 0xffu); };
    return {byte(0), byte(1), byte(2), (byte(3) & 1) != 0};
}

std::uint32_t Fingerprint::pack() const noexcept
{
    return static_cast<std::uint32_t>(rmsCode | brightness << 8 | peakCode << 16 | int{quiet} << 24);
}

bool Fingerprint::differsFrom(const Fingerprint& other) const noexcept
{
    const int level = comparableLevel(*this);
    const int otherLevel = comparableLevel(other);
    const int lower = std::min(level, otherLevel);
    const int crestDifference = (peakCode - rmsCode) - (other.peakCode - other.rmsCode);
    return std::abs(level - otherLevel) > levelTolerance ||
           (lower > crestAbove && std::abs(crestDifference) > crestTolerance) ||
           (lower >= brightnessFrom && std::abs(brightness - other.brightness) > brightnessTolerance);
}

std::uint32_t blockFingerprint(const float* left, const float* right, double sampleRate) noexcept
{
    // Silence scans far faster than it measures, and measures as nothing at all.
    const auto silent = [](const float* channel) {
        return channel == nullptr || dsp::isSilent({channel, static_cast<std::size_t>(fingerprintFrames)});
    };
    if (silent(left) && silent(right))
        return Fingerprint{.quiet = true}.pack();

    double energy = 0.0;
    double slopeEnergy = 0.0;
    double peak = 0.0;
    double previous = 0.0;
    for (int i = 0; i < fingerprintFrames; ++i) {
        const double mono = right != nullptr ? (left[i] + right[i]) * 0.5f : left[i];
        energy += mono * mono;
        peak = std::max(peak, std::abs(mono));
        if (i > 0)
            slopeEnergy += (mono - previous) * (mono - previous);
        previous = mono;
    }

    const double rms = std::sqrt(energy / fingerprintFrames);
    const bool quiet = !(rms >= quietRms);
    const int brightness = quiet ? 0 : brightnessOf(std::sqrt(slopeEnergy / fingerprintFrames) / rms, sampleRate);
    return Fingerprint{levelCode(rms), brightness, levelCode(peak), quiet}.pack();
}

} // namespace bt6::engine
