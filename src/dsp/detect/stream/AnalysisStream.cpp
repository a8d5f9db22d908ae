/*
 * Cuts each stereo block into slices of at most `sliceLength`, runs them through the decimator and
 * the downmix, and collects the result in `mono`. The resting level is taken out of each channel
 * ahead of the decimator when the factor is above 1, and out of the mono signal otherwise. Slices
 * that are +0 skip the downmix, and `zeroLength` spares refilling samples that already hold +0.
 * `prepare` must come first, as it sizes the buffers.
 */
#include "dsp/detect/stream/AnalysisStream.h"

#include "dsp/math/Rounding.h"
#include "dsp/strip/BlockLevel.h"

namespace bt6::dsp {

void AnalysisStream::prepare(float sampleRate, int decimation, std::int64_t maxBlock)
{
    // At least 1, or the loop in `process` would never advance.
    sliceLength = std::max<std::int64_t>(maxBlock, 1);
    decimator.configure(sampleRate, decimation, static_cast<std::int64_t>(sliceLength));
    restingLevel.prepare(sampleRate / static_cast<float>(factor()));
    for (auto& level : inputLevels)
        level.prepare(sampleRate);
    restedLeft.assign(factor() > 1 ? sliceLength : 0, 0.0f);
    restedRight = restedLeft;
    mono.assign(sliceLength / factor() + 2, 0.0f);
    // `assign` has just filled the buffer with +0. `reset` leaves this alone, as it describes the
    // buffer, not the stream.
    zeroLength = mono.size();
    reset();
}

void AnalysisStream::reset() noexcept
{
    decimator.reset(0);
    downmix = {};
    restingLevel.reset();
    for (auto& level : inputLevels)
        level.reset();
    inputAfterSilence = {true, true};
    followsSilence = true;
    monoLength = 0;
    monoFirstIndex = skew = 0;
    placed = false;
    restartCount();
}

void AnalysisStream::place(std::int64_t position) noexcept
{
    // A block processed without a placement also counts as placed, so a later call seeks.
    if (std::exchange(placed, true))
        decimator.seek(position);
    else
        decimator.reset(position);
}

std::span<const float> AnalysisStream::process(std::span<const float> left, std::span<const float> right,
                                               bool inputSilent)
{
    // Undecimated, the block passes through as it came.
    const bool passesSilence = inputSilent && factor() == 1;
    placed = true;
    lastSilent = true;
    monoLength = 0;
    monoFirstIndex = decimator.outputPosition();
    // Taken before counts and positions move, so both clocks are compared at the block's start.
    // With factor 4, output position 3, input position 10 and both counts 0, this is 12 - 10 = 2.
    skew = factor() * (monoFirstIndex - analysisCount) - (decimator.inputPosition() - inputCount);

    for (std::size_t done = 0; done < left.size(); done += sliceLength) {
        const std::size_t length = std::min(sliceLength, left.size() - done);
        if (passesSilence && downmix.holdsPositiveZero()) {
            // The undecimated block would come back as it is; the decimator need only count it.
            decimator.seek(decimator.inputPosition() + static_cast<std::int64_t>(length));
            addSilence(length);
            continue;
        }
        auto [sliceLeft, sliceRight] = std::pair(left.subspan(done, length), right.subspan(done, length));
        if (factor() > 1)
            std::tie(sliceLeft, sliceRight) = withoutInputLevels(sliceLeft, sliceRight);
        const auto block = decimator.process(sliceLeft, sliceRight);
        if (downmix.holdsPositiveZero() && isPositiveZero(block.left) && isPositiveZero(block.right)) {
            addSilence(block.left.size());
            continue;
        }
        mono.resize(std::max(mono.size(), monoLength + block.left.size()));
        const auto analysed = std::span(mono).subspan(monoLength, block.left.size());
        downmix.pushBlock(block.left, block.right, analysed);
        if (factor() == 1)
            restingLevel.process(analysed, followsSilence);
        followsSilence = false;
        lastSilent = false;
        // Samples from here on were overwritten: with 512 known zeros and a write at 128, only the
        // first 128 stay known.
        zeroLength = std::min(zeroLength, monoLength);
        monoLength += block.left.size();
    }
    inputCount += std::ssize(left);
    analysisCount += static_cast<std::int64_t>(monoLength);
    return lastBlock().samples;
}

std::pair<std::span<const float>, std::span<const float>>
AnalysisStream::withoutInputLevels(std::span<const float> left, std::span<const float> right) noexcept
{
    const std::array heard{left, right};
    const std::array rested{std::span(restedLeft).first(left.size()), std::span(restedRight).first(right.size())};
    for (std::size_t channel = 0; channel < heard.size(); ++channel) {
        if (heard[channel].empty())
            continue;
        std::ranges::copy(heard[channel], rested[channel].begin());
        inputLevels[channel].process(rested[channel], inputAfterSilence[channel]);
        // Judged on the input, as a sample equal to the level comes out as 0 without being
        // silence.
        inputAfterSilence[channel] = heard[channel].back() == 0.0f;
    }
    return {rested[0], rested[1]};
}

void AnalysisStream::addSilence(std::size_t length)
{
    mono.resize(std::max(mono.size(), monoLength + length));
    followsSilence = true;
    // The +0 that the last silent blocks left is still in place.
    if (monoLength + length > zeroLength)
        std::ranges::fill(std::span(mono).subspan(monoLength, length), 0.0f);
    // Starting past `zeroLength` would leave a gap of unknown samples, so the run is not extended
    // then.
    if (monoLength <= zeroLength)
        zeroLength = std::max(zeroLength, monoLength + length);
    monoLength += length;
}

std::int64_t AnalysisStream::indexAt(std::int64_t count) const noexcept
{
    // Rounds down, so counts before `skew` get negative indices: with factor 4 and skew 2, count 1
    // gives -1 and count 5 gives 0.
    return floorDivide(count - skew, factor());
}

} // namespace bt6::dsp
