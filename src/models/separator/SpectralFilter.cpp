/*
 * Applies a short complex filter and a gain to the mixture's recent frames, for each bin of each
 * output. `apply` and `applyDecoded` share one path: the batch is placed behind the kept history,
 * its bins are filtered in strips split among the participants, and the newest frames then become
 * the next history. They differ in where coefficients and gains come from, and so in the term
 * table that tells `filterBin` where each coefficient stands. `useHeads` must come before `apply`,
 * because the head's rows may be fewer than a full row. Batches must arrive in stream order, with
 * at most `maxFrames` frames each.
 */
#include "models/separator/SpectralFilter.h"

#include "models/kernels/Activations.h"

#include <numeric>

namespace bt6::kitsense {

namespace {

/// So few bins are taken at a time that their coefficients never leave the first-level cache.
constexpr int binsPerStrip = 48;

} // namespace

// Later initialisers use earlier members, so the declaration order matters. With 5 taps and a
// delay of 2 frames, 5 + 2 - 1 = 6 frames are kept. Gains start at 1 and stay there when the model
// has no gain head.
SpectralFilter::SpectralFilter(const SeparatorConfig& config, int maxFrames, int participants)
    : channels(config.channels), bins(config.bins), sources(config.sources), taps(config.taps()),
      binFeatures(config.binFeatures), historyFrames(taps + config.delayFrames - 1),
      filterValues(config.filterValues()), decodeWidth(filterValues + (config.gainHead ? sources : 0)),
      spectra((historyFrames + maxFrames) * channels * bins),
      scratches(participants, Scratch{std::vector<float>(binsPerStrip * config.filterValues()),
                                      std::vector<float>(binsPerStrip * sources, 1.0f),
                                      std::vector<float>(binsPerStrip * config.filterValues())})
{
    std::vector<int> everyRow(static_cast<std::size_t>(filterValues));
    std::iota(everyRow.begin(), everyRow.end(), 0);
    decodedTerms = headTerms = termsOf(everyRow);
}

// Inverts the list of kept rows, so each coefficient part can be found in a shortened row. With 2
// sources of 2 channels, output 3 at tap 1 has its real part in row 2 * (1 * 4 + 3) = 14 and its
// imaginary part in row 15. If only row 14 is kept, the term is tap 1, real 0, imaginary -1.
SpectralFilter::Terms SpectralFilter::termsOf(std::span<const int> coefficientRows) const
{
    std::vector<int> positionOf(static_cast<std::size_t>(filterValues), -1);
    for (int position = 0; const int row : coefficientRows)
        positionOf[static_cast<std::size_t>(row)] = position++;

    Terms terms;
    const int outputs = sources * channels;
    for (int output = 0; output < outputs; ++output) {
        for (int tap = 0; tap < taps; ++tap) {
            const int row = 2 * (tap * outputs + output);
            const Term term{tap, positionOf[static_cast<std::size_t>(row)],
                            positionOf[static_cast<std::size_t>(row + 1)]};
            if (term.real >= 0 || term.imaginary >= 0)
                terms.all.push_back(term);
        }
        // Ends are running totals: an output without terms repeats the end before it, and
        // `filterBin` then gives it zero.
        terms.ends.push_back(static_cast<int>(terms.all.size()));
    }
    return terms;
}

void SpectralFilter::useHeads(const SeparatorWeights& weights)
{
    headTerms = termsOf(weights.filterRows);
    // Cleared first, so gains learnt from earlier weights cannot outlive them.
    fixedGains.clear();
    if (weights.gainHead.outputs() > 0 && weights.gainHead.isConstant()) {
        // Constant gains are worked out once, sigmoid included, for a full strip; `apply` then
        // skips the gain head.
        fixedGains.resize(static_cast<std::size_t>(binsPerStrip * sources));
        weights.gainHead.fillConstants(fixedGains.data(), sources, binsPerStrip);
        sigmoidInPlace(fixedGains.data(), binsPerStrip * sources);
    }
}

void SpectralFilter::reset() noexcept
{
    // Frames before the start then read as silence.
    std::ranges::fill(spectra, Bin{});
}

template <class Strip>
void SpectralFilter::filterStrips(CpuExecutor& executor, const Bin* mixture, int frames, const Strip& strip)
{
    // The whole batch is admitted before the split, since strips of a later frame read earlier
    // frames of the same batch.
    admit(mixture, frames);
    // Rounds up, so the last strip may be short. With 100 bins there are 3 strips, of 48, 48 and 4
    // bins; index 4 is then frame 1, starting at bin 48.
    const int stripsPerFrame = (bins + binsPerStrip - 1) / binsPerStrip;
    executor.split(frames * stripsPerFrame, [&](int begin, int end, int participant) {
        for (int index = begin; index < end; ++index) {
            const int frame = index / stripsPerFrame;
            const int firstBin = index % stripsPerFrame * binsPerStrip;
            strip(frame, firstBin, std::min(binsPerStrip, bins - firstBin), scratches[participant]);
        }
    });
    // Moves the frames that the strips read, so it must follow the last of them.
    retire(frames);
}

void SpectralFilter::apply(CpuExecutor& executor, const SeparatorWeights& weights, const float* features,
                           const Bin* mixture, Bin* separated, int frames)
{
    filterStrips(executor, mixture, frames, [&](int frame, int firstBin, int count, Scratch& scratch) {
        float* coefficients = scratch.coefficients.data();
        const float* gains = fixedGains.empty() ? scratch.gains.data() : fixedGains.data();
        const float* input = features + (frame * bins + firstBin) * binFeatures;
        // The head's own output count, which is the row stride here; it is smaller than
        // `filterValues` when rows were left out.
        const int width = weights.filterHead.outputs();
        executor.denseSerial(weights.filterHead, input, coefficients, width, count, scratch.sharedSums.data());
        if (weights.gainHead.outputs() > 0 && fixedGains.empty()) {
            executor.denseSerial(weights.gainHead, input, scratch.gains.data(), sources, count);
            sigmoidInPlace(scratch.gains.data(), count * sources);
        }
        for (int i = 0; i < count; ++i)
            filterBin(frame, firstBin + i, coefficients + i * width, headTerms, gains + i * sources, separated);
    });
}

void SpectralFilter::applyDecoded(CpuExecutor& executor, const float* decoded, const Bin* mixture, Bin* separated,
                                  int frames)
{
    filterStrips(executor, mixture, frames, [&](int frame, int firstBin, int count, Scratch& scratch) {
        const float* row = decoded + static_cast<std::ptrdiff_t>(frame * bins + firstBin) * decodeWidth;
        float* gains = scratch.gains.data();
        // A decoded row is wider than its coefficients only with a gain head. The gains at its end
        // are gathered so that one sigmoid call covers the strip; otherwise they stay at 1.
        if (decodeWidth > filterValues) {
            for (int i = 0; i < count; ++i)
                std::copy_n(row + i * decodeWidth + filterValues, sources, gains + i * sources);
            sigmoidInPlace(gains, count * sources);
        }
        for (int i = 0; i < count; ++i)
            filterBin(frame, firstBin + i, row + i * decodeWidth, decodedTerms, gains + i * sources, separated);
    });
}

void SpectralFilter::admit(const Bin* mixture, int frames) noexcept
{
    std::copy_n(mixture, frames * channels * bins, spectra.begin() + historyFrames * channels * bins);
}

void SpectralFilter::retire(int frames) noexcept
{
    const int frameSize = channels * bins;
    // With 6 history frames and a batch of 2, frames 2 to 7 move to places 0 to 5.
    std::shift_left(spectra.begin(), spectra.begin() + (historyFrames + frames) * frameSize, frames * frameSize);
}

void SpectralFilter::advance(const Bin* mixture, int frames) noexcept
{
    admit(mixture, frames);
    retire(frames);
}

// Every term adds to a sum that starts at +0, so a sum is never -0, and a term that is zero leaves it as it was:
// skipping a zero part of a coefficient gives the same bits.
void SpectralFilter::filterBin(int frame, int bin, const float* coefficients, const Terms& terms, const float* gains,
                               Bin* separated) const noexcept
{
    const int outputs = sources * channels;
    // Runs on through all outputs without being set back, because their terms lie one after
    // another.
    const Term* term = terms.all.data();
    for (int output = 0; output < outputs; ++output) {
        const int channel = output % channels;
        float real = 0.0f;
        float imaginary = 0.0f;
        for (const Term* end = terms.all.data() + terms.ends[static_cast<std::size_t>(output)]; term != end; ++term) {
            // Batch frame f stands at `historyFrames` + f, so tap 0 reads `delayFrames` before it
            // and each further tap one frame earlier. With 5 taps and a delay of 2, frame 0 stands
            // at place 6 and its taps read places 4 down to 0.
            const Bin x = spectra[((frame + taps - 1 - term->tap) * channels + channel) * bins + bin];
            const float h0 = term->real >= 0 ? coefficients[term->real] : 0.0f;
            if (term->imaginary < 0) {
                real += h0 * x.real();
                imaginary += h0 * x.imag();
            } else {
                const float h1 = coefficients[term->imaginary];
                real += h0 * x.real() - h1 * x.imag();
                imaginary += h0 * x.imag() + h1 * x.real();
            }
        }
        const float gain = gains[output / channels];
        separated[(frame * outputs + output) * bins + bin] = {gain * real, gain * imaginary};
    }
}

} // namespace bt6::kitsense
