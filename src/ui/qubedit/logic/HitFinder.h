#pragma once

#include <cstdint>
#include <span>
#include <vector>

// Cuts a mono recording into its drum hits. Pure computation on the caller's thread; not for the audio thread.
namespace bt6::ui::qubedit::logic {

inline constexpr int attackBandCount = 12;

/// One hit of a recording, in frames of the mono buffer that `HitFinder::findHits` was given.
struct FoundHit {
    std::int64_t start = 0;
    std::int64_t end = 0; ///< exclusive
    float peak = 0.0f;    ///< largest absolute value in start .. end
    float rms = 0.0f;
    std::vector<float> bandLevels; ///< attack energy per band, dB; NaN where the band is not above its floor
    std::vector<float> bandFloors; ///< noise and pre-attack energy plus 6 dB, per band
};

/// Finds where each hit starts (moved back to a zero crossing), where it has decayed into the noise, how loud it
/// is, and twelve attack bands against the recording's noise; drops hits whose attack does not sound like the
/// recording's main drum when there are enough of them to tell. One object per analysis.
class HitFinder {
public:
    /// Any thread. One call at a time. Fewer than 4096 samples or a rate at or below 0 give no hits.
    std::vector<FoundHit> findHits(std::span<const float> samples, double rate);

    std::vector<float> bandFloors = std::vector<float>(attackBandCount, 0.0f); ///< of the last measured hit
    std::vector<float> noiseSpectrum; ///< mean magnitudes of the quietest 1024-sample blocks
    double sampleRate = 44100.0;

private:
    struct Onset {
        std::int64_t sample = 0;
        double strengthDb = 0.0;
        std::int64_t peakFrame = -1;
    };
    struct Signal;

    Onset refineOnset(const Signal& signal, std::int64_t position, std::int64_t previousPeakFrame) const;
    void measureHits(const Signal& signal, std::vector<FoundHit>& hits);
    std::int64_t findHitEnd(const Signal& signal, std::int64_t start, std::int64_t next) const;
    std::vector<float> attackBands(std::span<const float> x, std::int64_t start);
    void measureNoiseSpectrum(std::span<const float> x);
    std::vector<float> spectralFlux(std::span<const float> x) const;
    std::vector<float> onsetStrength(std::span<const float> x, std::span<const float> env, std::int64_t hop) const;
    std::vector<std::int64_t> pickOnsetPeaks(std::span<const float> strength) const;
    std::vector<FoundHit> rejectForeignHits(std::vector<FoundHit> hits) const;
};

/// The element at trunc((count - 1) × q) of the sorted values; 0 for none.
float quantile(std::span<const float> values, double q);

/// The upper median.
float medianOf(std::vector<float> values);

/// Per band, the median of the hits' valid levels, or NaN when fewer than half of them have one.
std::vector<float> bandProfile(std::span<const FoundHit* const> hits);

/// How far a hit's attack bands lie from a profile after their level offset is taken out, in dB; -1 when fewer
/// than two bands can be compared.
float profileDistance(const FoundHit& hit, std::span<const float> profile);

} // namespace bt6::ui::qubedit::logic
