#include "engine/capture/BlockFingerprint.h"

#include "dsp/math/Levels.h"
#include "dsp/strip/BlockLevel.h"

#include <algorithm>
#include <array>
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
constexpr int alikeTolerance = 2;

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

bool Fingerprint::signsAlike(const Fingerprint& other, int gainCodes) const noexcept
{
    if (differsFrom(other))
        return false;
    const int level = comparableLevel(*this);
    // Digital silence stays silent at any gain; a quiet block may sink under the floor.
    const int otherLevel = other.quiet ? quietCode : std::max(comparableLevel(other) + gainCodes, quietCode);
    if (std::abs(level - otherLevel) > alikeTolerance)
        return false;
    // Near the quiet floor there is nothing more to tell them by.
    if (std::min(level, otherLevel) <= crestAbove)
        return true;
    return std::abs(peakCode - (other.peakCode + gainCodes)) <= alikeTolerance &&
           std::abs(brightness - other.brightness) <= alikeTolerance;
}

std::optional<int> Fingerprint::gainOver(const Fingerprint& other) const noexcept
{
    if (quiet || other.quiet || std::min(rmsCode, other.rmsCode) <= crestAbove || differsFrom(other))
        return std::nullopt;
    const int gainCodes = rmsCode - other.rmsCode;
    if (std::abs(peakCode - other.peakCode - gainCodes) > alikeTolerance ||
        std::abs(brightness - other.brightness) > alikeTolerance)
        return std::nullopt;
    return gainCodes;
}

// The mix and its peak are worked out many samples at a time, the squares four at a time; the two sums still take
// the squares one by one, in order, so that they round as they did when the whole was one loop a sample.
#if defined(__x86_64__) && !defined(BT6_SANITIZED)
__attribute__((target_clones("avx2", "default")))
#endif
FingerprintSums
fingerprintSums(const float* left, const float* right) noexcept
{
    std::array<float, fingerprintFrames> mono;
    if (right != nullptr)
        for (std::size_t i = 0; i < mono.size(); ++i)
            mono[i] = (left[i] + right[i]) * 0.5f;
    else
        std::copy_n(left, mono.size(), mono.begin());

    using Four = double __attribute__((vector_size(32)));
    double slopeEnergy = 0.0;
    std::size_t i = 1;
    for (; i + 4 <= mono.size(); i += 4) {
        const Four now{mono[i], mono[i + 1], mono[i + 2], mono[i + 3]};
        const Four before{mono[i - 1], mono[i], mono[i + 1], mono[i + 2]};
        const Four steps = now - before;
        const Four squares = steps * steps;
        slopeEnergy += squares[0];
        slopeEnergy += squares[1];
        slopeEnergy += squares[2];
        slopeEnergy += squares[3];
    }
    for (; i < mono.size(); ++i) {
        const double step = static_cast<double>(mono[i]) - static_cast<double>(mono[i - 1]);
        slopeEnergy += step * step;
    }
    return {dsp::sumOfSquares(mono), slopeEnergy, dsp::peakAbs(mono)};
}

std::uint32_t blockFingerprint(const float* left, const float* right, double sampleRate) noexcept
{
    // Silence scans far faster than it measures, and measures as nothing at all.
    const auto silent = [](const float* channel) {
        return channel == nullptr || dsp::isSilent({channel, static_cast<std::size_t>(fingerprintFrames)});
    };
    if (silent(left) && silent(right))
        return Fingerprint{.quiet = true}.pack();

    return fingerprintOf(fingerprintSums(left, right), fingerprintFrames, sampleRate);
}

std::uint32_t fingerprintOf(const FingerprintSums& sums, int frames, double sampleRate) noexcept
{
    const double rms = std::sqrt(sums.energy / frames);
    const bool quiet = !(rms >= quietRms);
    const int brightness = quiet ? 0 : brightnessOf(std::sqrt(sums.slopeEnergy / frames) / rms, sampleRate);
    return Fingerprint{levelCode(rms), brightness, levelCode(sums.peak), quiet}.pack();
}

} // namespace bt6::engine
