/*
 * Runs a group of stretchers through one call of audio. At the start of a block it copies the
 * input up to the matching position, analyses all members, hands their spectra to the leader's
 * vocoder together and overlap-adds the results, which are read out until the next block is due.
 * Timing advances on the leader and is copied to the others at the end of the call, so blocks may
 * straddle calls. A seek resets the members, fills their history and takes the same path to make a
 * pre-roll, which is folded into the output that follows.
 */
#include "dsp/stretch/SpectralStretch.h"

#include "dsp/math/Levels.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>

namespace bt6::dsp {
namespace {

constexpr double silentEnergy = 1.0e-15;
/// The weight of the blocks that a reset pretends have passed: enough to tame the first block's edge.
constexpr float resetProductWeight = 0.1f;

} // namespace

/// One call of `processGroup`: the members advance in lockstep by the leader's timing.
class SpectralStretch::GroupRun {
public:
    GroupRun(std::span<const Member> members, int inputCount, int outputCount) noexcept
        : group(members), leader(*members.front().stretch), timing(leader.timing), inputSamples(inputCount),
          outputSamples(outputCount)
    {}

    void run() noexcept
    {
        if (hasLongBeenSilent()) {
            bypass();
        } else {
            stretch();
            // Positions count from the start of the present call: a block at 384 of 512 input
            // samples is at -128 for the next call.
            timing.prevInputOffset -= inputSamples;
        }
        // Input beyond the last block's position must still enter the history, in bypass too,
        // because later blocks reach back into it.
        copyInputUpTo(inputSamples);
        for (const Member& member : group.subspan(1))
            member.stretch->timing = timing;
    }

private:
    bool hasLongBeenSilent() noexcept
    {
        double energy = 0.0;
        for (const Member& member : group)
            for (const float* channel : member.input)
                energy += sumOfSquares({channel, static_cast<std::size_t>(inputSamples)});

        // Put as a negation so that an energy of NaN counts as sound and not as silence.
        if (!(energy < silentEnergy)) {
            timing.silentInput = 0;
            timing.bypassing = false;
            return false;
        }
        // The count holds the silent input of earlier calls. Two blocks' worth must have passed
        // before bypass begins, so the sound before them is still played out.
        if (timing.silentInput >= 2 * static_cast<std::int64_t>(leader.stft.blockSamples()))
            return true;
        timing.silentInput += inputSamples;
        return false;
    }

    void bypass() noexcept
    {
        const bool entering = !std::exchange(timing.bypassing, true);
        // Makes the first call with sound start a block at once instead of finishing an interval
        // begun before the silence.
        if (entering)
            timing.untilNextBlock = 0;
        for (const Member& member : group) {
            for (std::size_t channel = 0; channel < Stft::channelCount; ++channel) {
                if (entering)
                    member.stretch->spectra[channel].clear();
                // The input is repeated or cut to fill the output, and the test keeps the
                // remainder from dividing by zero.
                for (int i = 0; i < outputSamples; ++i)
                    member.output[channel][i] = inputSamples > 0 ? member.input[channel][i % inputSamples] : 0.0f;
            }
        }
    }

    void stretch() noexcept
    {
        // With an interval of 256 and calls of 100 output samples, blocks start at 0 in the first
        // call and at 56 in the third. A call without output skips the loop, so `startBlock` does
        // not divide by zero.
        for (int done = 0; done < outputSamples;) {
            if (timing.untilNextBlock == 0)
                startBlock(done);
            const int count = std::min(timing.untilNextBlock, outputSamples - done);
            for (const Member& member : group)
                member.stretch->stft.readOutput(member.output[0] + done, member.output[1] + done,
                                                static_cast<std::size_t>(count));
            timing.untilNextBlock -= count;
            done += count;
        }
    }

    void startBlock(int outputIndex) noexcept
    {
        const auto interval = static_cast<int>(leader.stft.interval());
        // Maps the output position to the input. With 512 samples in, 1024 out and an interval of
        // 256, the block at output 256 lies at input 128: the step is 128 and the time factor 2.
        const auto offset = static_cast<int>(std::lround(
            static_cast<float>(outputIndex) * static_cast<float>(inputSamples) / static_cast<float>(outputSamples)));
        const int step = offset - std::exchange(timing.prevInputOffset, offset);
        const std::optional<float> afterSeek = std::exchange(timing.seekTimeFactor, std::nullopt);
        timing.untilNextBlock = interval;
        copyInputUpTo(offset);

        // When the input has not moved, the spectra are used again and the divisor of 1 limits the
        // factor to the interval. After a reset the previous offset of -1 gives a first block at
        // input 0 a step of 1, so that it is analysed. That step says nothing about the speed, so
        // a seek supplies its own factor.
        const PhaseVocoder::Block block{
            .newSpectrum = afterSeek || step > 0,
            .timeFactor = afterSeek.value_or(static_cast<float>(interval) / static_cast<float>(std::max(1, step))),
            .freqMultiplier = leader.freqMultiplier,
        };
        // Room for `maxGroupSize` members; a larger group would write past the end.
        std::array<ChannelSpectra*, Stft::channelCount * maxGroupSize> channels{};
        std::size_t listed = 0;
        for (const Member& member : group) {
            // The last block's input serves as the previous one only when it lies one interval back.
            if (block.newSpectrum)
                member.stretch->analyse(afterSeek || std::abs(step - interval) > 1);
            for (ChannelSpectra& channel : member.stretch->spectra)
                channels[listed++] = &channel;
        }

        // Needs the spectra of all members at once, so analysis is finished for the whole group
        // before this and synthesis waits until after it.
        leader.vocoder.process({channels.data(), listed}, block);
        for (const Member& member : group)
            member.stretch->stft.synthesise(member.stretch->spectra[0].output, member.stretch->spectra[1].output);
    }

    void copyInputUpTo(int end) noexcept
    {
        for (const Member& member : group)
            member.stretch->copyInput(member.input, copied, end);
        copied = end;
    }

    std::span<const Member> group;
    SpectralStretch& leader;
    Timing& timing;
    int inputSamples;
    int outputSamples;
    int copied = 0;
};

void SpectralStretch::configureBlocks(std::size_t blockSamples, std::size_t intervalSamples)
{
    // Comes first because the vocoder, the spectra and the pre-roll take their sizes from it. The
    // extra history lets a block be analysed one interval back.
    stft.configure(blockSamples, intervalSamples, intervalSamples + 1);
    vocoder.configure(stft.fftSamples(), intervalSamples);
    for (std::size_t channel = 0; channel < Stft::channelCount; ++channel) {
        spectra[channel].resize(stft.bands());
        preRoll[channel].resize(stft.synthesisLatency());
    }
    reset();
}

// The transposition and the vocoder's random sequence carry on unchanged.
void SpectralStretch::reset() noexcept
{
    stft.reset(resetProductWeight);
    for (ChannelSpectra& channel : spectra)
        channel.clear();
    timing = {};
}

void SpectralStretch::processGroup(std::span<const Member> group, int inputSamples, int outputSamples) noexcept
{
    GroupRun(group, inputSamples, outputSamples).run();
}

void SpectralStretch::outputSeekGroup(std::span<const Member> group, int inputLength) noexcept
{
    const SpectralStretch& leader = *group.front().stretch;
    // With both latencies at 1000 and half speed the length is 1500: 1000 samples fill the
    // history, and the surplus of 500 is stretched to 1000 samples of pre-roll at a rate of 0.5.
    const int surplus = std::max(inputLength - leader.inputLatency(), 0);
    const int seekLength = inputLength - surplus;
    const float rate = static_cast<float>(surplus) / static_cast<float>(leader.outputLatency());

    std::array<Member, maxGroupSize> rolling;
    for (std::size_t i = 0; i < group.size(); ++i) {
        // Works on copies, so the caller's members keep their own pointers.
        auto& [stretch, input, output] = rolling[i] = group[i];
        stretch->reset();
        stretch->seek(input, seekLength, rate);
        input = {input[0] + seekLength, input[1] + seekLength};
        output = {stretch->preRoll[0].data(), stretch->preRoll[1].data()};
    }
    processGroup({rolling.data(), group.size()}, surplus, leader.outputLatency());
    for (const Member& member : group)
        member.stretch->foldPreRoll();
}

void SpectralStretch::copyInput(const std::array<const float*, 2>& input, int from, int to) noexcept
{
    // Analysis cannot reach further back than this, and a longer write would go round the ring
    // more than once.
    from = std::max(from, to - historyLength());
    stft.writeInput({input[0] + from, input[0] + to}, {input[1] + from, input[1] + to});
}

void SpectralStretch::analyse(bool alsoPrevious) noexcept
{
    for (std::size_t channel = 0; channel < Stft::channelCount; ++channel) {
        if (alsoPrevious)
            stft.analyse(channel, stft.interval(), spectra[channel].prevInput);
        stft.analyse(channel, 0, spectra[channel].input);
    }
}

void SpectralStretch::seek(const std::array<const float*, 2>& input, int inputSamples, float playbackRate) noexcept
{
    copyInput(input, 0, inputSamples);
    const auto interval = static_cast<float>(stft.interval());
    // Has the same limit as the factor in `startBlock`, and avoids dividing by a rate of 0. For an
    // interval of 256, a rate of 0.5 gives 2 and a rate of 0 gives 256.
    timing.seekTimeFactor = interval * playbackRate > 1.0f ? 1.0f / playbackRate : interval;
}

void SpectralStretch::foldPreRoll() noexcept
{
    // What was smeared ahead of the start is mirrored about it, so that the output begins without a step.
    for (std::size_t channel = 0; channel < Stft::channelCount; ++channel) {
        // A pre-roll of a, b, c becomes -c, -b, -a, so the sample just before the start meets the
        // first one after it.
        std::ranges::reverse(preRoll[channel]);
        std::ranges::transform(preRoll[channel], preRoll[channel].begin(), std::negate{});
        stft.addOutput(channel, preRoll[channel]);
    }
}

} // namespace bt6::dsp
