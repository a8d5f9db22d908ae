/*
 * Runs two identically configured channel decimators in step and pairs their outputs under one
 * absolute index. The streaming calls return views into buffers sized by configure, which must
 * therefore come first; run does the whole sequence for one interleaved buffer and folds the
 * result to mono.
 */
#include "dsp/resample/StereoDecimator.h"

#include "dsp/resample/Resampler.h"

namespace bt6::dsp {

void StereoDecimator::configure(float rate, int factor, std::int64_t maxBlock)
{
    factor = std::max(1, factor);
    const int inputRate = static_cast<int>(rate);
    const int taps = resampleTapCount(inputRate, inputRate / factor);
    leftChannel.configure(factor, taps, maxBlock);
    rightChannel.configure(factor, taps, maxBlock);
    // Factor 1 needs no buffers, since process then hands back the input spans.
    leftOutput.assign(factor == 1 ? 0 : maxBlock / factor + 2, 0.0f);
    rightOutput = leftOutput;
}

void StereoDecimator::reset(std::int64_t position) noexcept
{
    leftChannel.reset(position);
    rightChannel.reset(position);
}

void StereoDecimator::seek(std::int64_t position) noexcept
{
    leftChannel.seek(position);
    rightChannel.seek(position);
}

StereoDecimator::Block StereoDecimator::process(std::span<const float> left, std::span<const float> right) noexcept
{
    // Taken before the pushes, which move the position on past this block.
    const std::int64_t firstIndex = outputPosition();
    const int count = std::min(leftChannel.push(left, leftOutput).count, rightChannel.push(right, rightOutput).count);
    if (factor() == 1)
        return {left, right, firstIndex};
    return {std::span(leftOutput).first(count), std::span(rightOutput).first(count), firstIndex};
}

StereoDecimator::AnalysisSignal StereoDecimator::run(std::span<const float> interleaved, std::int64_t startPosition,
                                                     float rate, int factor)
{
    // An odd trailing sample has no partner and is ignored.
    const std::size_t frames = interleaved.size() / 2;
    std::vector<float> left(frames);
    std::vector<float> right(frames);
    for (std::size_t i = 0; i < frames; ++i) {
        left[i] = interleaved[2 * i];
        right[i] = interleaved[2 * i + 1];
    }

    StereoDecimator decimator;
    // An empty input still configures for a block of one frame.
    decimator.configure(rate, factor, std::max<std::int64_t>(std::ssize(left), 1));
    decimator.reset(startPosition);
    const Block block = decimator.process(left, right);

    AnalysisSignal signal{std::vector<float>(block.left.size()), block.firstIndex};
    AnalysisDownmix downmix;
    // The downmix starts fresh and runs one sample late, so the first sample is 0 and the last
    // frame's mix is not in the signal.
    for (std::size_t i = 0; i < signal.samples.size(); ++i)
        signal.samples[i] = downmix.push(block.left[i], block.right[i]);
    return signal;
}

} // namespace bt6::dsp
