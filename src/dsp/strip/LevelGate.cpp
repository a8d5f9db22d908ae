#include "dsp/strip/LevelGate.h"

#include "dsp/filter/Denormal.h"
#include "dsp/math/SeriesMath.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace bt6::dsp {
namespace {

constexpr double switchFadeMs = 2.0;
/// An envelope this close to its end counts as having arrived.
constexpr double arrivalMargin = 0.0001;
/// In single precision the smoother would stall just here, short of 1.
constexpr float almostOpen = 0.99999976f;
// A gate held open keeps a smoothed gain of exactly 1.
static_assert(0.1f * 1.0f + 0.9f * 1.0f == 1.0f);

double onePoleCoeff(float ms, double sampleRate) noexcept
{
    return ms > 0.0f && sampleRate > 0.0 ? std::exp(-1.0 / (ms * sampleRate * 0.001)) : 0.0;
}

float stereoLevel(float left, float right) noexcept
{
    return std::sqrt((left * left + right * right) * 0.5f);
}

/// Samples whose levels are worked out together, four at a time, before the envelope takes them one by one.
constexpr std::size_t levelRun = 64;

/// `stereoLevel` of each pair, with the same operations: a vector's square root is rounded as a single one is.
void fillLevels(std::span<const float> left, std::span<const float> right, float* levels) noexcept
{
    using Four = float __attribute__((vector_size(16)));
    constexpr std::size_t width = sizeof(Four) / sizeof(float);
    std::size_t i = 0;
    for (; i + width <= left.size(); i += width) {
        Four l, r;
        std::memcpy(&l, &left[i], sizeof l);
        std::memcpy(&r, &right[i], sizeof r);
        const Four meanSquare = (l * l + r * r) * 0.5f;
#if defined(__SSE__)
        const Four level = __builtin_ia32_sqrtps(meanSquare);
#else
        Four level;
        for (std::size_t lane = 0; lane < width; ++lane)
            level[lane] = std::sqrt(meanSquare[lane]);
#endif
        std::memcpy(levels + i, &level, sizeof level);
    }
    for (; i < left.size(); ++i)
        levels[i] = stereoLevel(left[i], right[i]);
}

/// The least float that is at or above `threshold`, so that comparing a float level with it is comparing the level
/// with the threshold itself.
float leastFloatFrom(double threshold) noexcept
{
    const auto rounded = static_cast<float>(threshold);
    return static_cast<double>(rounded) < threshold ? std::nextafter(rounded, INFINITY) : rounded;
}

} // namespace

void LevelGate::setSampleRate(double rate) noexcept
{
    sampleRate = rate;
    amountStep = 1.0f / static_cast<float>(std::max(1L, std::lround(switchFadeMs * rate * 0.001)));
    GateSettings again = settings;
    configure(again);
    state = {.amount = targetAmount()};
}

void LevelGate::configure(GateSettings& wanted) noexcept
{
    if (sampleRate == lastRate && wanted == lastSettings)
        return;
    lastSettings = wanted;
    lastRate = sampleRate;

    wanted.thresholdDb = std::clamp(wanted.thresholdDb, -96.0f, 0.0f);
    wanted.attackMs = std::clamp(wanted.attackMs, 0.0f, 100.0f);
    wanted.holdMs = std::clamp(wanted.holdMs, 0.0f, 1000.0f);
    wanted.releaseMs = std::clamp(wanted.releaseMs, 0.0f, 4000.0f);
    settings = wanted;

    thresholdLin = seriesDbToGain(settings.thresholdDb);
    loudFrom = leastFloatFrom(thresholdLin);
    attackCoeff = onePoleCoeff(settings.attackMs, sampleRate);
    releaseCoeff = onePoleCoeff(settings.releaseMs, sampleRate);
    holdSamples = static_cast<int>(static_cast<float>(sampleRate) * settings.holdMs * 0.001f);
}

[[gnu::always_inline]] inline void LevelGate::stepEnvelope(bool loud) noexcept
{
    switch (state.phase) {
    case Phase::Closed:
        if (loud)
            state.phase = Phase::Opening;
        break;

    case Phase::Opening:
        if (!loud) {
            state.phase = Phase::Closing;
        } else if (const double missing = (1.0 - state.envelope) * attackCoeff; missing > arrivalMargin) {
            state.envelope = 1.0 - missing;
        } else {
            state.envelope = 1.0;
            state.holdLeft = holdSamples;
            state.phase = Phase::Holding;
        }
        break;

    case Phase::Holding:
        if (loud)
            state.holdLeft = holdSamples;
        else if (state.holdLeft > 0)
            --state.holdLeft;
        else
            state.phase = Phase::Closing;
        break;

    case Phase::Closing:
        if (loud) {
            state.phase = Phase::Opening;
        } else if ((state.envelope *= releaseCoeff) <= arrivalMargin) {
            state.envelope = 0.0;
            state.phase = Phase::Closed;
        }
        break;
    }
}

[[gnu::always_inline]] inline float LevelGate::nextGain() noexcept
{
    state.smoothedGain = flushDenormal(0.1f * static_cast<float>(state.envelope) + 0.9f * state.smoothedGain);
    if (state.envelope == 1.0 && state.smoothedGain >= almostOpen)
        state.smoothedGain = 1.0f;
    if (const float target = targetAmount(); state.amount != target)
        state.amount = std::clamp(target, state.amount - amountStep, state.amount + amountStep);
    return (state.smoothedGain - 1.0f) * state.amount + 1.0f;
}

// Like the shaper's followers, the gate follows every sample of every lane, so it is also built for the wider
// instruction set, where each operation rounds as before.
#if defined(__x86_64__) && !defined(BT6_SANITIZED)
__attribute__((target_clones("avx2", "default")))
#endif
void LevelGate::process(std::span<float> left, std::span<float> right, std::span<float> gainOut) noexcept
{
    const std::size_t samples = std::min(left.size(), right.size());
    left = left.first(samples);
    right = right.first(samples);
    gainOut = gainOut.first(std::min(samples, gainOut.size()));

    if (staysClosed(left, right)) {
        const float gain = 1.0f - state.amount;
        for (std::size_t i = 0; i < samples; ++i) {
            left[i] *= gain;
            right[i] *= gain;
        }
        std::ranges::fill(gainOut, 0.0f);
        return;
    }

    // Switched off and faded out, the gain is (smoothed - 1) * 0 + 1: exactly 1, whatever the envelope does.
    const bool passes = state.amount == 0.0f && targetAmount() == 0.0f;
    std::array<float, levelRun> levels;
    for (std::size_t start = 0; start < samples; start += levelRun) {
        const std::size_t count = std::min(levelRun, samples - start);
        fillLevels(left.subspan(start, count), right.subspan(start, count), levels.data());
        for (std::size_t k = 0; k < count; ++k) {
            const std::size_t i = start + k;
            // Held open and settled, the envelope and its smoothing stay at 1 (0.1 + 0.9 rounds to 1) and the gain is
            // (1 - 1) * amount + 1 = 1: only the hold moves, even in the sample that starts the release.
            if (isSettledOpen()) {
                stepEnvelope(levels[k] >= loudFrom);
                if (i < gainOut.size())
                    gainOut[i] = 1.0f;
                continue;
            }
            stepEnvelope(levels[k] >= loudFrom);
            const float gain = nextGain();
            if (!passes) {
                left[i] *= gain;
                right[i] *= gain;
            }
            if (i < gainOut.size())
                gainOut[i] = static_cast<float>(state.envelope);
        }
    }
}

bool LevelGate::staysClosed(std::span<const float> left, std::span<const float> right) const noexcept
{
    if (state.phase != Phase::Closed || state.smoothedGain != 0.0f || state.amount != targetAmount())
        return false;
    std::array<float, levelRun> levels;
    for (std::size_t start = 0; start < left.size(); start += levelRun) {
        const std::size_t count = std::min(levelRun, left.size() - start);
        fillLevels(left.subspan(start, count), right.subspan(start, count), levels.data());
        bool loud = false;
        for (std::size_t k = 0; k < count; ++k)
            loud |= levels[k] >= loudFrom;
        if (loud)
            return false;
    }
    return true;
}

} // namespace bt6::dsp
