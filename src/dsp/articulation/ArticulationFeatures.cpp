/*
 * Turns the audio around a hit into a fixed sequence of numbers: attack, decay and spectral shape,
 * mostly as differences of natural logarithms. `prepare` fills the tables that the transform reads
 * and must run before `extract`. `extract` checks the length, measures the envelope, then lets one
 * `Extraction` append its groups in order. Spectra come from `spectrumAt`, which sums the bins of
 * `powerSpectrum` into bands. What cannot be measured is written as NaN, so later values keep
 * their places.
 */
#include "dsp/articulation/ArticulationFeatures.h"

#include "dsp/detect/OnsetSearch.h"
#include "dsp/math/HannWindow.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <numbers>
#include <numeric>

namespace bt6::dsp {

namespace {

constexpr double missing = std::numeric_limits<double>::quiet_NaN();
// Keeps the logarithms finite in silence: ln(1e-12) is about -27.6.
constexpr double powerFloor = 1e-12;
constexpr double leastPeakRms = 1e-6;
// Seven edges bound six bands. A lower edge belongs to its band, an upper edge to the next.
constexpr std::array bandEdgesHz{300.0, 2000.0, 4000.0, 6000.0, 9000.0, 13000.0, 20000.0};
constexpr int maxHops = 128;
constexpr int frameBeforeHit = 160;

} // namespace

/// Writes the features of one hit, group after group.
class ArticulationFeatures::Extraction {
public:
    Extraction(ArticulationFeatures& features, std::span<const float> audio, std::int64_t hitPosition,
               std::span<const double> hopLevels, Vector& vector) noexcept
        : owner(features), samples(audio), position(hitPosition), levels(hopLevels),
          peakHop(HopEnvelope::peakHop(hopLevels)), peak(hopLevels[peakHop]), out(vector)
    {}

    // Levels are natural logarithms of RMS, so the limit is converted too, to about -13.8.
    bool isAudible() const noexcept { return peak >= std::log(leastPeakRms); }
    int written() const noexcept { return count; }

    void addAttack() noexcept
    {
        add(peak - owner.envelope.levelBefore(samples, position));
        add(peakHop * HopEnvelope::hopMs);
    }

    /// The decay as far as `length` samples and `hops` hops show it.
    void addDecay(int length, int hops, std::initializer_list<double> timesMs) noexcept
    {
        add(owner.envelope.decayRating(samples.first(position + length), position));
        for (const double ms : timesMs) {
            // Averages the hop at this time after the peak with the one before it. With the peak
            // at hop 2 and a time worth 3 hops, `end` is 6 and hops 4 and 5 are read. A time must
            // round to at least one hop, or the peak's own predecessor would be read.
            const int end = peakHop + 1 + static_cast<int>(std::lround(ms / HopEnvelope::hopMs));
            add(end > hops ? missing : (levels[end - 2] + levels[end - 1]) / 2.0 - peak);
        }
        // The search includes the peak itself, so the result is zero or negative. It needs
        // `peakHop` below `hops`, as an empty range has no minimum.
        add(std::ranges::min(levels.first(hops).subspan(peakHop)) - peak);
        add(secondAttackMs(hops));
    }

    /// Levels are relative to the first frame that could be computed. Only the first group can supply that.
    void addFrames(std::initializer_list<double> timesMs, bool isFirstGroup) noexcept
    {
        // Six bands, then total, centroid and flatness. It must match the adds below, or a missing
        // frame would shift everything after it.
        constexpr int valuesPerFrame = 9;
        for (const double ms : timesMs) {
            const auto frame =
                owner.spectrumAt(samples, position + static_cast<int>(ms * owner.envelope.rate / 1000.0));
            if (isFirstGroup && !firstFrame)
                firstFrame = frame;
            if (!frame || !firstFrame) {
                addMissing(valuesPerFrame);
                continue;
            }
            // A difference of logarithms is a ratio: the band's share of the total, whatever the
            // loudness of the hit.
            for (const double band : frame->bands)
                add(band - frame->total);
            add(frame->total - firstFrame->total);
            add(frame->centroid);
            add(frame->flatness);
        }
    }

    // Must follow the first `addFrames`, which sets `firstFrame`. Without either frame it still
    // writes six values, all missing.
    void addFrameBeforeHit() noexcept
    {
        const auto frame = owner.spectrumAt(samples, position - frameBeforeHit);
        for (std::size_t band = 0; band + 1 < bandEdgesHz.size(); ++band)
            add(frame && firstFrame ? frame->bands[band] - firstFrame->bands[band] : missing);
    }

private:
    // Does not check the end of `out`, so the vector has to hold the longest result, 123 values.
    void add(double feature) noexcept { out[count++] = static_cast<float>(feature); }

    void addMissing(int features) noexcept
    {
        for (; features > 0; --features)
            add(missing);
    }

    // The time counts from the first hop, not from the peak. With the peak at hop 2, hop 6 is the
    // first tested, against hop 5.
    double secondAttackMs(int hops) const noexcept
    {
        constexpr int earliestAfterPeak = 4;
        for (int hop = peakHop + earliestAfterPeak; hop < hops; ++hop)
            if (levels[hop] > levels[hop - 1] + HopEnvelope::newAttackRise)
                return hop * HopEnvelope::hopMs;
        return missing;
    }

    ArticulationFeatures& owner;
    std::span<const float> samples;
    std::int64_t position;
    std::span<const double> levels;
    // Declared before `peak`, whose initializer uses it as an index; members are initialized in
    // order of declaration.
    int peakHop;
    double peak;
    std::optional<Spectrum> firstFrame;
    Vector& out;
    int count = 0;
};

void ArticulationFeatures::prepare(double sampleRate) noexcept
{
    // A rate that is zero, negative or NaN falls back to the reference rate.
    const double rate = sampleRate > 0.0 ? sampleRate : referenceRate;
    envelope.configure(rate);
    minLength = static_cast<int>(rate * shortSeconds);
    maxLength = static_cast<int>(rate * fullSeconds);
    for (int i = 0; i < frameLength; ++i) {
        window[i] = hann(i, frameLength - 1);
        int reversed = 0;
        // Mirrors the bits of the index, which needs a power of two as frame length. In a frame of
        // 8, index 3 (011) would go to 6 (110).
        for (int bit = 1, mirror = frameLength / 2; bit < frameLength; bit *= 2, mirror /= 2)
            reversed |= (i & bit) != 0 ? mirror : 0;
        bitReverse[i] = static_cast<std::int16_t>(reversed);
    }
    for (int i = 0; i < frameLength / 2; ++i) {
        // The negative angle makes this the forward transform. Half a circle is enough, as the
        // butterflies get the other half by subtraction.
        const double angle = -2.0 * std::numbers::pi * i / frameLength;
        cosine[i] = std::cos(angle);
        sine[i] = std::sin(angle);
    }
    for (int bin = 0; bin < binCount; ++bin)
        binFrequency[bin] = rate * bin / frameLength;
    prepared = true;
}

// Returns how many values were written: 0 if the hit is unusable, 70 for a short one (2 + 8 + 54 +
// 6), or 123 with the 53 of the second group. The first 70 have the same meaning in both cases.
int ArticulationFeatures::extract(std::span<const float> samples, std::int64_t position, Vector& out) noexcept
{
    const std::int64_t available = std::ssize(samples) - position;
    if (!prepared || position < 0 || available < minLength)
        return 0;

    std::array<double, maxHops> storage;
    const auto measured = samples.first(position + std::min<std::int64_t>(available, maxLength));
    const auto levels = envelope.measure(measured, position, storage);
    if (levels.size() < HopEnvelope::leastHops)
        return 0;

    Extraction extraction(*this, samples, position, levels, out);
    if (!extraction.isAudible())
        return 0;

    extraction.addAttack();
    extraction.addDecay(minLength, HopEnvelope::leastHops, {7.5, 15, 22.5, 30, 40});
    extraction.addFrames({5, 15, 25, 35, 45, 55}, true);
    extraction.addFrameBeforeHit();
    if (available >= maxLength) {
        extraction.addDecay(maxLength, static_cast<int>(levels.size()), {60, 90, 130, 180, 230});
        extraction.addFrames({80, 110, 150, 200, 240}, false);
    }
    return extraction.written();
}

std::optional<ArticulationFeatures::Spectrum> ArticulationFeatures::spectrumAt(std::span<const float> samples,
                                                                               std::int64_t centre) const noexcept
{
    // The frame is centred and not padded, so a centre within half a frame of either end of the
    // audio gives no spectrum.
    const std::int64_t start = centre - frameLength / 2;
    if (start < 0 || start + frameLength > std::ssize(samples))
        return std::nullopt;

    const std::array<double, binCount> power = powerSpectrum(samples.subspan(start, frameLength));

    Spectrum spectrum;
    double totalPower = 0.0;
    double moment = 0.0;
    double logSum = 0.0;
    int binsInBands = 0;
    for (int bin = 0; bin < binCount; ++bin) {
        const double hz = binFrequency[bin];
        if (hz < bandEdgesHz.front())
            continue;
        // Total and centroid also take in what lies above the last band edge; the bands and the
        // flatness do not.
        totalPower += power[bin];
        moment += power[bin] * hz;
        if (hz < bandEdgesHz.back()) {
            // The first edge above the frequency, less one, is the band: 2500 Hz finds 4000 at
            // index 2 and lands in band 1.
            spectrum.bands[std::ranges::upper_bound(bandEdgesHz, hz) - bandEdgesHz.begin() - 1] += power[bin];
            logSum += std::log(power[bin] + powerFloor);
            ++binsInBands;
        }
    }

    const double powerInBands = std::accumulate(spectrum.bands.begin(), spectrum.bands.end(), 0.0);
    // Geometric mean over arithmetic mean: near 1 for evenly spread power, near 0 for a few strong
    // bins. The floor in both parts makes silence 1 instead of 0/0. It needs the bands as plain
    // power, so they become logarithms only afterwards.
    spectrum.flatness =
        binsInBands > 0 ? std::exp(logSum / binsInBands) / (powerInBands / binsInBands + powerFloor) : missing;
    spectrum.total = std::log(totalPower + powerFloor);
    // The added 1 gives silence a centroid of ln(1) = 0.
    spectrum.centroid = std::log(moment / (totalPower + powerFloor) + 1.0);
    for (double& band : spectrum.bands)
        band = std::log(band + powerFloor);
    return spectrum;
}

std::array<double, ArticulationFeatures::binCount>
ArticulationFeatures::powerSpectrum(std::span<const float> frame) const noexcept
{
    std::array<double, frameLength> re{};
    std::array<double, frameLength> im{};
    for (int i = 0; i < frameLength; ++i)
        re[bitReverse[i]] = frame[i] * window[i];

    // Radix 2, in place, from pairs up to the whole frame.
    for (int span = 2; span <= frameLength; span *= 2) {
        // The tables are laid out for the whole frame, so shorter spans skip through them: pairs
        // use only entry 0, the last pass every entry.
        const int half = span / 2, twiddleStep = frameLength / span;
        for (int first = 0; first < frameLength; first += span) {
            for (int k = 0; k < half; ++k) {
                const double c = cosine[k * twiddleStep], s = sine[k * twiddleStep];
                const int even = first + k, odd = even + half;
                const double oddRe = c * re[odd] - s * im[odd], oddIm = c * im[odd] + s * re[odd];
                // The odd half is written first because it needs the even values before they are
                // changed.
                re[odd] = re[even] - oddRe;
                im[odd] = im[even] - oddIm;
                re[even] += oddRe;
                im[even] += oddIm;
            }
        }
    }

    std::array<double, binCount> power;
    for (int bin = 0; bin < binCount; ++bin)
        power[bin] = re[bin] * re[bin] + im[bin] * im[bin];
    return power;
}

} // namespace bt6::dsp
