#pragma once

#include "dsp/detect/align/OnsetContour.h"

namespace bt6::detect {

/// Lags are where the reference's first sample belongs in the hit's buffer.
struct AlignResult {
    int onset = 0;
    int positiveLag = 0;
    int negativeLag = 0;
    float positiveCorrelation = 0.0f;
    float negativeCorrelation = 0.0f; ///< as a magnitude
    bool inverted = false;            ///< by the vote of this hit and the earlier ones
    int evaluations = 0;
};

/// Keeps the references, and aligns a hit by trying a reference's peak on the hit's peaks and zero crossings, in both
/// polarities. One thread at a time; only `configure` and `storeReference` allocate.
class HitAligner {
public:
    /// Samples of silence that precede a reference, so that its onset can be found like a hit's.
    static constexpr int leadIn = 4000;
    static constexpr int lengthLimit = 10000;

    /// Clears all rows and votes.
    void configure(int rowCount);

    /// Chooses the step between the samples that are looked at. Unusual rates above 44.1 hz keep the step.
    void setRate(int rate) noexcept;
    int step() const noexcept { return stride; }

    /// `buffer` is the lead-in and the reference. Returns the reference's onset; 0 for a row out of range.
    int storeReference(int row, std::span<const float> buffer);
    void setOnset(int row, int onset) noexcept { rows[row].onset = onset; }
    std::span<const float> waveform(int row) const noexcept { return rows[row].waveform; }

    /// A row out of range gives the onset alone. `spread` is how much shorter than the reference's the hit's attack
    /// may be.
    AlignResult alignHit(std::span<const float> hit, int row, bool resetVotes, float spread) noexcept;

    int findOnset(std::span<const float> buffer) noexcept;

private:
    struct Row {
        std::vector<float> waveform;
        int onset = 0;
        int peak = 0;
    };

    struct Envelope {
        std::span<const float> maxima;
        int jump = 0; ///< the last window in which the level rose markedly
    };

    Envelope windowMaxima() noexcept;
    std::span<const float> levelModel(const Envelope& envelope, int knot) noexcept;
    int bestKnot(const Envelope& envelope) noexcept;

    void search(std::span<const float> hit, const Row& row, float spread, AlignResult& result) noexcept;
    int timesCandidate(std::span<const float> hit, int index) const noexcept;
    float correlateAt(std::span<const float> hit, int onset, int index, const Row& row) noexcept;
    bool vote(bool looksInverted) noexcept;

    std::vector<Row> rows;
    int stride = 1;
    float uprightVotes = 0.0f;
    float invertedVotes = 0.0f;
    OnsetContour contour;
    std::vector<float> maxima;
    std::vector<float> model;
    std::vector<float> referenceStretch;
    std::vector<float> hitStretch;
};

} // namespace bt6::detect
