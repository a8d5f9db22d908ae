#include "models/separator/SpectralFilter.h"

#include "models/kernels/Activations.h"

namespace bt6::kitsense {

namespace {

/// So few bins are taken at a time that their coefficients never leave the first-level cache.
constexpr int binsPerStrip = 48;

} // namespace

SpectralFilter::SpectralFilter(const SeparatorConfig& config, int maxFrames, int participants)
    : channels(config.channels), bins(config.bins), sources(config.sources), taps(config.taps()),
      binFeatures(config.binFeatures), historyFrames(taps + config.delayFrames - 1),
      filterValues(config.filterValues()), decodeWidth(filterValues + (config.gainHead ? sources : 0)),
      spectra((historyFrames + maxFrames) * channels * bins),
      scratches(participants, Scratch{std::vector<float>(binsPerStrip * config.filterValues()),
                                      std::vector<float>(binsPerStrip * sources, 1.0f)})
{}

void SpectralFilter::reset() noexcept
{
    std::ranges::fill(spectra, Bin{});
}

template <class Strip>
void SpectralFilter::filterStrips(CpuExecutor& executor, const Bin* mixture, int frames, const Strip& strip)
{
    admit(mixture, frames);
    const int stripsPerFrame = (bins + binsPerStrip - 1) / binsPerStrip;
    executor.split(frames * stripsPerFrame, [&](int begin, int end, int participant) {
        for (int index = begin; index < end; ++index) {
            const int frame = index / stripsPerFrame;
            const int firstBin = index % stripsPerFrame * binsPerStrip;
            strip(frame, firstBin, std::min(binsPerStrip, bins - firstBin), scratches[participant]);
        }
    });
    retire(frames);
}

void SpectralFilter::apply(CpuExecutor& executor, const SeparatorWeights& weights, const float* features,
                           const Bin* mixture, Bin* separated, int frames)
{
    filterStrips(executor, mixture, frames, [&](int frame, int firstBin, int count, Scratch& scratch) {
        float* coefficients = scratch.coefficients.data();
        float* gains = scratch.gains.data();
        const float* input = features + (frame * bins + firstBin) * binFeatures;
        executor.denseSerial(weights.filterHead, input, coefficients, weights.filterHead.outputs, count);
        if (weights.gainHead.outputs > 0) {
            executor.denseSerial(weights.gainHead, input, gains, sources, count);
            sigmoidInPlace(gains, count * sources);
        }
        for (int i = 0; i < count; ++i)
            filterBin(frame, firstBin + i, coefficients + i * weights.filterHead.outputs, gains + i * sources,
                      separated);
    });
}

void SpectralFilter::applyDecoded(CpuExecutor& executor, const float* decoded, const Bin* mixture, Bin* separated,
                                  int frames)
{
    filterStrips(executor, mixture, frames, [&](int frame, int firstBin, int count, Scratch& scratch) {
        const float* row = decoded + static_cast<std::ptrdiff_t>(frame * bins + firstBin) * decodeWidth;
        float* gains = scratch.gains.data();
        if (decodeWidth > filterValues) {
            for (int i = 0; i < count; ++i)
                std::copy_n(row + i * decodeWidth + filterValues, sources, gains + i * sources);
            sigmoidInPlace(gains, count * sources);
        }
        for (int i = 0; i < count; ++i)
            filterBin(frame, firstBin + i, row + i * decodeWidth, gains + i * sources, separated);
    });
}

void SpectralFilter::admit(const Bin* mixture, int frames) noexcept
{
    std::copy_n(mixture, frames * channels * bins, spectra.begin() + historyFrames * channels * bins);
}

void SpectralFilter::retire(int frames) noexcept
{
    const int frameSize = channels * bins;
    std::shift_left(spectra.begin(), spectra.begin() + (historyFrames + frames) * frameSize, frames * frameSize);
}

void SpectralFilter::advance(const Bin* mixture, int frames) noexcept
{
    admit(mixture, frames);
    retire(frames);
}

void SpectralFilter::filterBin(int frame, int bin, const float* coefficients, const float* gains,
                               Bin* separated) const noexcept
{
    const int outputs = sources * channels;
    for (int source = 0; source < sources; ++source)
        for (int channel = 0; channel < channels; ++channel) {
            const int output = source * channels + channel;
            float real = 0.0f;
            float imaginary = 0.0f;
            for (int tap = 0; tap < taps; ++tap) {
                const float* h = coefficients + 2 * (tap * outputs + output);
                const Bin x = spectra[((frame + taps - 1 - tap) * channels + channel) * bins + bin];
                real += h[0] * x.real() - h[1] * x.imag();
                imaginary += h[0] * x.imag() + h[1] * x.real();
            }
            separated[(frame * outputs + output) * bins + bin] = {gains[source] * real, gains[source] * imaginary};
        }
}

} // namespace bt6::kitsense
