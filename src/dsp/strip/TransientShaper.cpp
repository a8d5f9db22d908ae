#include "dsp/strip/TransientShaper.h"

#include <bit>
#include <cstdint>
#include <cstring>

namespace bt6::dsp {
namespace {

constexpr float maxAmountPct = 100.0f;

struct Envelopes {
    float fast, slow, body, sustain;
};

float aboveFloor(float envelope) noexcept
{
    return envelope < 0.00001f ? 0.0f : envelope;
}

/// The share of `leader` that `follower` has yet to reach.
float lead(float leader, float follower) noexcept
{
    return leader > 0.0f ? std::max(0.0f, leader - follower) / leader : 0.0f;
}

float cube(float x) noexcept
{
    return x * x * x;
}

float shapingGain(const Envelopes& envelopes, float attackAmount, float sustainAmount) noexcept
{
    const float attack = lead(aboveFloor(envelopes.fast), aboveFloor(envelopes.slow));
    const float sustain = lead(aboveFloor(envelopes.sustain), aboveFloor(envelopes.body)) / (1.5f * attack + 1.0f);
    return cube(1.0f + std::max(-1.0f, sustain * sustainAmount)) * cube(1.0f + std::max(-1.0f, attack * attackAmount));
}

/// The signal that the followers hear. A sample that is not finite would stay in them for good.
float midOf(float left, float right) noexcept
{
    const float mid = (left + right) * 0.5f;
    return std::abs(mid) < 1.0e30f ? mid : 0.0f;
}

/// Samples whose mids are worked out together, four at a time, before the followers take them one by one.
constexpr std::size_t midRun = 64;

/// `midOf` of each pair, with the same operations.
void fillMids(std::span<const float> left, std::span<const float> right, float* mids) noexcept
{
    using Four = float __attribute__((vector_size(16)));
    using Bits = std::uint32_t __attribute__((vector_size(16)));
    constexpr std::size_t width = sizeof(Four) / sizeof(float);
    constexpr Bits magnitudeBits{0x7fffffff, 0x7fffffff, 0x7fffffff, 0x7fffffff};
    const Four half{0.5f, 0.5f, 0.5f, 0.5f}, limit{1.0e30f, 1.0e30f, 1.0e30f, 1.0e30f};
    std::size_t i = 0;
    for (; i + width <= left.size(); i += width) {
        Four l, r;
        std::memcpy(&l, &left[i], sizeof l);
        std::memcpy(&r, &right[i], sizeof r);
        const Four mid = (l + r) * half;
        const Four magnitude = std::bit_cast<Four>(std::bit_cast<Bits>(mid) & magnitudeBits);
        const Bits kept = std::bit_cast<Bits>(magnitude < limit);
        const Four heard = std::bit_cast<Four>(std::bit_cast<Bits>(mid) & kept);
        std::memcpy(mids + i, &heard, sizeof heard);
    }
    for (; i < left.size(); ++i)
        mids[i] = midOf(left[i], right[i]);
}

bool isMidSilent(std::span<const float> left, std::span<const float> right) noexcept
{
    for (std::size_t i = 0; i < left.size(); ++i)
        if (left[i] + right[i] != 0.0f)
            return false;
    return true;
}

} // namespace

void TransientShaper::setSampleRate(double rate) noexcept
{
    for (EnvelopeFollower* follower : {&fastPeak, &slowPeak, &bodyPeak, &sustainEnv})
        follower->setSampleRate(rate);
    ShaperSettings again = settings;
    configure(again);
    reset();
}

void TransientShaper::configure(ShaperSettings& wanted) noexcept
{
    wanted.attack = std::clamp(wanted.attack, -maxAmountPct, maxAmountPct);
    wanted.sustain = std::clamp(wanted.sustain, -maxAmountPct, maxAmountPct);
    settings = wanted;

    const auto bipolar = [](float percent) { return (percent + maxAmountPct) / (2.0f * maxAmountPct) * 2.0f - 1.0f; };
    attackAmount = bipolar(settings.attack);
    sustainAmount = bipolar(settings.sustain);

    // A boosted attack is also made longer, by slowing the follower that it is measured against.
    const float lengthening = std::max(0.0f, attackAmount) * 0.15f;
    const float release = lengthening * 0.015f + 0.755f;
    slowPeak.configure(lengthening + 0.58f, release, 1.0f, true);
    fastPeak.configure(0.0f, release, 1.0f, true);
    bodyPeak.configure(0.2f, 0.70000005f, 1.0f, false);
    sustainEnv.configure(0.25f, 0.6f, 1.0f, false);
}

void TransientShaper::reset() noexcept
{
    for (EnvelopeFollower* follower : {&fastPeak, &slowPeak, &bodyPeak, &sustainEnv})
        follower->reset();
}

void TransientShaper::process(std::span<float> left, std::span<float> right, std::span<float> gains) noexcept
{
    const std::size_t samples = std::min(left.size(), right.size());
    gains = gains.first(gains.empty() ? 0 : samples);
    std::ranges::fill(gains, 1.0f);

    // From rest, the next sound is a rise, which restarts the only thing that silence would have changed.
    if (runningState() == State{} && isMidSilent(left.first(samples), right))
        return;

    // Switched off, only the followers' state goes on, which they advance together.
    if (!settings.on) {
        std::array<float, midRun> mids;
        for (std::size_t start = 0; start < samples; start += midRun) {
            const std::size_t count = std::min(midRun, samples - start);
            fillMids(left.subspan(start, count), right.subspan(start, count), mids.data());
            EnvelopeFollower::advanceSideBySide({&fastPeak, &slowPeak, &bodyPeak}, sustainEnv,
                                                std::span(mids).first(count));
        }
        return;
    }

    // Copies, which the compiler can hold in registers while it stores audio.
    auto fast = fastPeak, slow = slowPeak, body = bodyPeak, sustain = sustainEnv;
    for (std::size_t i = 0; i < samples; ++i) {
        const float mid = midOf(left[i], right[i]);
        const Envelopes envelopes{fast.peak(mid), slow.peak(mid), body.peak(mid), sustain.sustain(mid)};
        const float gain = shapingGain(envelopes, attackAmount, sustainAmount);
        left[i] *= gain;
        right[i] *= gain;
        if (!gains.empty())
            gains[i] = gain;
    }
    fastPeak = fast;
    slowPeak = slow;
    bodyPeak = body;
    sustainEnv = sustain;
}

TransientShaper::State TransientShaper::runningState() const noexcept
{
    return {fastPeak.runningState(), slowPeak.runningState(), bodyPeak.runningState(), sustainEnv.runningState()};
}

} // namespace bt6::dsp
