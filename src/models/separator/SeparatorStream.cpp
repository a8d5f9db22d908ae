/*
 * Cuts incoming interleaved samples into overlapping windowed frames, sends their spectra through
 * the network in batches and overlap-adds the results into finished samples. `push` drives it all:
 * it processes every complete frame, releases one hop per output frame and then drops input that
 * no later frame reads. Positions count from the start of the stream, and `inputBase` ties them to
 * the buffer. The overlap sums always start at the first sample not yet released, so adding a
 * frame and releasing its hop must alternate.
 */
#include "models/separator/SeparatorStream.h"

#include "models/separator/TensorIds.h"

#include <bit>
#include <cmath>

namespace bt6::kitsense {

namespace {

constexpr float leastWindowSum = 1e-8f;

void dropFront(std::vector<float>& samples, int count) noexcept
{
    // `shift_left` returns the end of the moved samples, so just the vacated tail is cleared: 1,
    // 2, 3, 4 shifted by 1 gives 2, 3, 4, 0.
    std::fill(std::shift_left(samples.begin(), samples.end(), count), samples.end(), 0.0f);
}

} // namespace

SeparatorStream::SeparatorStream(const SeparatorConfig& separatorConfig, WeightStore& store,
                                 const ComputeOptions& options)
    : config(separatorConfig), plan(config, store, options), outputs(config.sources * config.channels),
      fft(static_cast<unsigned>(std::countr_zero(static_cast<unsigned>(config.fftSize)))), frameSamples(config.fftSize),
      mixture(maxBatch * config.channels * config.bins), separated(maxBatch * outputs * config.bins),
      sums(outputs, frameSamples), windowSum(frameSamples)
{
    const auto window = store.values(store.tensor(tensorId::window));
    require(std::ssize(window) == config.fftSize, ModelError::WindowSizeMismatch);

    // The network knows spectra that keep the energy of their frames.
    const float rootSize = std::sqrt(static_cast<float>(config.fftSize));
    // The root cancels between the two windows, which leaves the squared window on each sample;
    // `windowSum` collects the same squares to divide them out. At size 4096 the factors are 1/64
    // and 64.
    for (const float w : window) {
        analysisWindow.push_back(w / rootSize);
        synthesisWindow.push_back(w * rootSize);
        windowSquared.push_back(w * w);
    }

    const int batchSpan = config.fftSize + maxBatch * config.hopSize;
    input.reserve(batchSpan * config.channels);
    finished.reserve(batchSpan * outputs);
}

void SeparatorStream::reset() noexcept
{
    inputBase = inputTotal = framesDone = 0;
    input.clear();
    finished.clear();
    for (auto& sum : sums)
        std::ranges::fill(sum, 0.0f);
    std::ranges::fill(windowSum, 0.0f);
    plan.resetState();
}

int SeparatorStream::completeFrames() const noexcept
{
    // The test for a negative value is needed because division rounds toward zero, so a spare of
    // -1 would count as one frame. With a hop of 1024, a spare of 0 to 1023 gives one frame and
    // 1024 gives two.
    const auto spare = inputTotal - (frameStart(framesDone) + config.fftSize);
    return spare < 0 ? 0 : static_cast<int>(spare / config.hopSize + 1);
}

int SeparatorStream::push(const float* interleaved, int count)
{
    input.insert(input.end(), interleaved, interleaved + std::ptrdiff_t{count} * config.channels);
    inputTotal += count;
    // The results of the previous push are discarded here, so they must be read before the next
    // one.
    finished.clear();

    SeparatorTimings& timing = plan.timings();
    while (const int frames = std::min(completeFrames(), maxBatch)) {
        const auto start = SeparatorTimings::nowMicros();
        for (int frame = 0; frame < frames; ++frame)
            analyseFrame(framesDone + frame, &mixture[frame * config.channels * config.bins]);
        const auto analysed = SeparatorTimings::nowMicros();

        plan.runNetwork(mixture.data(), frames, separated.data());
        const auto separatedAt = SeparatorTimings::nowMicros();

        // The network's output lags by `delayFrames`, so the first outputs belong to no frame and
        // are skipped. With a delay of 4, the output at frame 4 is placed at the start of frame 0.
        for (int frame = 0; frame < frames; ++frame, ++framesDone)
            if (framesDone >= config.delayFrames) {
                overlapAddFrame(&separated[frame * outputs * config.bins]);
                releaseHop(frameStart(framesDone - config.delayFrames));
            }
        timing.analysisUs += analysed - start;
        timing.networkUs += separatedAt - analysed;
        timing.synthesisUs += SeparatorTimings::nowMicros() - separatedAt;
        ++timing.batches;
        timing.frames += frames;
    }

    // While the next frame starts before 0 its reflection still reads from the first samples, so
    // nothing is dropped.
    const auto needed = std::max<std::int64_t>(frameStart(framesDone), 0);
    input.erase(input.begin(), input.begin() + (needed - inputBase) * config.channels);
    inputBase = needed;
    return static_cast<int>(std::ssize(finished) / outputs);
}

void SeparatorStream::analyseFrame(std::int64_t frame, Bin* spectra) noexcept
{
    for (int channel = 0; channel < config.channels; ++channel) {
        for (int i = 0; i < config.fftSize; ++i) {
            // Before its start the stream is its own reflection.
            const auto sample = std::abs(frameStart(frame) + i);
            // Position -3 reads sample 3. Samples that have not arrived read as silence.
            const float x = sample < inputTotal ? input[(sample - inputBase) * config.channels + channel] : 0.0f;
            frameSamples[i] = x * analysisWindow[i];
        }
        fft.forward(frameSamples, {spectra + channel * config.bins, fft.bins()});
    }
}

void SeparatorStream::overlapAddFrame(const Bin* spectra) noexcept
{
    for (int output = 0; output < outputs; ++output) {
        fft.inverse({spectra + output * config.bins, fft.bins()}, frameSamples);
        float* sum = sums[output].data();
        for (int i = 0; i < config.fftSize; ++i)
            sum[i] += frameSamples[i] * synthesisWindow[i];
    }
    for (int i = 0; i < config.fftSize; ++i)
        windowSum[i] += windowSquared[i];
}

/// No later frame reaches into the first hop of the one just added, so those samples are final.
void SeparatorStream::releaseHop(std::int64_t firstSample)
{
    for (int i = 0; i < config.hopSize; ++i) {
        // Samples before the stream's start are not given out, but the sums below still move past
        // them.
        if (firstSample + i < 0)
            continue;
        // Where hardly any window weight has gathered, the sample becomes 0 instead of being blown
        // up by the division.
        const float scale = windowSum[i] > leastWindowSum ? 1.0f / windowSum[i] : 0.0f;
        for (const auto& sum : sums)
            finished.push_back(scale * sum[i]);
    }
    // The sums and the window sum move together, so that an index means the same sample in all of
    // them when the next frame is added.
    for (auto& sum : sums)
        dropFront(sum, config.hopSize);
    dropFront(windowSum, config.hopSize);
}

} // namespace bt6::kitsense
