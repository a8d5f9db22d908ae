/*
 * Finds the separate strokes in a mono recording and measures their extent, loudness and spectrum.
 * A coarse onset curve, made from spectral change and envelope rise, yields candidates; these are
 * then refined on a finer envelope, and weak or crowded ones are dropped. The surviving hits are
 * measured, filtered by length, peak and spectral likeness to the loud hits, and measured once
 * more. The sample rate, the noise spectrum and the latest band floors are members that the stages
 * share, so the order of calls in findHits matters and one finder must not run two searches at
 * once.
 */
#include "ui/qubedit/logic/HitFinder.h"

#include "dsp/math/Fft.h"
#include "dsp/math/HannWindow.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numbers>

namespace bt6::ui::qubedit::logic {

namespace {

constexpr std::size_t leastSamples = 4096;
constexpr std::int64_t fluxHop = 256;
constexpr std::int64_t fluxFrame = 2048;
constexpr unsigned fluxOrder = 11;
constexpr std::int64_t bandFrame = 1024;
constexpr unsigned bandOrder = 10;
constexpr int fluxBands = 96;
constexpr double bandLowHz = 60.0;
constexpr double bandSpan = 200.0;                 ///< 60 Hz to 12 kHz
constexpr double leastPeak = 0.005623413251903491; // 10^-2.25, about -45 dBFS
constexpr float nan = std::numeric_limits<float>::quiet_NaN();

std::int64_t secondsToFrames(double seconds, double rate)
{
    // The result is cut toward zero: 0.012 s at 44100 Hz is 529 frames. Callers that need at least
    // one block apply their own minimum.
    return static_cast<std::int64_t>(seconds * rate);
}

/// The magnitudes of a Hann-windowed frame of `x` from `first`; samples outside the buffer count as 0.
void windowedMagnitudes(dsp::Fft& fft, std::span<const float> window, std::span<const float> x, std::int64_t first,
                        std::vector<float>& magnitudes)
{
    const auto size = static_cast<std::int64_t>(fft.size());
    const auto count = static_cast<std::int64_t>(x.size());
    auto time = fft.timeBuffer();
    for (std::int64_t i = 0; i < size; ++i) {
        const std::int64_t at = first + i;
        time[static_cast<std::size_t>(i)] =
            at >= 0 && at < count ? x[static_cast<std::size_t>(at)] * window[static_cast<std::size_t>(i)] : 0.0f;
    }
    fft.forwardInPlace();
    const auto bins = fft.frequencyBuffer();
    magnitudes.resize(bins.size());
    for (std::size_t k = 0; k < bins.size(); ++k)
        magnitudes[k] = std::abs(bins[k]);
}

std::vector<float> hannWindow(std::size_t size)
{
    std::vector<float> window(size);
    for (std::size_t i = 0; i < size; ++i)
        window[i] = static_cast<float>(dsp::hann(static_cast<int>(i), static_cast<int>(size) - 1));
    return window;
}

double levelDb(float peak)
{
    // The small addend keeps the logarithm finite; a peak of 0 reads as -180 dB.
    return 20.0 * std::log10(static_cast<double>(peak) + 1e-9);
}

} // namespace

/// The recording and the envelopes that every stage reads.
struct HitFinder::Signal {
    // This is a view of the caller's samples, which must outlive the search.
    std::span<const float> x;
    std::vector<float> env; ///< peak follower, one value per hop
    std::vector<float> rms; ///< one value per block of `win`
    std::int64_t hop = 1;
    std::int64_t win = 1;
    float noiseFloor = 0.0f;

    std::int64_t size() const { return static_cast<std::int64_t>(x.size()); }
    std::int64_t lastEnv() const { return static_cast<std::int64_t>(env.size()) - 1; }
    float envAt(std::int64_t frame) const { return env[static_cast<std::size_t>(frame)]; }
};

float quantile(std::span<const float> values, double q)
{
    if (values.empty())
        return 0.0f;
    std::vector<float> sorted(values.begin(), values.end());
    std::sort(sorted.begin(), sorted.end());
    const double last = static_cast<double>(sorted.size() - 1);
    // Takes an existing value without interpolating: for 10 values and q = 0.95 the index 8.55 is
    // cut to 8. That the result is one of the inputs matters to measureNoiseSpectrum.
    return sorted[static_cast<std::size_t>(std::clamp(last * q, 0.0, last))];
}

float medianOf(std::vector<float> values)
{
    if (values.empty())
        return 0.0f;
    std::sort(values.begin(), values.end());
    // With an even count this is the upper of the two middle values, so 1, 2, 3, 4 gives 3.
    return values[values.size() / 2];
}

namespace {

std::vector<float> peakEnvelope(std::span<const float> x, std::int64_t hop, double rate)
{
    // The follower jumps to a louder sample at once and otherwise decays to 1/e in 25 ms. Attacks
    // stay sharp while the dips between the cycles of a low tone are bridged. Its state runs on
    // across blocks, and each block keeps the highest value it saw.
    const double release = std::exp(-1.0 / (0.025 * rate));
    const auto n = static_cast<std::int64_t>(x.size());
    std::vector<float> out(static_cast<std::size_t>((n + hop - 1) / hop), 0.0f);
    double follower = 0.0;
    for (std::int64_t i = 0; i < n; ++i) {
        const double value = std::fabs(x[static_cast<std::size_t>(i)]);
        follower = value > follower ? value : follower * release;
        float& block = out[static_cast<std::size_t>(i / hop)];
        block = std::max(block, static_cast<float>(follower));
    }
    return out;
}

std::vector<float> rmsFrames(std::span<const float> x, std::int64_t win)
{
    const auto n = static_cast<std::int64_t>(x.size());
    std::vector<float> out(static_cast<std::size_t>((n + win - 1) / win));
    for (std::size_t f = 0; f < out.size(); ++f) {
        const std::int64_t first = static_cast<std::int64_t>(f) * win;
        const std::int64_t end = std::min(n, first + win);
        double squares = 0.0;
        for (std::int64_t i = first; i < end; ++i)
            squares += static_cast<double>(x[static_cast<std::size_t>(i)]) * x[static_cast<std::size_t>(i)];
        // The last block may be shorter than `win`, so it is divided by its own length; dividing
        // by `win` would make the end of the recording look quieter.
        out[f] = static_cast<float>(std::sqrt(squares / static_cast<double>(end - first)));
    }
    return out;
}

} // namespace

std::vector<float> HitFinder::spectralFlux(std::span<const float> x) const
{
    const auto n = static_cast<std::int64_t>(x.size());
    const auto frames = static_cast<std::size_t>((n + fluxHop - 1) / fluxHop);
    std::vector<float> flux(frames, 0.0f);
    constexpr int bins = fluxFrame / 2 + 1;
    const double fmax = std::min(0.45 * sampleRate, 16000.0);
    std::array<int, fluxBands + 1> edges{};
    // Band edges are spaced evenly in pitch from 30 Hz up. At 44100 Hz a bin is about 21.5 Hz
    // wide, so the first two edges both fall on bin 1; the minimum width below then still gives
    // that band one bin.
    for (int j = 0; j <= fluxBands; ++j)
        edges[static_cast<std::size_t>(j)] = static_cast<int>(std::clamp<long>(
            std::lround(30.0 * std::pow(fmax / 30.0, j / 96.0) / sampleRate * fluxFrame), 1, bins - 1));

    dsp::Fft fft(fluxOrder);
    const std::vector<float> window = hannWindow(fluxFrame);
    std::vector<float> magnitudes;
    // Band values of the last three frames, so that frame f compares with frame f - 2.
    std::array<std::array<double, fluxBands>, 3> history{};
    for (std::size_t f = 0; f < frames; ++f) {
        // The frame is centred on the hop position, so the first frames reach before the recording
        // and read zeros there.
        windowedMagnitudes(fft, window, x, static_cast<std::int64_t>(f) * fluxHop - fluxFrame / 2, magnitudes);
        auto& bands = history[f % 3];
        for (int j = 0; j < fluxBands; ++j) {
            const int lo = edges[static_cast<std::size_t>(j)];
            const int hi = std::max(lo + 1, edges[static_cast<std::size_t>(j) + 1]);
            double sum = 0.0;
            for (int k = lo; k < hi; ++k)
                sum += magnitudes[static_cast<std::size_t>(k)];
            bands[static_cast<std::size_t>(j)] = std::log10(10.0 * sum / (hi - lo) + 1.0);
        }
        if (f < 2)
            continue;
        const auto& before = history[(f - 2) % 3];
        double total = 0.0;
        for (int j = 0; j < fluxBands; ++j) {
            // The comparison takes the loudest of the same band and its two neighbours two frames
            // earlier. A tone that merely drifts into the next band thus adds little, while energy
            // that is new to the whole neighbourhood counts in full.
            double reference = before[static_cast<std::size_t>(j)];
            if (j > 0)
                reference = std::max(reference, before[static_cast<std::size_t>(j) - 1]);
            if (j + 1 < fluxBands)
                reference = std::max(reference, before[static_cast<std::size_t>(j) + 1]);
            reference = std::max(reference, 0.0);
            total += std::max(0.0, bands[static_cast<std::size_t>(j)] - reference);
        }
        flux[f] = static_cast<float>(total / fluxBands);
    }
    return flux;
}

std::vector<float> HitFinder::onsetStrength(std::span<const float> x, std::span<const float> env,
                                            std::int64_t hop) const
{
    const std::vector<float> flux = spectralFlux(x);
    const auto lastEnv = static_cast<std::int64_t>(env.size()) - 1;
    std::vector<float> rise(flux.size(), 0.0f);
    for (std::size_t f = 2; f < rise.size(); ++f) {
        const auto frame = static_cast<std::int64_t>(f);
        const std::int64_t a = std::min(fluxHop * frame / hop, lastEnv);
        const std::int64_t b = std::min((fluxHop * frame - 2 * fluxHop) / hop, lastEnv);
        // The rise spans two flux hops, the same distance as the flux comparison. The logarithm
        // lets soft strokes count beside loud ones: going from 0.02 to 0.2 gives log10(11) -
        // log10(2), about 0.74.
        rise[f] = std::max(0.0f, std::log10(1.0f + 50.0f * env[static_cast<std::size_t>(a)]) -
                                     std::log10(1.0f + 50.0f * env[static_cast<std::size_t>(b)]));
    }
    // Dividing both curves by their own 95th percentile lets them weigh alike in the sum. The
    // lower limit avoids a division by zero when a curve is flat.
    const float riseScale = std::max(quantile(rise, 0.95), 1e-6f);
    const float fluxScale = std::max(quantile(flux, 0.95), 1e-6f);
    std::vector<float> strength(flux.size());
    for (std::size_t f = 0; f < strength.size(); ++f)
        strength[f] = rise[f] / riseScale + flux[f] / fluxScale;
    return strength;
}

std::vector<std::int64_t> HitFinder::pickOnsetPeaks(std::span<const float> strength) const
{
    const auto frames = static_cast<std::int64_t>(strength.size());
    std::vector<std::int64_t> candidates;
    if (frames < 8)
        return candidates;
    const float t95 = quantile(strength, 0.95);
    // At 44100 Hz this is 2 frames. Of two peaks closer than that the earlier one stays, even if
    // the later is stronger.
    const std::int64_t gap = std::max<std::int64_t>(1, static_cast<std::int64_t>(0.012 * sampleRate / fluxHop));
    const auto at = [&](std::int64_t f) { return strength[static_cast<std::size_t>(f)]; };
    for (std::int64_t f = 3; f <= frames - 4; ++f) {
        const float value = at(f);
        // Equal neighbours are allowed, so a flat top still yields a candidate.
        if (!(value > 0.0f && value >= at(f - 1) && value >= at(f + 1)))
            continue;
        double sum = 0.0;
        // The mean reaches 10 frames back but only 3 ahead, so it mostly reflects what came before
        // the candidate. A peak must exceed it by 12% of the curve's 95th percentile, which
        // discards ripples on a busy background.
        const std::int64_t first = std::max<std::int64_t>(0, f - 10), last = std::min(frames - 1, f + 3);
        for (std::int64_t g = first; g <= last; ++g)
            sum += at(g);
        if (value < sum / static_cast<double>(last - first + 1) + 0.12 * t95)
            continue;
        if (!candidates.empty() && f - candidates.back() < gap)
            continue;
        candidates.push_back(f);
    }
    return candidates;
}

HitFinder::Onset HitFinder::refineOnset(const Signal& signal, std::int64_t p, std::int64_t previousPeakFrame) const
{
    // Works on envelope frames of `hop` samples, while `p` is a sample position. The steps are to
    // find the stroke's peak, walk back to the level before it, move forward to where the steep
    // rise begins, and finally shift to a nearby zero crossing.
    const double rate = sampleRate;
    const std::int64_t hop = signal.hop;
    const auto env = [&](std::int64_t frame) { return static_cast<double>(signal.envAt(frame)); };

    // The window: 16 ms before the candidate to 40 ms after it, never back into the previous hit's peak.
    const std::int64_t s = std::max({std::int64_t{0}, previousPeakFrame + 1, (p - secondsToFrames(0.016, rate)) / hop});
    const std::int64_t e = std::min((p + secondsToFrames(0.04, rate)) / hop, signal.lastEnv());
    // With two envelope values or fewer there is no rise to judge. The strength of 0 makes
    // findHits drop the candidate.
    if (s + 1 >= e)
        return {std::max<std::int64_t>(p, 0), 0.0, -1};

    double h = -1.0;
    std::int64_t peakFrame = s;
    for (std::int64_t j = s; j <= e; ++j) {
        // Once past the candidate, a fall of 10 dB below the highest value ends the search, so a
        // later, louder stroke within the 40 ms is not taken for this one's peak.
        if (j * hop > p && env(j) < std::pow(10.0, -0.5) * h)
            break;
        if (env(j) > h) {
            h = env(j);
            peakFrame = j;
        }
    }

    // The level 80 ms to 10 ms before the candidate.
    const std::int64_t u = std::max<std::int64_t>(0, (p - secondsToFrames(0.08, rate)) / hop);
    const std::int64_t preEnd = std::min(std::max(u + 1, (p - secondsToFrames(0.01, rate)) / hop),
                                         static_cast<std::int64_t>(signal.env.size()));
    const std::span<const float> pre(signal.env.data() + u,
                                     static_cast<std::size_t>(std::max<std::int64_t>(0, preEnd - u)));
    const double lo = quantile(pre, 0.1);
    const double mid = quantile(pre, 0.5);
    // Strength is the peak over the median level just before the candidate: 0.5 over 0.005 is 40
    // dB. The lower limits keep the ratio finite after digital silence.
    double strengthDb = 20.0 * std::log10(std::max(h, 1e-7) / std::max(mid, 1e-7));

    // The start level lies 3 dB, a factor of about 1.41, above the quiet tenth of the preceding
    // envelope.
    const double threshold = std::pow(10.0, 0.15) * std::max(lo, 1e-7);
    std::int64_t i = peakFrame;
    while (i > s && env(i) > threshold)
        --i;
    // The walk reached the start of the window without getting that quiet, as when an earlier
    // sound still rings. The lowest frame up to the peak then serves as the start, and the
    // strength is measured again from there. A rise under 10 dB is set to 0, so findHits rejects
    // it.
    if (env(i) > threshold) {
        for (std::int64_t j = s; j <= peakFrame; ++j)
            if (env(j) < env(i))
                i = j;
        strengthDb = 20.0 * std::log10(std::max(h, 1e-7) / std::max(env(i), 1e-7));
        if (strengthDb < 10.0)
            strengthDb = 0.0;
    }

    // A dip followed by a rise of 10 dB or more is a louder stroke after a soft one: its attack counts.
    const std::int64_t leastLater = std::max<std::int64_t>(1, secondsToFrames(0.008, rate) / hop);
    std::int64_t later = -1;
    {
        // `level` holds the highest value so far; a fall of 1 dB below it opens a dip, and the
        // dip's lowest frame is tracked. The dip closes when the envelope reaches 10 dB above the
        // level before it: after 0.1 and a dip to 0.08, that takes about 0.316. Dips less than 8
        // ms after the start are ignored, and the last one that qualifies wins.
        double level = env(i), dipValue = 0.0, beforeDip = 0.0;
        std::int64_t dipFrame = -1;
        bool inDip = false;
        for (std::int64_t j = i + 1; j <= peakFrame; ++j) {
            const double v = env(j);
            if (!inDip) {
                if (v > level) {
                    level = v;
                } else if (v <= level * std::pow(10.0, -0.05)) {
                    inDip = true;
                    dipFrame = j;
                    dipValue = v;
                    beforeDip = level;
                }
            } else if (v < dipValue) {
                dipFrame = j;
                dipValue = v;
            } else if (v >= beforeDip * std::pow(10.0, 0.5)) {
                inDip = false;
                level = v;
                if (dipFrame - i >= leastLater)
                    later = dipFrame;
            }
        }
    }

    std::int64_t k = later >= 0 ? later : i;
    while (k - 1 >= s && env(k - 1) < env(k))
        --k;
    // This is the factor for half the rise in decibels, limited to 4 dB. If the peak is twice the
    // threshold, about 6 dB, the factor is 1.41.
    const double halfRise = std::pow(10.0, std::min(10.0 * std::log10(h / threshold), 4.0) / 20.0);
    const std::int64_t lookOn = std::max<std::int64_t>(1, secondsToFrames(0.006, rate) / hop);
    const std::int64_t lookUp = std::max<std::int64_t>(1, secondsToFrames(0.003, rate) / hop);
    // Advances to the first frame from which the envelope climbs by that factor within 3 ms and
    // then either has reached the peak or rises again within the next 6 ms. Slow creep and small
    // isolated bumps before the attack are stepped over.
    for (; k < peakFrame; ++k) {
        std::int64_t m = -1;
        for (std::int64_t q = k + 1; q <= std::min(k + lookUp, peakFrame); ++q)
            if (env(q) >= halfRise * env(k)) {
                m = q;
                break;
            }
        if (m < 0)
            continue;
        if (m >= peakFrame)
            break;
        bool rising = false;
        for (std::int64_t q = m; q < std::min(m + lookOn, peakFrame) && !rising; ++q)
            rising = env(q + 1) > env(q);
        if (rising)
            break;
    }
    while (k - 1 >= s && env(k - 1) < env(k))
        --k;

    std::int64_t onset = k * hop;
    // The onset moves back by at most 0.4 ms to the nearest sign change, so that the cut starts
    // close to zero. Without one it stays on the envelope frame. The limit of 1 keeps the read of
    // the preceding sample inside the buffer.
    const std::int64_t lowest = std::max<std::int64_t>(1, onset - secondsToFrames(0.0004, rate));
    const auto x = [&](std::int64_t at) { return signal.x[static_cast<std::size_t>(at)]; };
    for (std::int64_t m = onset; m > lowest; --m)
        if (m < signal.size() && (x(m - 1) <= 0.0f) != (x(m) <= 0.0f)) {
            onset = m;
            break;
        }
    return {std::clamp<std::int64_t>(onset, 0, signal.size() - 1), strengthDb, peakFrame};
}

std::int64_t HitFinder::findHitEnd(const Signal& signal, std::int64_t start, std::int64_t next) const
{
    const double rate = sampleRate;
    const std::int64_t win = signal.win;
    const std::int64_t n = signal.size();
    const auto frameCount = static_cast<std::int64_t>(signal.rms.size());
    const auto rms = [&](std::int64_t frame) {
        return static_cast<double>(signal.rms[static_cast<std::size_t>(frame)]);
    };

    const std::int64_t first = start / win;
    // Only the first 60 ms or so are searched for the loudest block, and the search for silence
    // starts after it. A soft beginning therefore cannot be mistaken for the end of the hit.
    const std::int64_t searchEnd = std::min(first + secondsToFrames(0.06, rate) / win + 1, frameCount);
    std::int64_t loudest = first;
    for (std::int64_t f = first; f < searchEnd; ++f)
        if (rms(f) > rms(loudest))
            loudest = f;
    double attackPeak = 0.0;
    for (std::int64_t i = start; i < std::min(win * searchEnd, n); ++i)
        attackPeak = std::max(attackPeak, static_cast<double>(std::fabs(signal.x[static_cast<std::size_t>(i)])));

    // A hit ends at the latest 1 ms before the next one, after 6 s, or with the recording.
    const std::int64_t limit = std::min({n, next - secondsToFrames(0.001, rate), start + secondsToFrames(6.0, rate)});
    const double floor = signal.noiseFloor;
    // Quiet means 54 dB below the attack peak, or under twice the noise floor if that is higher,
    // so a noisy recording can still reach it.
    const double quietBelow = std::max(std::pow(10.0, -2.7) * attackPeak, 2.0 * floor);
    const std::int64_t quietRun = std::max<std::int64_t>(1, secondsToFrames(0.06, rate) / win);
    std::int64_t run = 0, runStart = 0;
    for (std::int64_t f = loudest + 1; f < frameCount && f * win < limit; ++f) {
        // Noise power is subtracted before comparing: a block of 0.0125 over a floor of 0.01
        // leaves 0.0075.
        const double above = std::sqrt(std::max(0.0, rms(f) * rms(f) - floor * floor));
        if (above >= quietBelow) {
            run = 0;
            continue;
        }
        if (run++ == 0)
            runStart = f;
        // Silence must last about 60 ms, so a short gap in a decaying tone does not end the hit.
        // The end then goes back to the start of that run, plus one block.
        if (run >= quietRun)
            return std::min((runStart + 1) * win, limit);
    }
    // Keeps at least one sample even when the next hit is so near that the limit falls at or
    // before the start.
    return std::max(limit, start + 1);
}

std::vector<float> HitFinder::attackBands(std::span<const float> x, std::int64_t start)
{
    dsp::Fft fft(bandOrder);
    const std::vector<float> window = hannWindow(bandFrame);
    std::vector<float> before, attack;
    windowedMagnitudes(fft, window, x, start - bandFrame, before);
    windowedMagnitudes(fft, window, x, start, attack);

    std::vector<float> levels(attackBandCount, nan);
    constexpr int bins = bandFrame / 2 + 1;
    for (int b = 0; b < attackBandCount; ++b) {
        const double fLo = bandLowHz * std::pow(bandSpan, b / 12.0);
        const double fHi = bandLowHz * std::pow(bandSpan, (b + 1) / 12.0);
        // Edges are cut to whole bins and the upper one is included, so low bands get at least one
        // bin. At 44100 Hz the first band, 60 to 93 Hz, takes bins 1 and 2, and the second band
        // shares bin 2.
        const int lo = std::max(1, static_cast<int>(fLo * bandFrame / sampleRate));
        const int hi = std::min(static_cast<int>(fHi * bandFrame / sampleRate) + 1, bins);
        double energy = 0.0, reference = 0.0;
        for (int k = lo; k < hi; ++k) {
            const auto bin = static_cast<std::size_t>(k);
            const double noise = bin < noiseSpectrum.size() ? noiseSpectrum[bin] : 0.0;
            energy += static_cast<double>(attack[bin]) * attack[bin];
            // The reference takes, bin by bin, the louder of the frame just before the hit and the
            // recording's noise, so the tail of an earlier stroke is not credited to this one.
            reference += std::max(static_cast<double>(before[bin]) * before[bin], noise * noise);
        }
        const double raised = reference * std::pow(10.0, 0.6);
        bandFloors[static_cast<std::size_t>(b)] = static_cast<float>(10.0 * std::log10(raised + 1e-20));
        // A band gets a level only when it stands 6 dB above the reference, and otherwise stays
        // NaN for "not measurable". The floor is stored either way, because profileDistance needs
        // it for the missing bands.
        if (lo < hi && energy > raised)
            levels[static_cast<std::size_t>(b)] = static_cast<float>(10.0 * std::log10(energy + 1e-20));
    }
    return levels;
}

void HitFinder::measureNoiseSpectrum(std::span<const float> x)
{
    noiseSpectrum.assign(bandFrame / 2 + 1, 0.0f);
    const auto blocks = static_cast<std::int64_t>(x.size()) / bandFrame;
    // Too few blocks to tell noise from signal: the spectrum stays at zero, and attackBands relies
    // on the frame before the hit alone.
    if (blocks <= 3)
        return;
    std::vector<float> blockRms(static_cast<std::size_t>(blocks));
    for (std::int64_t b = 0; b < blocks; ++b) {
        double squares = 0.0;
        for (std::int64_t i = b * bandFrame; i < (b + 1) * bandFrame; ++i)
            squares += static_cast<double>(x[static_cast<std::size_t>(i)]) * x[static_cast<std::size_t>(i)];
        blockRms[static_cast<std::size_t>(b)] = static_cast<float>(std::sqrt(squares / bandFrame));
    }
    const float quiet = quantile(blockRms, 0.1);
    dsp::Fft fft(bandOrder);
    const std::vector<float> window = hannWindow(bandFrame);
    std::vector<double> sum(noiseSpectrum.size(), 0.0);
    std::vector<float> magnitudes;
    int used = 0;
    for (std::int64_t b = 0; b < blocks; ++b) {
        // The limit is itself one of the block values, so at least one block passes and `used`
        // cannot be 0 below.
        if (blockRms[static_cast<std::size_t>(b)] > quiet)
            continue;
        windowedMagnitudes(fft, window, x, b * bandFrame, magnitudes);
        for (std::size_t k = 0; k < sum.size(); ++k)
            sum[k] += magnitudes[k];
        ++used;
    }
    for (std::size_t k = 0; k < sum.size(); ++k)
        noiseSpectrum[k] = static_cast<float>(sum[k] / used);
}

void HitFinder::measureHits(const Signal& signal, std::vector<FoundHit>& hits)
{
    for (std::size_t h = 0; h < hits.size(); ++h) {
        FoundHit& hit = hits[h];
        // The hits must be in ascending order of start, since the following hit bounds this one.
        // Removing a hit changes the bound of the one before it.
        const std::int64_t next = h + 1 < hits.size() ? hits[h + 1].start : signal.size();
        hit.end = findHitEnd(signal, hit.start, next);
        double peak = 0.0, squares = 0.0;
        for (std::int64_t i = hit.start; i < hit.end; ++i) {
            const double v = signal.x[static_cast<std::size_t>(i)];
            peak = std::max(peak, std::fabs(v));
            squares += v * v;
        }
        hit.peak = static_cast<float>(peak);
        hit.rms = static_cast<float>(
            std::sqrt(squares / static_cast<double>(std::max<std::int64_t>(1, hit.end - hit.start))));
        hit.bandLevels = attackBands(signal.x, hit.start);
        // This copy must directly follow attackBands, which overwrites the member for the next
        // hit.
        hit.bandFloors = bandFloors;
    }
}

std::vector<float> bandProfile(std::span<const FoundHit* const> hits)
{
    std::vector<float> profile(attackBandCount, nan);
    for (std::size_t b = 0; b < profile.size(); ++b) {
        std::vector<float> valid;
        for (const FoundHit* hit : hits)
            if (b < hit->bandLevels.size() && !std::isnan(hit->bandLevels[b]))
                valid.push_back(hit->bandLevels[b]);
        // A band enters the profile only when at least half of the hits measured it: 2 of 3 are
        // enough, 1 of 3 is not.
        if (!(2 * valid.size() < hits.size()) && !valid.empty())
            profile[b] = medianOf(std::move(valid));
    }
    return profile;
}

float profileDistance(const FoundHit& hit, std::span<const float> profile)
{
    const auto level = [&](std::size_t b) { return b < hit.bandLevels.size() ? hit.bandLevels[b] : nan; };
    std::vector<float> offsets;
    for (std::size_t b = 0; b < profile.size(); ++b)
        if (!std::isnan(profile[b]) && !std::isnan(level(b)))
            offsets.push_back(level(b) - profile[b]);
    if (offsets.size() < 2)
        return -1.0f;
    // Removing the median level difference makes the distance depend on the shape of the spectrum,
    // not on how hard the stroke was.
    const float offset = medianOf(std::move(offsets));
    double squares = 0.0;
    int terms = 0;
    for (std::size_t b = 0; b < profile.size(); ++b) {
        if (std::isnan(profile[b]))
            continue;
        if (!std::isnan(level(b))) {
            const double term = level(b) - profile[b] - offset;
            squares += term * term;
            ++terms;
            continue;
        }
        // The profile has this band but the hit does not. It counts only if the band should have
        // stood more than 6 dB above the hit's floor; otherwise noise may have hidden it. With a
        // profile of -10, an offset of -8 and a floor of -30, the expected level is -18 and the
        // term is 12 squared.
        const double expected = profile[b] + offset;
        const double floor = b < hit.bandFloors.size() ? hit.bandFloors[b] : 0.0;
        if (expected > floor + 6.0) {
            squares += (expected - floor) * (expected - floor);
            ++terms;
        }
    }
    return static_cast<float>(std::sqrt(squares / std::max(1, terms)));
}

std::vector<FoundHit> HitFinder::rejectForeignHits(std::vector<FoundHit> hits) const
{
    // Fewer than six hits are too few to tell a main sound from bleed, so they all stay.
    if (hits.size() < 6)
        return hits;
    std::vector<std::size_t> order(hits.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return hits[a].peak > hits[b].peak; });
    // The loudest 30% of the hits, but at least three, describe the main sound: 10 hits give 3 and
    // 20 give 6.
    const std::size_t topCount = std::min(
        order.size(), static_cast<std::size_t>(std::max(std::lround(0.3 * static_cast<double>(hits.size())), 3L)));
    std::vector<const FoundHit*> top;
    std::vector<float> topDb;
    for (std::size_t i = 0; i < topCount; ++i) {
        top.push_back(&hits[order[i]]);
        topDb.push_back(static_cast<float>(levelDb(hits[order[i]].peak)));
    }

    std::vector<std::vector<float>> profiles{bandProfile(top)};
    const auto nearest = [&](const FoundHit& hit) {
        float best = -1.0f;
        for (const auto& profile : profiles)
            if (const float d = profileDistance(hit, profile); d >= 0.0f && (best < 0.0f || d < best))
                best = d;
        return best;
    };

    // Other drums that are as loud as the main one get profiles of their own, so that they are not taken as bleed.
    const double loudLevel = medianOf(topDb);
    std::vector<const FoundHit*> near;
    for (const std::size_t index : order) {
        // The order runs from loud to soft, so the first hit more than 12 dB under the loud level
        // ends the list.
        if (levelDb(hits[index].peak) < loudLevel - 12.0)
            break;
        near.push_back(&hits[index]);
    }
    // Up to two further profiles are added, each from at least three loud hits that lie 6 dB or
    // more from the profiles found so far. A single odd stroke does not get its own.
    for (int round = 0; round < 2; ++round) {
        std::vector<const FoundHit*> group;
        for (const FoundHit* hit : near)
            if (const float d = nearest(*hit); d >= 6.0f)
                group.push_back(hit);
        if (group.size() < 3)
            break;
        profiles.push_back(bandProfile(group));
    }

    std::vector<float> distance(hits.size());
    std::size_t valid = 0;
    for (std::size_t i = 0; i < hits.size(); ++i)
        if ((distance[i] = nearest(hits[i])) >= 0.0f)
            ++valid;
    std::vector<float> topDistances;
    for (std::size_t i = 0; i < topCount; ++i)
        if (distance[order[i]] >= 0.0f)
            topDistances.push_back(distance[order[i]]);
    if (valid <= 5 || topDistances.size() < 3)
        return hits;

    const float m = medianOf(topDistances);
    std::vector<float> deviations;
    for (const float d : topDistances)
        deviations.push_back(std::fabs(d - m));
    // The factor 1.4826 turns a median deviation into an estimate of the standard deviation for
    // normally distributed values, and a few outliers hardly move it. With m = 2 and a median
    // deviation of 1, the limit is about 7.9; tighter groups still get 6.
    const double spread = 1.4826 * medianOf(std::move(deviations));
    const double limit = std::max(m + 4.0 * std::max(spread, 0.5), 6.0);
    std::vector<float> matchingDb;
    for (std::size_t i = 0; i < hits.size(); ++i)
        if (distance[i] >= 0.0f && distance[i] < limit)
            matchingDb.push_back(static_cast<float>(levelDb(hits[i].peak)));
    // If no hit matches, this level is so low that nothing is rejected.
    const double typical = matchingDb.empty() ? -1e9 : medianOf(std::move(matchingDb));

    std::vector<FoundHit> kept;
    for (std::size_t i = 0; i < hits.size(); ++i)
        if (!(distance[i] >= limit && levelDb(hits[i].peak) < typical))
            kept.push_back(std::move(hits[i]));
    return kept;
}

std::vector<FoundHit> HitFinder::findHits(std::span<const float> samples, double rate)
{
    if (samples.size() < leastSamples || rate <= 0.0)
        return {};
    // Must be set before the stages below, which convert their times and frequencies with it.
    sampleRate = rate;

    Signal signal;
    signal.x = samples;
    signal.hop = std::max<std::int64_t>(1, std::lround(0.0005 * rate));
    signal.win = std::max<std::int64_t>(1, std::lround(0.005 * rate));
    signal.env = peakEnvelope(samples, signal.hop, rate);
    signal.rms = rmsFrames(samples, signal.win);
    // The quietest twentieth of the blocks stands for the background, which findHitEnd subtracts.
    signal.noiseFloor = quantile(signal.rms, 0.05);

    const std::vector<float> strength = onsetStrength(samples, signal.env, signal.hop);
    const std::vector<std::int64_t> candidates = pickOnsetPeaks(strength);
    // Must come before the first measureHits, because attackBands compares with this spectrum.
    measureNoiseSpectrum(samples);

    std::vector<FoundHit> hits;
    std::int64_t lastPeakFrame = -1, lastOnset = 0;
    const std::int64_t leastSpacing = secondsToFrames(0.012, rate);
    for (const std::int64_t frame : candidates) {
        // The candidate is placed in the middle of its flux hop: frame 10 becomes sample 2688.
        const std::int64_t position = fluxHop * frame + fluxHop / 2;
        const Onset onset = refineOnset(signal, position, lastPeakFrame);
        const bool first = hits.empty();
        // A candidate at or before the peak of the last accepted hit belongs to that hit's attack.
        if (!first && lastPeakFrame >= position / signal.hop)
            continue;
        // Requires a rise of 6 dB and 12 ms since the last accepted onset. This also keeps the
        // starts ascending, as measureHits needs.
        if (onset.strengthDb < 6.0 || (!first && onset.sample - lastOnset < leastSpacing))
            continue;
        hits.push_back({.start = onset.sample});
        lastPeakFrame = onset.peakFrame;
        lastOnset = onset.sample;
    }
    measureHits(signal, hits);

    // Length and peak are known only after measuring, so hits under 15 ms or below the least peak
    // are removed here, before they can influence the profiles.
    std::erase_if(hits, [&](const FoundHit& hit) {
        return hit.end <= hit.start || static_cast<double>(hit.end - hit.start) < 0.015 * rate || hit.peak < leastPeak;
    });
    hits = rejectForeignHits(std::move(hits));
    // Removed hits no longer cut off the ones before them, so the ends, and with them the RMS and
    // the peak, are measured again.
    measureHits(signal, hits);
    return hits;
}

} // namespace bt6::ui::qubedit::logic
