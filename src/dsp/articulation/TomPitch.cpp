#include "dsp/articulation/TomPitch.h"

#include "dsp/math/GoertzelBank.h"
#include "dsp/math/HannWindow.h"
#include "dsp/math/Rounding.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <type_traits>
#include <vector>

namespace bt6::dsp {

namespace {

constexpr int binCount = 127;
constexpr float lowestHz = 68.0f;
constexpr float binHz = 2.0f;
constexpr int shortestStretch = 256;
constexpr double delaySeconds = 0.012;
constexpr double settledSeconds = 0.046;
constexpr float leastEnergy = 1e-6f;
constexpr float clearPitchShare = 0.35f;

using Powers = std::array<float, binCount>;

constexpr float frequencyOf(int bin) noexcept
{
    return lowestHz + binHz * static_cast<float>(bin);
}

double coefficientOf(int bin, double rate) noexcept
{
    return 2.0 * std::cos(2.0 * std::numbers::pi * frequencyOf(bin) / rate);
}

/// Samples from the start of the measured stretch to the later part that refines the pitch.
int refinementSkip(double rate) noexcept
{
    return roundHalfUp(settledSeconds * rate) - tomPitchDelay(rate);
}

/// The Hann window over all of `weights`, as a measurement weighs a stretch of that length.
template <typename T>
void fillHann(std::span<T> weights) noexcept
{
    const auto length = static_cast<int>(weights.size());
    for (int n = 0; n < length; ++n)
        weights[static_cast<std::size_t>(n)] = static_cast<T>(hann(n, length - 1));
}

template <typename T>
std::vector<T> hannWindow(int length)
{
    std::vector<T> weights(static_cast<std::size_t>(length));
    fillHann(std::span(weights));
    return weights;
}

/// The coefficients and windows of one measurement: from its tables where they hold them, else worked out on the
/// way, to the same bits.
class Weights {
public:
    Weights(double rate, TomPitchTables* tables) noexcept
        : rate(rate), tables(tables != nullptr && tables->rate() == rate ? tables : nullptr)
    {}

    double coefficient(int bin) const noexcept
    {
        return tables != nullptr ? tables->coefficient(bin) : coefficientOf(bin, rate);
    }

    /// The first pass's window in single precision, the refinement's in double; empty where it is worked out.
    template <typename T>
    std::span<const T> window(int length) const noexcept
    {
        if (tables == nullptr)
            return {};
        if constexpr (std::is_same_v<T, float>)
            return tables->window(length);
        else
            return tables->refinementWindow(length);
    }

    const double rate;

private:
    TomPitchTables* tables;
};

/// The frequencies that a measurement ignores; by default none.
struct DeafBand {
    float lowHz = 0.0f;
    float highHz = 0.0f;

    bool holds(int bin) const noexcept { return frequencyOf(bin) >= lowHz && frequencyOf(bin) <= highHz; }
};

/// Goertzel filters for `Count` bins from `firstBin` on, over the Hann-windowed stretch.
template <typename T, std::size_t Count>
std::array<T, Count> goertzelPowers(std::span<const float> stretch, const Weights& weights, int firstBin) noexcept
{
    std::array<T, Count> coefficient;
    for (int i = 0; i < std::ssize(coefficient); ++i)
        coefficient[i] = static_cast<T>(weights.coefficient(firstBin + i));
    const auto length = static_cast<int>(stretch.size());
    const auto window = weights.window<T>(length);
    // A whole spectrum runs its filters side by side, to the same bits as one by one.
    if constexpr (std::is_same_v<T, float> && Count <= goertzelBankCapacity) {
        std::array<T, Count> powers;
        windowedGoertzelPowers(stretch, window, coefficient, powers);
        return powers;
    }

    std::array<T, Count> s1{};
    std::array<T, Count> s2{};
    for (int n = 0; n < length; ++n) {
        const T input = stretch[n] * (window.empty() ? static_cast<T>(hann(n, length - 1)) : window[n]);
        for (std::size_t i = 0; i < Count; ++i) {
            const T s0 = input + coefficient[i] * s1[i] - s2[i];
            s2[i] = s1[i];
            s1[i] = s0;
        }
    }

    std::array<T, Count> powers;
    for (std::size_t i = 0; i < Count; ++i)
        powers[i] = s1[i] * s1[i] + s2[i] * s2[i] - coefficient[i] * s1[i] * s2[i];
    return powers;
}

/// What still rang before the hit: the powers of as long a stretch ending at the hit, on the scale of the measured
/// stretch's. A drum struck earlier rings there louder than in the measured stretch, as it decays; the hit's own pitch
/// and modes begin with it.
class RingBefore {
public:
    RingBefore(std::span<const float> samples, std::int64_t position, const Weights& weights, int length) noexcept
    {
        const auto available = static_cast<int>(std::min<std::int64_t>(position, length));
        if (available < shortestStretch)
            return;
        powers = goertzelPowers<float, binCount>(samples.subspan(position - available, available), weights, 0);
        const float scale = static_cast<float>(length) / static_cast<float>(available);
        for (float& power : *powers)
            power *= scale * scale;
    }

    /// 1 dB.
    static constexpr float leastRise = 1.26f;

    bool isKnown() const noexcept { return powers.has_value(); }

    /// True where the bin holds at least `ratio` times the power that rang there before the hit, or where nothing
    /// before the hit is known.
    bool rose(const Powers& measured, int bin, float ratio = leastRise) const noexcept
    {
        return !powers || measured[bin] >= ratio * (*powers)[bin];
    }

private:
    std::optional<Powers> powers;
};

/// The bins that may be the hit's pitch: outside the deaf band and, where the hit is another drum than the one that
/// rang before it, risen with the hit.
struct Candidates {
    const Powers& powers;
    DeafBand deaf;
    const RingBefore& ring;
    bool risenOnly = false;

    bool admit(int bin) const noexcept { return !deaf.holds(bin) && (!risenOnly || ring.rose(powers, bin)); }
};

/// The strongest bin within one of a frequency, if it has at least that power.
std::optional<int> strongestNear(const Candidates& heard, float hz, float leastPower) noexcept
{
    // A floor tom may sit a bin under the grid, where its lowest bin still hears it.
    if (hz < lowestHz - binHz)
        return std::nullopt;

    const auto centre = static_cast<int>(std::round((hz - lowestHz) / binHz));
    std::optional<int> strongest;
    for (int bin = std::max(centre - 1, 0); bin <= std::min(centre + 1, binCount - 1); ++bin) {
        if (heard.admit(bin) && heard.powers[bin] >= leastPower) {
            leastPower = heard.powers[bin];
            strongest = bin;
        }
    }
    return strongest;
}

bool isLocalMaximum(const Powers& powers, int bin) noexcept
{
    return powers[bin] >= powers[std::max(bin - 1, 0)] && powers[bin] >= powers[std::min(bin + 1, binCount - 1)];
}

/// A drum head's overtones are not harmonic: struck near its rim, a tom's mode at 1.5 to 3.2 times its pitch can
/// outsound the pitch itself for the first tens of milliseconds. The strongest peak in that range below the loudest
/// one, if it is at most 8 dB weaker, is taken for the pitch.
std::optional<int> lowerModeOf(const Candidates& heard, int bin) noexcept
{
    constexpr float lowestModeRatio = 1.5f;
    constexpr float highestModeRatio = 3.2f;
    constexpr float leastShare = 0.15f;

    const float hz = frequencyOf(bin);
    const auto& powers = heard.powers;
    const auto isHeard = [&](int below) { return frequencyOf(below) >= hz / highestModeRatio && heard.admit(below); };
    std::optional<int> strongest;
    float leastPower = leastShare * powers[bin];
    for (int below = 0; below < bin && frequencyOf(below) <= hz / lowestModeRatio; ++below) {
        if (isHeard(below) && powers[below] >= leastPower && isLocalMaximum(powers, below)) {
            leastPower = powers[below];
            strongest = below;
        }
    }
    return strongest;
}

/// A high peak may be an overtone of a fundamental that is nearly as strong.
int fundamentalOf(const Candidates& heard, int bin) noexcept
{
    constexpr float lowestOvertoneHz = 150.0f;
    constexpr float shareAtThird = 0.62f;
    constexpr float shareAtHalf = 0.5f;

    const float hz = frequencyOf(bin);
    if (hz < lowestOvertoneHz)
        return bin;
    if (const auto third = strongestNear(heard, hz / 3.0f, shareAtThird * heard.powers[bin]))
        return *third;
    if (const auto half = strongestNear(heard, hz / 2.0f, shareAtHalf * heard.powers[bin]))
        return *half;
    return lowerModeOf(heard, bin).value_or(bin);
}

/// The loudest peak, unless it rings on from a drum struck before the hit: then the loudest peak within 13 dB of it
/// that rose with the hit, and the hit's pitch is sought among the peaks that rose. A loudest peak that rose 15 dB
/// or more over what rang there came with the hit alone, from another drum than the one ringing, and the same holds.
/// Otherwise the hit may be the ringing drum struck again, whose ring hides the hit's own pitch: every peak may be it.
int ownPeak(Candidates& heard, int loudest) noexcept
{
    constexpr float leastShare = 0.05f;       // 13 dB
    constexpr float anotherDrumsRise = 31.6f; // 15 dB

    const auto& powers = heard.powers;
    if (heard.ring.rose(powers, loudest)) {
        heard.risenOnly = heard.ring.isKnown() && heard.ring.rose(powers, loudest, anotherDrumsRise);
        return loudest;
    }
    std::optional<int> own;
    for (int bin = 0; bin < binCount; ++bin) {
        const bool isOwn = !heard.deaf.holds(bin) && heard.ring.rose(powers, bin) && isLocalMaximum(powers, bin) &&
                           powers[bin] >= leastShare * powers[loudest];
        if (isOwn && (!own || powers[bin] > powers[*own]))
            own = bin;
    }
    heard.risenOnly = own.has_value();
    return own.value_or(loudest);
}

/// A tom's pitch falls at first, so the choice among neighbouring bins is made on the later part of the stretch.
int refined(std::span<const float> stretch, const Weights& weights, DeafBand deaf, int bin) noexcept
{
    constexpr int binReach = 4;
    static_assert(TomPitchTables::firstCoefficientBin == -binReach);

    const int skipped = refinementSkip(weights.rate);
    if (std::ssize(stretch) - skipped < shortestStretch)
        return bin;

    const int first = bin - binReach;
    const auto powers = goertzelPowers<double, 2 * binReach + 1>(stretch.subspan(skipped), weights, first);
    double highest = -1.0;
    for (int near = std::max(first, 0); near <= std::min(first + 2 * binReach, binCount - 1); ++near) {
        if (!deaf.holds(near) && powers[near - first] > highest) {
            highest = powers[near - first];
            bin = near;
        }
    }
    return bin;
}

float semitonesApart(float a, float b) noexcept
{
    return std::abs(12.0f * std::log2(a / b));
}

} // namespace

int tomPitchDelay(double rate) noexcept
{
    return roundHalfUp(delaySeconds * rate);
}

void TomPitchTables::prepare(double sampleRate, std::span<const int> lengths, int spareLength)
{
    tableRate = sampleRate > 0.0 ? sampleRate : 0.0;
    coefficients.resize(binCount - 2 * firstCoefficientBin);
    for (int bin = firstCoefficientBin; bin < firstCoefficientBin + std::ssize(coefficients); ++bin)
        coefficients[static_cast<std::size_t>(bin - firstCoefficientBin)] = coefficientOf(bin, tableRate);

    const int skipped = refinementSkip(tableRate);
    firstWindows.clear();
    refinementWindows.clear();
    spareFirst = {0, std::vector<float>(static_cast<std::size_t>(std::max(spareLength, 0)))};
    spareRefinement = {0, std::vector<double>(static_cast<std::size_t>(std::max(spareLength - skipped, 0)))};
    // A refinement runs only where the later part of a measurable stretch is measurable too, as in `refined`.
    for (const int length : lengths) {
        if (length < shortestStretch)
            continue;
        firstWindows.push_back({length, hannWindow<float>(length)});
        if (length - skipped >= shortestStretch)
            refinementWindows.push_back({length - skipped, hannWindow<double>(length - skipped)});
    }
}

std::span<const float> TomPitchTables::window(int length) noexcept
{
    return find(firstWindows, spareFirst, length);
}

std::span<const double> TomPitchTables::refinementWindow(int length) noexcept
{
    return find(refinementWindows, spareRefinement, length);
}

template <typename T>
std::span<const T> TomPitchTables::find(std::vector<Window<T>>& made, Window<T>& spare, int length) noexcept
{
    for (const auto& window : made)
        if (window.length == length)
            return std::span(window.weights);
    if (length <= 0 || length > std::ssize(spare.weights))
        return {};
    if (spare.length != length) {
        spare.length = length;
        fillHann<T>(std::span(spare.weights).first(static_cast<std::size_t>(length)));
    }
    return std::span(spare.weights).first(static_cast<std::size_t>(length));
}

int tomRingStretch(double rate) noexcept
{
    return roundHalfUp(rate / (2.0 * (lowestHz - binHz)));
}

float measureTomPitch(std::span<const float> samples, std::int64_t position, double rate, int length) noexcept
{
    TomPitchTables none;
    return measureTomPitch(samples, position, rate, length, none);
}

float measureTomPitch(std::span<const float> samples, std::int64_t position, double rate, int length,
                      TomPitchTables& tables) noexcept
{
    constexpr DeafBand hearsAll;
    return measureTomPitchOutside(samples, position, rate, length, hearsAll.lowHz, hearsAll.highHz, tables).pitch;
}

TomPitchOutside measureTomPitchOutside(std::span<const float> samples, std::int64_t position, double rate, int length,
                                       float lowHz, float highHz) noexcept
{
    TomPitchTables none;
    return measureTomPitchOutside(samples, position, rate, length, lowHz, highHz, none);
}

TomPitchOutside measureTomPitchOutside(std::span<const float> samples, std::int64_t position, double rate, int length,
                                       float lowHz, float highHz, TomPitchTables& tables) noexcept
{
    if (!(rate > 0.0) || position < 0 || length < shortestStretch ||
        std::ssize(samples) < position + tomPitchDelay(rate) + length)
        return {};
    const auto stretch = samples.subspan(position + tomPitchDelay(rate), length);
    // Summed in single precision like the filter bank, so that the share test compares like with like.
    float energy = 0.0f;
    for (const float sample : stretch)
        energy += sample * sample;
    if (energy < leastEnergy)
        return {};

    const DeafBand deaf{lowHz, highHz};
    const Weights weights(rate, &tables);
    const Powers powers = goertzelPowers<float, binCount>(stretch, weights, 0);
    TomPitchOutside result;
    int peakBin = 0;
    for (int bin = 0; bin < binCount; ++bin) {
        if (deaf.holds(bin)) {
            result.inBandPower = std::max(result.inBandPower, powers[bin]);
        } else if (powers[bin] > result.outPeakPower && isLocalMaximum(powers, bin)) {
            result.outPeakPower = powers[bin];
            peakBin = bin;
        }
    }

    if (result.outPeakPower > clearPitchShare * energy) {
        const RingBefore ring(samples, position, weights, length);
        Candidates heard{powers, deaf, ring};
        result.pitch = frequencyOf(refined(stretch, weights, deaf, fundamentalOf(heard, ownPeak(heard, peakBin))));
    }
    return result;
}

void TomPitchHistory::add(float pitch, float companionPitch) noexcept
{
    entries[writeIndex] = {pitch, companionPitch};
    writeIndex = (writeIndex + 1) % capacity;
    count = std::min(count + 1, capacity);
}

void TomPitchHistory::update() noexcept
{
    constexpr int leastWitnesses = 3;
    constexpr float companionSemitones = 1.0f;

    // Sorts by a field and leaves out the entries in which it is not above 0.
    const auto measuredInOrder = [](std::span<Entry> some, float Entry::*field) {
        std::ranges::sort(some, {}, field);
        return std::span(std::ranges::upper_bound(some, 0.0f, {}, field), some.end());
    };

    agreedHz = 0.0f;
    auto copy = entries;
    const auto cluster = largestCluster(measuredInOrder(copy, &Entry::pitch));
    if (std::ssize(cluster) < leastWitnesses || 2 * std::ssize(cluster) < count)
        return;

    const float pitch = cluster[cluster.size() / 2].pitch;
    const auto companions = measuredInOrder(cluster, &Entry::companion);
    if (std::ssize(companions) >= leastWitnesses &&
        semitonesApart(companions[companions.size() / 2].companion, pitch) <= companionSemitones)
        agreedHz = pitch;
}

std::span<TomPitchHistory::Entry> TomPitchHistory::largestCluster(std::span<Entry> sorted) noexcept
{
    constexpr float clusterSemitones = 0.75f;

    std::span<Entry> largest;
    for (const Entry& centre : sorted) {
        const auto isNear = [&](const Entry& other) {
            return semitonesApart(other.pitch, centre.pitch) <= clusterSemitones;
        };
        const auto begin = std::ranges::find_if(sorted, isNear);
        const std::span cluster(begin, std::find_if_not(begin, sorted.end(), isNear));
        if (cluster.size() > largest.size())
            largest = cluster;
    }
    return largest;
}

} // namespace bt6::dsp
