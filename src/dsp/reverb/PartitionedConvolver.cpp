#include "dsp/reverb/PartitionedConvolver.h"

#include "dsp/strip/BlockLevel.h"

#include <algorithm>
#include <utility>

namespace bt6::reverb {
namespace {

constexpr std::array<std::size_t, 3> partitionSizes{tickSamples, 512, 4096};

/// Direct convolution. `in` has at least 63 earlier samples before it.
void convolveHead(const std::array<float, tickSamples>& taps, const float* in, std::span<float> out) noexcept
{
    // Four taps to a pass over the samples: the passes vectorise, and the sums are stored a quarter as often.
    std::ranges::fill(out, 0.0f);
    for (std::size_t k = 0; k < tickSamples; k += 4) {
        const float* x = in - k - 3;
        const float t0 = taps[k], t1 = taps[k + 1], t2 = taps[k + 2], t3 = taps[k + 3];
        for (std::size_t i = 0; i < out.size(); ++i)
            out[i] += (t0 * x[i + 3] + t1 * x[i + 2]) + (t2 * x[i + 1] + t3 * x[i]);
    }
}

} // namespace

void PartitionedConvolver::init(std::size_t maxLength, int phase)
{
    maxImpulseLength = std::max(maxLength, tickSamples);
    for (std::size_t s = 0; s < stages.size(); ++s) {
        const std::size_t nextStart = s + 1 < stages.size() ? partitionSizes[s + 1] : maxImpulseLength;
        stages[s].init(partitionSizes[s], std::min(nextStart, maxImpulseLength));
    }
    heads = {};
    roles = SetRoles{};
    startPhase = static_cast<std::uint64_t>(phase) % partitionSizes.back();
    untouched = false;
    reset();
}

template <class Change>
PartitionedConvolver::SetRoles PartitionedConvolver::changeRoles(Change change) noexcept
{
    // The other thread changes the word at most once for each impulse, so a retry is rare and soon succeeds.
    SetRoles seen = roles.load(), changed;
    do {
        changed = seen;
        change(changed);
    } while (!roles.compare_exchange_weak(seen, changed));
    return changed;
}

std::uint8_t PartitionedConvolver::freeSet() const noexcept
{
    // The audio thread only ever moves on to a set named here, so the one left over stays free.
    const SetRoles taken = roles.load();
    std::uint8_t set = 0;
    while (set == taken.active || set == taken.pending || set == taken.requested)
        ++set;
    return set;
}

bool PartitionedConvolver::load(std::span<const float> left, std::span<const float> right) noexcept
{
    const std::uint8_t set = freeSet();
    const std::size_t length = std::min(std::max(left.size(), right.size()), maxImpulseLength);
    if (!std::ranges::all_of(stages, [&](ConvolutionStage& stage) { return stage.commit(set, length); }))
        return false;

    heads[set] = {.empty = length == 0};
    for (std::size_t channel = 0; channel < 2; ++channel) {
        auto impulse = channel == 0 ? left : right;
        impulse = impulse.first(std::min(impulse.size(), length));
        std::copy_n(impulse.begin(), std::min(impulse.size(), tickSamples), heads[set].taps[channel].begin());
        for (ConvolutionStage& stage : stages)
            stage.build(set, channel, impulse);
    }
    changeRoles([set](SetRoles& next) { next.requested = set; });
    return true;
}

void PartitionedConvolver::reset() noexcept
{
    activeSet = pendingSet = changeRoles([](SetRoles& next) { next.active = next.pending = next.requested; }).active;
    // A reverb that is switched off is reset at every start and seek without having run since: its signal is as
    // clear as a reset leaves it, and only a newer impulse may have come.
    if (std::exchange(untouched, true)) {
        for (ConvolutionStage& stage : stages)
            stage.jumpTo(activeSet);
        return;
    }
    for (ConvolutionStage& stage : stages)
        stage.reset(activeSet);
    history = {};
    silentInput = {};
    position = startPhase;
    headFading = false;
}

void PartitionedConvolver::process(std::span<const float> inLeft, std::span<const float> inRight, float* outLeft,
                                   float* outRight) noexcept
{
    untouched = false;
    if (position % tickSamples == 0)
        checkSwitch();

    for (std::size_t done = 0; done < inLeft.size();) {
        const std::size_t count = std::min(inLeft.size() - done, tickSamples - position % tickSamples);
        const std::array<std::span<const float>, 2> in{inLeft.subspan(done, count), inRight.subspan(done, count)};
        const std::array<float*, 2> out{outLeft + done, outRight + done};
        const std::array<bool, 2> inSilent{dsp::isSilent(in[0]), dsp::isSilent(in[1])};
        if (inSilent[0] && inSilent[1] && isAtRest()) {
            passSilence(count, out);
        } else {
            for (std::size_t channel = 0; channel < 2; ++channel) {
                renderHead(channel, in[channel], inSilent[channel], out[channel]);
                for (ConvolutionStage& stage : stages)
                    stage.exchange(channel, position, in[channel], inSilent[channel], out[channel]);
            }
        }
        done += count;
        position += count;
        if (position % tickSamples == 0)
            tick();
    }
}

bool PartitionedConvolver::isAtRest() const noexcept
{
    const auto heardNothing = [](std::size_t silent) { return silent >= 2 * tickSamples; };
    return !headFading && pendingSet == activeSet && std::ranges::all_of(silentInput, heardNothing) &&
           std::ranges::all_of(stages, &ConvolutionStage::isAtRest);
}

void PartitionedConvolver::passSilence(std::size_t count, const std::array<float*, 2>& out) noexcept
{
    // Only zeros of either sign are held, which weigh nothing in any sum that has a sound in it, so the silence
    // need not be stored. The clock runs on, and a tick still looks for a new impulse.
    for (std::size_t channel = 0; channel < 2; ++channel) {
        std::fill_n(out[channel], count, 0.0f);
        silentInput[channel] += count;
        for (ConvolutionStage& stage : stages)
            stage.passSilence(channel, count);
    }
}

void PartitionedConvolver::renderHead(std::size_t channel, std::span<const float> in, bool inSilent,
                                      float* out) noexcept
{
    const std::size_t offset = position % tickSamples;
    float* newest = history[channel].data() + tickSamples + offset;
    std::ranges::copy(in, newest);
    const bool reachesSound = silentInput[channel] < tickSamples;
    silentInput[channel] = inSilent ? silentInput[channel] + in.size() : 0;
    if (inSilent && (!reachesSound || dsp::isSilent({newest - tickSamples, tickSamples}))) {
        std::fill_n(out, in.size(), 0.0f);
        return;
    }

    convolveHead(heads[pendingSet].taps[channel], newest, {out, in.size()});
    if (!headFading)
        return;
    std::array<float, tickSamples> old;
    convolveHead(heads[activeSet].taps[channel], newest, {old.data(), in.size()});
    for (std::size_t i = 0; i < in.size(); ++i)
        out[i] = old[i] + static_cast<float>(offset + i) / tickSamples * (out[i] - old[i]);
}

void PartitionedConvolver::checkSwitch() noexcept
{
    if (pendingSet != activeSet || roles.load().requested == activeSet)
        return;

    headFading = !heads[activeSet].empty;
    const SetRoles now = changeRoles([this](SetRoles& next) {
        next.pending = next.requested;
        if (!headFading)
            next.active = next.requested;
    });
    activeSet = now.active;
    pendingSet = now.pending;
    for (ConvolutionStage& stage : stages) {
        if (headFading)
            stage.fadeTo(pendingSet);
        else
            stage.jumpTo(pendingSet);
    }
}

void PartitionedConvolver::tick() noexcept
{
    for (std::size_t channel = 0; channel < history.size(); ++channel)
        if (silentInput[channel] < 2 * tickSamples)
            std::copy_n(history[channel].begin() + tickSamples, tickSamples, history[channel].begin());
    headFading = false;
    checkSwitch();
    for (ConvolutionStage& stage : stages)
        stage.tick(position);

    if (pendingSet != activeSet && std::ranges::none_of(stages, &ConvolutionStage::isFading))
        activeSet = changeRoles([](SetRoles& next) { next.active = next.pending; }).active;
}

} // namespace bt6::reverb
