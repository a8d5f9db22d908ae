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
      spectra((historyFrames + maxFrames) * channels * bins),
      scratches(participants, Scratch{std::vector<float>(binsPerStrip * config.filterValues()),
                                      std::vector<float>(binsPerStrip * sources, 1.0f)})
{}

void SpectralFilter::reset() noexcept
{
    std::ranges::fill(spectra, Bin{});
}

void SpectralFilter::apply(CpuExecutor& executor, const SeparatorWeights& weights, const float* features,
                           const Bin* mixture, Bin* separated, int frames)
{
    const int frameSize = channels * bins;
    std::copy_n(mixture, frames * frameSize, spectra.begin() + historyFrames * frameSize);

    const int stripsPerFrame = (bins + binsPerStrip - 1) / binsPerStrip;
    executor.split(frames * stripsPerFrame, [&](int begin, int end, int participant) {
        float* coefficients = scratches[participant].coefficients.data();
        float* gains = scratches[participant].gains.data();
        for (int strip = begin; strip < end; ++strip) {
            const int frame = strip / stripsPerFrame;
            const int firstBin = strip % stripsPerFrame * binsPerStrip;
            const int count = std::min(binsPerStrip, bins - firstBin);
            const float* input = features + (frame * bins + firstBin) * binFeatures;

            executor.denseSerial(weights.filterHead, input, coefficients, weights.filterHead.outputs, count);
            if (weights.gainHead.outputs > 0) {
                executor.denseSerial(weights.gainHead, input, gains, sources, count);
                sigmoidInPlace(gains, count * sources);
            }
            for (int i = 0; i < count; ++i)
                filterBin(frame, firstBin + i, coefficients + i * weights.filterHead.outputs, gains + i * sources,
                          separated);
        }
    });

    std::shift_left(spectra.begin(), spectra.begin() + (historyFrames + frames) * frameSize, frames * frameSize);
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
