/*
 * Measures one drum stroke as a fixed array of numbers. The public entry points first trim and
 * scale the audio with `prepareHitAudio`, then `extractFeatures` passes it, its block envelope and
 * its spectra to the `describe...` helpers, each of which writes its own slots. The array starts
 * out as zeros, so a helper that returns early leaves zeros behind. The audio and the envelope
 * must belong together, since block `i` of the envelope stands for the samples from `i *
 * featureHop` on.
 */
#include "library/features/FeatureExtraction.h"

#include "dsp/math/Levels.h"
#include "library/features/FeatureIndex.h"
#include "library/features/Spectra.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace bt6::lib {

namespace {

using namespace feature;

// 256 samples at 44100 Hz, about 5.8 ms.
constexpr double blockSeconds = static_cast<double>(featureHop) / analysisRate;

// The floor on both sides makes 0 against 0 come out as 0 dB, and 1 against 0 as 120 dB instead of
// infinity.
double powerRatioDb(double numerator, double denominator)
{
    return 10.0 * std::log10((numerator + featureFloor) / (denominator + featureFloor));
}

// A denominator at or below the floor gives 0, and so does a negative one.
double quotientOrZero(double numerator, double denominator)
{
    return denominator > featureFloor ? numerator / denominator : 0.0;
}

double sumOf(std::span<const double> values)
{
    return std::accumulate(values.begin(), values.end(), 0.0);
}

// Looks at the first 2205 samples (50 ms) and, for the early share, at the first 220 (5 ms). The
// audio must not be empty, because the mean energy divides by its length.
void describeAttack(std::span<const float> audio, FeatureVector& features)
{
    constexpr std::size_t attackLength = 2205, clickLength = 220;
    constexpr double shortestAttackSeconds = 0.0001;

    const auto attack = audio.first(std::min(audio.size(), attackLength));
    const float peak = dsp::peakAbs(attack);
    // Both searches run from the start, so the rise cannot be negative. Reaching a tenth at sample
    // 32 and nine tenths at sample 76 makes 44 samples, or 1 ms, and a logarithm of about -3.
    const double rise = dsp::firstReaching(attack, 0.9f * peak) - dsp::firstReaching(attack, 0.1f * peak);
    const double energy = dsp::sumOfSquares(attack);

    // When one sample passes both thresholds the rise is 0; the lower limit turns that into -4
    // instead of minus infinity.
    features[LogAttackTime] = std::log10(std::max(rise / analysisRate, shortestAttackSeconds));
    features[EarlyEnergyShare] =
        quotientOrZero(dsp::sumOfSquares(attack.first(std::min(attack.size(), clickLength))), energy);
    features[CrestFactor] = quotientOrZero(peak, std::sqrt(energy / static_cast<double>(attack.size())));
}

/// The first block from the peak on of a run of `run` blocks below a share of the peak; the end when there is none.
std::size_t firstQuietBlock(std::span<const float> blocks, std::size_t peak, double share, int run)
{
    const auto decay = blocks.subspan(peak);
    // The blocks must be consecutive: with a run of 3, a dip of two blocks is passed over. If
    // nothing is found, `quiet` is the end of `decay` and the result is `blocks.size()`.
    const auto quiet = std::search_n(decay.begin(), decay.end(), run, share * blocks[peak], std::less{});
    return peak + static_cast<std::size_t>(quiet - decay.begin());
}

// Fits a least-squares line through the block levels in dB over time. The slope is in dB per
// second and the roughness is the RMS distance from the line. Blocks of 1, 0.5 and 0.25 fall by
// 6.02 dB every 5.8 ms, which gives a slope of about -1037 and a roughness close to 0. With fewer
// than three blocks both features stay 0.
void fitDecayLine(std::span<const float> decay, FeatureVector& features)
{
    constexpr std::size_t fewestBlocks = 3;
    if (decay.size() < fewestBlocks)
        return;

    const auto count = static_cast<double>(decay.size());
    const auto timeAt = [](std::size_t i) { return static_cast<double>(i) * blockSeconds; };
    const auto levelAt = [&](std::size_t i) { return 20.0 * std::log10(decay[i] + featureFloor); };
    double x = 0.0, y = 0.0, xx = 0.0, xy = 0.0;
    for (std::size_t i = 0; i < decay.size(); ++i) {
        x += timeAt(i);
        y += levelAt(i);
        xx += timeAt(i) * timeAt(i);
        xy += timeAt(i) * levelAt(i);
    }
    const double slope = quotientOrZero(count * xy - x * y, count * xx - x * x);
    const double intercept = (y - slope * x) / count;

    double residuals = 0.0;
    for (std::size_t i = 0; i < decay.size(); ++i)
        residuals += std::pow(levelAt(i) - intercept - slope * timeAt(i), 2);
    features[DecaySlope] = slope;
    features[DecayRoughness] = std::sqrt(residuals / count);
}

void describeDecay(std::span<const float> blocks, FeatureVector& features)
{
    if (dsp::peakAbs(blocks) <= featureFloor)
        return;

    double moment = 0.0;
    for (std::size_t i = 0; i < blocks.size(); ++i)
        moment += static_cast<double>(i) * blockSeconds * blocks[i] * blocks[i];
    // The mean time of the blocks, weighted by their squared peaks.
    features[TemporalCentroid] = quotientOrZero(moment, dsp::sumOfSquares(blocks));

    const auto peak = static_cast<std::size_t>(dsp::peakIndex(blocks));
    // Counted from the start of the envelope, not from its peak: the time at which three blocks in
    // a row lie below a hundredth (-40 dB). A sound that never gets that quiet yields the length
    // of the envelope.
    features[DecayTime] = static_cast<double>(firstQuietBlock(blocks, peak, 0.01, 3)) * blockSeconds;
    // The line covers the blocks from the peak up to the first one below a tenth (-20 dB), which
    // is itself left out. `subspan(peak)` stays in range because `firstQuietBlock` never returns
    // less than `peak`.
    fitDecayLine(blocks.first(firstQuietBlock(blocks, peak, 0.1, 1)).subspan(peak), features);

    // With an odd count the middle block goes to the later half: five blocks split into two and
    // three.
    const std::size_t half = blocks.size() / 2;
    features[EnergyBalance] = std::log10((dsp::sumOfSquares(blocks.subspan(half)) + featureFloor) /
                                         (dsp::sumOfSquares(blocks.first(half)) + featureFloor));
}

// Needs at least one frame; `magnitudeFrames` provides that.
double meanOf(std::span<const FrameShape> shapes, std::size_t statistic)
{
    double sum = 0.0;
    for (const FrameShape& frame : shapes)
        sum += frame[statistic];
    return sum / static_cast<double>(shapes.size());
}

void describeShapes(std::span<const Spectrum> frames, FeatureVector& features)
{
    std::vector<FrameShape> shapes(frames.size());
    std::ranges::transform(frames, shapes.begin(), frameShape);

    // The slots are addressed as base plus statistic, so the order of `shape::Statistic` is part
    // of the layout of the features.
    for (std::size_t statistic = 0; statistic < shape::Count; ++statistic) {
        const double mean = features[MeanShape + statistic] = meanOf(shapes, statistic);
        double deviations = 0.0;
        for (const FrameShape& frame : shapes)
            deviations += std::pow(frame[statistic] - mean, 2);
        // Divides by the full count and not by one less, so a single frame has a spread of 0.
        features[ShapeSpread + statistic] = std::sqrt(deviations / static_cast<double>(shapes.size()));
    }

    constexpr std::size_t earlyFrames = 9;
    const auto early = std::span(shapes).first(std::min(shapes.size(), earlyFrames));
    // Nine frames reach over 8 * 256 + 1024 = 3072 samples, about 70 ms. A sound without any later
    // frames repeats its early values as the late ones.
    const auto late = shapes.size() > earlyFrames ? std::span(shapes).subspan(earlyFrames) : early;
    features[EarlyCentroid] = meanOf(early, shape::Centroid);
    features[EarlyFlatness] = meanOf(early, shape::Flatness);
    features[LateCentroid] = meanOf(late, shape::Centroid);
    features[LateFlatness] = meanOf(late, shape::Flatness);
}

void describeBandShares(const Spectrum& power, FeatureVector& features)
{
    constexpr std::array edgesHz{30.0, 80.0, 150.0, 300.0, 600.0, 1200.0, 2500.0, 5000.0, 10000.0, 20000.0};
    constexpr double smallestShare = 1e-6;

    const double total = featureFloor + bandEnergy(power, featureFrameLength, edgesHz.front(), edgesHz.back());
    for (std::size_t band = 0; band + 1 < edgesHz.size(); ++band) {
        const double energy = bandEnergy(power, featureFrameLength, edgesHz[band], edgesHz[band + 1]);
        // The small addend limits an empty band to -6, while a band that holds nearly everything
        // comes out near 0.
        features[Share30 + band] = std::log10(energy / total + smallestShare);
    }
}

/// The bins of a spectrum between two frequencies, and the strongest of them.
class PeakSearch {
public:
    // Keeps a reference to the spectrum and a view into it, so the spectrum must outlive the
    // search. `last` is inclusive and stops one bin short of the end, which lets `peakHz` read the
    // bin above the peak. For 1024 samples and 40 to 1000 Hz the bins are 1 to 23. The range must
    // contain at least one bin, and the initialisers rely on the order in which the members are
    // declared.
    PeakSearch(const Spectrum& spectrum, std::size_t fftSize, double lowHz, double highHz)
        : power(spectrum), binHz(binSpacingHz(fftSize)), first(static_cast<std::size_t>(std::ceil(lowHz / binHz))),
          last(std::min(static_cast<std::size_t>(highHz / binHz), power.size() - 2)),
          bins(std::span(power).subspan(first, last + 1 - first)),
          peak(first + static_cast<std::size_t>(std::ranges::max_element(bins) - bins.begin()))
    {}

    // A maximum in the last bin may be just the flank of something stronger above the range, so it
    // does not count as a peak.
    bool hasPeak() const { return power[peak] > featureFloor && peak != last; }
    bool hasInnerPeak() const { return hasPeak() && peak != first; }

    /// The vertex of the parabola through the peak and its neighbours.
    double peakHz() const
    {
        const double below = power[peak - 1], above = power[peak + 1], curvature = below - 2.0 * power[peak] + above;
        // Neighbours of 1 and 3 around a peak of 4 give a curvature of -4 and a shift of a quarter
        // bin upwards. A flat top has no usable curvature and stays on the bin.
        const double shift = std::abs(curvature) > featureFloor ? 0.5 * (below - above) / curvature : 0.0;
        return (static_cast<double>(peak) + shift) * binHz;
    }

    double prominenceDb() const
    {
        // Sorts a copy, because `bins` looks into the caller's spectrum. The peak is compared with
        // the median bin of the range.
        Spectrum sorted(bins.begin(), bins.end());
        std::ranges::sort(sorted);
        return powerRatioDb(power[peak], sorted[sorted.size() / 2]);
    }

    double centroidHz() const
    {
        double moment = 0.0;
        for (std::size_t k = first; k <= last; ++k)
            moment += static_cast<double>(k) * binHz * power[k];
        return quotientOrZero(moment, sumOf(bins));
    }

private:
    const Spectrum& power;
    double binHz;
    std::size_t first, last;
    std::span<const double> bins;
    std::size_t peak;
};

double harmonicShare(const Spectrum& power, double fundamentalHz)
{
    constexpr int harmonics = 3;
    constexpr long reachBins = 3;

    double energy = 0.0;
    for (int harmonic = 1; harmonic <= harmonics; ++harmonic) {
        const long centre = std::lround(harmonic * fundamentalHz / binSpacingHz(featureFrameLength));
        // Takes three bins on either side of each harmonic, cut off at the ends of the spectrum.
        for (long k = std::max(centre - reachBins, 0L); k <= centre + reachBins && k < std::ssize(power); ++k)
            energy += power[k];
    }
    // For a low fundamental the ranges overlap and bins are counted more than once: at 100 Hz they
    // are 0 to 5, 2 to 8 and 4 to 10. Hence the limit of 1.
    return std::min(energy / (featureFloor + bandEnergy(power, featureFrameLength, 40.0, 4000.0)), 1.0);
}

void describeFundamental(const Spectrum& power, FeatureVector& features)
{
    const PeakSearch search(power, featureFrameLength, 40.0, 1000.0);
    if (!search.hasPeak())
        return;
    features[LowFundamental] = octaveScale(search.peakHz());
    features[LowPeakProminence] = search.prominenceDb();
    features[HarmonicShare] = harmonicShare(power, search.peakHz());
}

/// The ring of the drum's body, once the stick's click is over.
void describeBody(std::span<const float> audio, const KindBand& band, FeatureVector& features)
{
    // Starts 15 ms into the hit and spans about 93 ms. Audio that ends earlier is filled up with
    // zeros by `segmentPowerSpectrum`.
    constexpr std::size_t start = 661, length = 4096, half = length / 2;

    const Spectrum power = segmentPowerSpectrum(audio, start, length);
    const PeakSearch search(power, length, band.lowHz, band.highHz);
    // Without a peak inside the band its centre of gravity stands in, and a prominence of 0 goes
    // with it.
    features[BandPeak] = octaveScale(search.hasInnerPeak() ? search.peakHz() : search.centroidHz());
    features[BandPeakProminence] = search.hasInnerPeak() ? search.prominenceDb() : 0.0;

    const auto energyFrom = [&](std::size_t first) {
        return bandEnergy(segmentPowerSpectrum(audio, first, half), half, band.lowHz, band.highHz);
    };
    // Compares the second 2048 samples of the segment with the first, so a ring that dies away
    // gives a negative number of dB.
    features[BandDecay] = powerRatioDb(energyFrom(start + half), energyFrom(start));
    features[Brightness] =
        powerRatioDb(bandEnergy(power, length, 2000.0, 8000.0), bandEnergy(power, length, band.lowHz, band.highHz));
}

template <typename Reduce>
FeatureVector reduceFeatures(std::span<const FeatureVector> vectors, Reduce reduce)
{
    FeatureVector result{};
    std::vector<double> values(vectors.size());
    for (std::size_t i = 0; i < featureCount; ++i) {
        // Refills the buffer for each feature, which is why `reduce` is free to reorder it.
        std::ranges::transform(vectors, values.begin(), [i](const FeatureVector& each) { return each[i]; });
        result[i] = reduce(values);
    }
    return result;
}

} // namespace

FeatureVector featuresOfAnalysisAudio(std::span<const float> audio, DrumType type)
{
    // The 0 means no cap, so the scaling follows the peak of the whole clip, even where that lies
    // beyond the part measured for `type`.
    const auto hit = prepareHitAudio(audio, analysisRate, 0);
    return extractFeatures(hit, blockPeakEnvelope(hit), kindBandFor(type));
}

FeatureVector featuresOfHit(std::span<const float> audio, int rate, const KindBand& band)
{
    // The cap comes before the scaling, so what follows the measured part and its margin cannot
    // affect the level.
    const auto hit = prepareHitAudio(audio, rate, framesToMeasure(band, analysisRate));
    return extractFeatures(hit, blockPeakEnvelope(hit), band);
}

std::vector<float> blockPeakEnvelope(std::span<const float> audio)
{
    std::vector<float> envelope;
    // The last block may be shorter: 600 samples give blocks of 256, 256 and 88.
    for (std::size_t start = 0; start < audio.size(); start += featureHop)
        envelope.push_back(dsp::peakAbs(audio.subspan(start, std::min(featureHop, audio.size() - start))));
    return envelope;
}

FeatureVector extractFeatures(std::span<const float> audio, std::span<const float> envelope, const KindBand& band)
{
    FeatureVector features{};
    if (audio.empty())
        return features;

    const auto length = static_cast<std::size_t>(band.analysisMs * analysisRate / 1000);
    describeAttack(audio, features);
    // At 200 ms, `length` is 8820 and 34 blocks are used. A shorter envelope is taken whole, and a
    // very small `length` still leaves one block.
    describeDecay(envelope.first(std::min(std::max<std::size_t>(1, length / featureHop), envelope.size())), features);

    const auto frames = magnitudeFrames(audio, length);
    describeShapes(frames, features);

    // The mean is taken over the same frames as the shapes, so both cover `length` samples at
    // most. The attack and the body read `audio` itself and are not bound by `length`.
    const Spectrum power = meanPower(frames);
    describeBandShares(power, features);
    std::ranges::copy(melCepstrum(power), features.begin() + MelCepstrum);
    describeFundamental(power, features);
    describeBody(audio, band, features);
    return features;
}

FeatureVector meanFeatures(std::span<const FeatureVector> vectors)
{
    return reduceFeatures(vectors, [](const auto& values) { return sumOf(values) / static_cast<double>(values.size()); });
}

FeatureVector medianFeatures(std::span<const FeatureVector> vectors)
{
    return reduceFeatures(vectors, [](auto& values) {
        // A NaN would break the ordering that the sort requires, so the vectors must be free of
        // them. Four values give index 1.
        std::ranges::sort(values);
        return values[(values.size() - 1) / 2];
    });
}

bool areFinite(const FeatureVector& features) noexcept
{
    return std::ranges::all_of(features, [](double value) { return std::isfinite(value); });
}

} // namespace bt6::lib
