/*
 * Convolves the part of a long impulse that starts one period in, using partitioned overlap-save.
 * The loading thread calls commit and then build to turn an impulse into spectra in one of the
 * sets, and the audio thread picks that set with jumpTo or fadeTo. exchange stores input and adds
 * the output rendered at the last period boundary. tick multiplies past input spectra with impulse
 * partitions a few at a time, and at a boundary it finishes the sums and renders the next period.
 * Silence flags let work be skipped, so they must match the data.
 */
#include "dsp/reverb/ConvolutionStage.h"

#include "dsp/math/Fft.h"
#include "dsp/strip/BlockLevel.h"

#include <algorithm>
#include <bit>

namespace bt6::reverb {
namespace {

/// acc += x * h, for spectra stored as `bins` real parts followed by `bins` imaginary parts.
///
/// The reverb's inner loop, so it is also built for wider vectors. Without fused multiply-adds each lane of a vector
/// rounds as the scalar code does, so the result is the same on every processor.
#if defined(__x86_64__) && !defined(BT6_SANITIZED)
__attribute__((target_clones("avx2", "default")))
#endif
void complexMultiplyAccumulate(float* __restrict accRe, float* __restrict accIm, const float* __restrict x,
                               const float* __restrict h, std::size_t bins) noexcept
{
    for (std::size_t re = 0, im = bins; re < bins; ++re, ++im) {
        accRe[re] += x[re] * h[re] - x[im] * h[im];
        accIm[re] += x[im] * h[re] + x[re] * h[im];
    }
}

} // namespace

/// A real FFT to and from split spectra, with a frame of its own to work in. It works in the transform's own
/// buffers, so that no more is copied than the split and its undoing.
class ConvolutionStage::Transform {
public:
    // The size must be a power of two, as countr_zero turns it into its exponent: 2048 gives 11.
    explicit Transform(std::size_t size) : frame(size), fft(static_cast<unsigned>(std::countr_zero(size))) {}

    void forward(std::span<const float> samples, float* spectrum) noexcept
    {
        std::ranges::copy(samples.first(fft.size()), fft.timeBuffer().begin());
        fft.forwardInPlace();
        const auto bins = fft.frequencyBuffer();
        for (std::size_t k = 0; k < bins.size(); ++k) {
            spectrum[k] = bins[k].real();
            spectrum[bins.size() + k] = bins[k].imag();
        }
    }

    /// The second half of the inverse transform, which is all that overlap-save keeps.
    void inverseSecondHalf(const float* spectrum, std::span<float> out) noexcept
    {
        const auto bins = fft.frequencyBuffer();
        for (std::size_t k = 0; k < bins.size(); ++k)
            bins[k] = {spectrum[k], spectrum[bins.size() + k]};
        fft.inverseInPlace();
        const float scale = fft.inverseScale();
        std::ranges::transform(fft.timeBuffer().last(out.size()), out.begin(),
                               [scale](float sample) { return sample * scale; });
    }

    /// Scratch for the building thread.
    std::vector<float> frame;

private:
    dsp::Fft fft;
};

// Defined here because Transform is an incomplete type until this point, and destroying the owned
// transforms needs the whole type.
ConvolutionStage::ConvolutionStage() = default;
ConvolutionStage::~ConvolutionStage() = default;

void ConvolutionStage::init(std::size_t partitionSamples, std::size_t impulseEnd)
{
    period = partitionSamples;
    end = impulseEnd;
    // Loading and audio each get a transform of their own, since a transform works inside its own
    // buffers.
    audioTransform = std::make_unique<Transform>(2 * period);
    loaderTransform = std::make_unique<Transform>(2 * period);
    incomingOutput.resize(period);

    const std::size_t slotCount = std::max<std::size_t>(partitionsFor(end), 1);
    for (Channel& channel : channels) {
        for (ImpulseSpectra& set : channel.sets) {
            set.spectra.allocate(slotCount * spectrumFloats());
            set.partitions = 0;
        }
        channel.delayLine.allocate(slotCount * spectrumFloats());
        channel.slotSilent.resize(slotCount);
        channel.input.resize(2 * period);
        channel.output.resize(period);
        channel.current.spectrum.resize(spectrumFloats());
        channel.incoming.spectrum.resize(spectrumFloats());
    }
    // Reserved for the largest impulse, so that growDelayLine can push back without allocating.
    slotsByAge.reserve(slotCount);
    committedSlots = 0;
    reset(0);
}

std::size_t ConvolutionStage::partitionsFor(std::size_t impulseLength) const noexcept
{
    const std::size_t covered = std::min(impulseLength, end);
    // The first period belongs to no partition, because this stage's output is ready only one
    // period after its input. With a period of 1024 and a large enough end, 1024 samples give 0
    // partitions, 1025 give 1 and 3073 give 3.
    return covered > period ? (covered - 1) / period : 0;
}

bool ConvolutionStage::commit(std::size_t set, std::size_t impulseLength) noexcept
{
    const std::size_t slots = partitionsFor(impulseLength);
    const std::size_t floats = slots * spectrumFloats();
    if (const std::size_t slotsSoFar = committedSlots; slotsSoFar < slots) {
        for (Channel& channel : channels) {
            if (!channel.delayLine.commit(floats))
                return false;
            // Written here, so that the page faults are not the audio thread's.
            std::fill(channel.delayLine.data() + slotsSoFar * spectrumFloats(), channel.delayLine.data() + floats,
                      0.0f);
        }
        // Raised last, once both channels have their slots, since growDelayLine takes this count
        // as ready for use. After a failure it stays as it was and the next call tries again.
        committedSlots = slots;
    }
    return std::ranges::all_of(channels, [&](Channel& channel) { return channel.sets[set].spectra.commit(floats); });
}

// Partition k holds the impulse from sample (k + 1) * period, zero-padded to two periods so that
// the second half of the circular result is free of wrap-around. The set is written without a
// lock, so it must not be one that the audio side is using.
void ConvolutionStage::build(std::size_t set, std::size_t channel, std::span<const float> impulse) noexcept
{
    ImpulseSpectra& target = channels[channel].sets[set];
    target.partitions = partitionsFor(impulse.size());
    std::vector<float>& frame = loaderTransform->frame;
    for (std::size_t k = 0; k < target.partitions; ++k) {
        const auto rest = impulse.subspan((k + 1) * period);
        const auto padding = std::copy_n(rest.begin(), std::min(period, rest.size()), frame.begin());
        std::fill(padding, frame.end(), 0.0f);
        loaderTransform->forward(frame, target.spectra.data() + k * spectrumFloats());
    }
}

void ConvolutionStage::reset(std::size_t set) noexcept
{
    for (Channel& channel : channels) {
        // signalClear holds from a reset until the next exchange, so repeated resets skip these
        // fills. The delay line is not cleared here: its slots are marked silent below, and
        // accumulate does not read silent slots.
        if (!signalClear)
            for (auto* buffer :
                 {&channel.input, &channel.output, &channel.current.spectrum, &channel.incoming.spectrum})
                std::ranges::fill(*buffer, 0.0f);
        std::ranges::fill(channel.slotSilent, true);
        channel.outputSilent = true;
        channel.silentInput = 0;
        channel.soundingSlots = 0;
        channel.current.hasContent = channel.incoming.hasContent = false;
        channel.nextPartition = 1;
    }
    signalClear = true;
    slotsByAge.clear();
    fade = Fade::None;
    jumpTo(set);
}

void ConvolutionStage::jumpTo(std::size_t set) noexcept
{
    // Slots come first, because the new set may have more partitions than the delay line had slots
    // so far, and accumulateOlder looks slots up by partition.
    growDelayLine();
    currentSet = set;
}

void ConvolutionStage::fadeTo(std::size_t set) noexcept
{
    growDelayLine();
    incomingSet = set;
    // Nothing fades yet. finishPeriod moves Requested to Running at the next boundary, so the
    // incoming sum starts at partition 1 and misses none.
    fade = Fade::Requested;
}

void ConvolutionStage::growDelayLine() noexcept
{
    // New slots are silent and join as the oldest, so every spectrum keeps its age.
    for (const std::size_t slots = committedSlots; slotsByAge.size() < slots;)
        slotsByAge.push_back(slotsByAge.size());
}

void ConvolutionStage::exchange(std::size_t channel, std::uint64_t position, std::span<const float> in, bool inSilent,
                                float* out) noexcept
{
    Channel& state = channels[channel];
    signalClear = false;
    const std::size_t offset = position % period;
    // New samples fill the second half of the frame. A block must not run across a period
    // boundary, or it would write past the end of the frame.
    std::ranges::copy(in, state.input.data() + period + offset);
    state.silentInput = inSilent ? state.silentInput + in.size() : 0;
    // Zeros leave every sum as it was, since none of them is -0.
    if (state.outputSilent)
        return;
    const float* ready = state.output.data() + offset;
    for (std::size_t i = 0; i < in.size(); ++i)
        out[i] += ready[i];
}

bool ConvolutionStage::isAtRest() const noexcept
{
    // With two silent periods behind it and nothing left in slots, sums or output, the stage adds
    // nothing until sound arrives.
    return fade == Fade::None && std::ranges::all_of(channels, [this](const Channel& channel) {
               return channel.outputSilent && channel.soundingSlots == 0 && !channel.current.hasContent &&
                      !channel.incoming.hasContent && channel.silentInput >= channel.input.size();
           });
}

void ConvolutionStage::tick(std::uint64_t position) noexcept
{
    // A multiple of period means that the second half of the frame is full, so the samples up to
    // position must have been exchanged before this call.
    if (position % period == 0) {
        finishPeriod();
        return;
    }
    const std::size_t ticksPerPeriod = period / tickSamples;
    // Spreads the older partitions over the period, rounding up. With 33 partitions and 8 ticks
    // per period, (33 + 6) / 8 gives 4 per tick: seven ticks do 28 of the 32, and finishPeriod
    // does the last 4.
    for (Channel& channel : channels)
        accumulateOlder(channel, (partitionsInUse(channel) + ticksPerPeriod - 2) / ticksPerPeriod);
}

std::size_t ConvolutionStage::partitionsInUse(const Channel& channel) const noexcept
{
    // During a fade the longer of the two sets decides, and accumulate skips the partitions that
    // the shorter one lacks.
    return std::max(channel.sets[currentSet].partitions,
                    fade == Fade::Running ? channel.sets[incomingSet].partitions : 0);
}

void ConvolutionStage::accumulate(Channel& channel, std::size_t partition, std::size_t slot) noexcept
{
    if (channel.slotSilent[slot])
        return;
    const auto add = [&](Accumulator& sum, const ImpulseSpectra& set) {
        if (partition >= set.partitions)
            return;
        const std::size_t bins = period + 1;
        complexMultiplyAccumulate(sum.spectrum.data(), sum.spectrum.data() + bins,
                                  channel.delayLine.data() + slot * spectrumFloats(),
                                  set.spectra.data() + partition * spectrumFloats(), bins);
        sum.hasContent = true;
    };
    add(channel.current, channel.sets[currentSet]);
    if (fade == Fade::Running)
        add(channel.incoming, channel.sets[incomingSet]);
}

void ConvolutionStage::accumulateOlder(Channel& channel, std::size_t limit) noexcept
{
    // The period under way has no slot yet, so partition u meets the spectrum that is now u - 1 periods old.
    const std::size_t last = std::min(partitionsInUse(channel), channel.nextPartition + limit);
    for (; channel.nextPartition < last; ++channel.nextPartition)
        accumulate(channel, channel.nextPartition, slotsByAge[channel.nextPartition - 1]);
}

void ConvolutionStage::finishPeriod() noexcept
{
    if (!slotsByAge.empty()) {
        // The remaining older partitions must be summed before the rotation, which changes every
        // slot's age. The rotation then brings the oldest slot to the front for the new spectrum:
        // [2, 0, 1] becomes [1, 2, 0].
        for (Channel& channel : channels)
            accumulateOlder(channel, slotsByAge.size());
        std::rotate(slotsByAge.begin(), slotsByAge.end() - 1, slotsByAge.end());
        for (Channel& channel : channels) {
            pushInput(channel);
            renderPeriod(channel);
        }
    }
    // The period just filled becomes the first half of the next frame, as overlap-save needs.
    for (Channel& channel : channels) {
        // Once both halves hold only silence, so does the copy.
        if (channel.silentInput < channel.input.size())
            std::copy_n(channel.input.data() + period, period, channel.input.data());
        channel.nextPartition = 1;
    }

    // A Running fade has just been rendered to its end, so its set takes over before the state
    // moves on.
    if (fade == Fade::Running)
        currentSet = incomingSet;
    fade = fade == Fade::Requested ? Fade::Running : Fade::None;
}

void ConvolutionStage::pushInput(Channel& channel) noexcept
{
    const std::size_t slot = slotsByAge.front();
    const bool silent = channel.silentInput >= channel.input.size() || dsp::isSilent(channel.input);
    // soundingSlots must equal the number of slots not flagged silent, which isAtRest relies on,
    // so it moves only when the flag flips.
    if (silent != static_cast<bool>(channel.slotSilent[slot]))
        silent ? --channel.soundingSlots : ++channel.soundingSlots;
    channel.slotSilent[slot] = silent;
    if (!channel.slotSilent[slot])
        audioTransform->forward(channel.input, channel.delayLine.data() + slot * spectrumFloats());
    // Partition 0 meets the newest input, the one product that cannot be worked out ahead of the
    // boundary.
    accumulate(channel, 0, slot);
}

void ConvolutionStage::renderPeriod(Channel& channel) noexcept
{
    const bool wasSilent = channel.outputSilent;
    channel.outputSilent = !channel.current.hasContent;
    // A silent output is all +0, which draining nothing would write again.
    if (!(wasSilent && channel.outputSilent && fade != Fade::Running))
        drain(channel.current, channel.output);
    if (fade != Fade::Running)
        return;
    channel.outputSilent = channel.outputSilent && !channel.incoming.hasContent;
    drain(channel.incoming, incomingOutput);
    for (std::size_t i = 0; i < period; ++i) {
        // Progress reaches exactly 1 on the last sample, so the next period can come from the new
        // set alone. With a period of 1024 it starts at 1/1024.
        const float progress = static_cast<float>(i + 1) / static_cast<float>(period);
        channel.output[i] += progress * (incomingOutput[i] - channel.output[i]);
    }
}

void ConvolutionStage::drain(Accumulator& accumulator, std::span<float> out) noexcept
{
    if (!accumulator.hasContent) {
        std::ranges::fill(out, 0.0f);
        return;
    }
    // The first half of the frame is spoilt by the wrap-around of circular convolution.
    audioTransform->inverseSecondHalf(accumulator.spectrum.data(), out.first(period));
    // Later products are added to this buffer, so it must start the next period at zero.
    std::ranges::fill(accumulator.spectrum, 0.0f);
    accumulator.hasContent = false;
}

} // namespace bt6::reverb
