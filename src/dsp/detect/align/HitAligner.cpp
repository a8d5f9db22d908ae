/*
 * Finds where a hit starts, then tries a stored reference at candidate points after that start to
 * get the shift and polarity at which the two correlate best. `configure` sizes the working
 * buffers, `storeReference` fills a row, and `alignHit` runs the onset search, the candidate
 * search and the vote in that order. The onset search leaves its faded levels and its peak in the
 * shared contour, which the candidate search reads, so nothing may load the contour between the
 * two. The votes outlast a call and carry polarity from hit to hit.
 */
#include "dsp/detect/align/HitAligner.h"

#include "dsp/math/Correlation.h"
#include "dsp/math/Levels.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace bt6::detect {

namespace {

constexpr int windowLength = 100;
constexpr int windowHop = 50;

std::span<const float> limited(std::span<const float> buffer) noexcept
{
    return buffer.first(std::min<std::size_t>(buffer.size(), HitAligner::lengthLimit));
}

/// The correlation of the values at step, 2 * step and so on.
float strideCorrelation(std::span<const float> a, std::span<const float> b, int step) noexcept
{
    constexpr double leastSpread = 1e-6;
    // Also catches the empty stretch that `correlateAt` makes when neither signal has an attack.
    if (step >= std::ssize(a))
        return 0.0f;
    return static_cast<float>(dsp::pearson(a.subspan(step), b.subspan(step), step, leastSpread));
}

/// Lays out `ahead` samples from `centre` onwards, then up to `behind` from it backwards, then silence.
void unfold(std::span<const float> source, int centre, int ahead, int behind, std::span<float> stretch) noexcept
{
    // The centre value is laid out twice, at 0 and at `ahead`. Stopping at `behind` keeps the
    // backward part from reaching the onset or anything before it.
    for (int i = 0; i < std::ssize(stretch); ++i) {
        const int back = i - ahead;
        stretch[i] = back < 0 ? source[centre + i] : back < behind ? source[centre - back] : 0.0f;
    }
}

} // namespace

void HitAligner::configure(int rowCount)
{
    rows.assign(rowCount, {});
    uprightVotes = invertedVotes = 0.0f;
    contour.prepare(lengthLimit);
    // A full buffer gives 198 windows, which fit in these 200 places.
    maxima.assign(lengthLimit / windowHop, 0.0f);
    model = maxima;
    referenceStretch.assign(lengthLimit, 0.0f);
    hitStretch = referenceStretch;
}

void HitAligner::setRate(int rate) noexcept
{
    stride = rate <= 44100 ? 1 : rate == 48000 ? 2 : rate == 88200 ? 3 : rate == 96000 ? 4 : stride;
}

int HitAligner::storeReference(int row, std::span<const float> buffer)
{
    if (row < 0 || row >= std::ssize(rows))
        return 0;

    // The cut counts the lead-in, so at most 6000 samples of the reference are kept. A buffer no
    // longer than the lead-in leaves an empty waveform, which `alignHit` does not search.
    buffer = limited(buffer);
    const auto reference = buffer.subspan(std::min<std::size_t>(leadIn, buffer.size()));
    // Both positions are found with the lead-in in place, then counted from the reference's first
    // sample. The contour skips the first 30 % when it looks for its peak, at most 3000 samples,
    // so 4000 of lead-in keep the whole reference in view.
    rows[row] = {.waveform = {reference.begin(), reference.end()},
                 .onset = std::max(findOnset(buffer) - leadIn, 0),
                 .peak = std::max(dsp::peakIndex(buffer) - leadIn, 0)};
    return rows[row].onset;
}

AlignResult HitAligner::alignHit(std::span<const float> hit, int row, bool resetVotes, float spread) noexcept
{
    hit = limited(hit);
    AlignResult result{.onset = findOnset(hit)};
    // Returns before the votes, so a bad row neither resets nor casts one.
    if (row < 0 || row >= std::ssize(rows))
        return result;

    if (!rows[row].waveform.empty())
        search(hit, rows[row], std::max(1.0f, spread), result);
    // Reset first, so that this hit opens the new count. A tie counts as upright, and so does a
    // hit whose row is empty, with both correlations at 0.
    if (resetVotes)
        uprightVotes = invertedVotes = 0.0f;
    result.inverted = vote(result.negativeCorrelation > result.positiveCorrelation);
    return result;
}

int HitAligner::findOnset(std::span<const float> buffer) noexcept
{
    constexpr float shoulderShare = 0.75f;
    constexpr float steepening = 2.0f;

    contour.load(buffer);
    // The fade runs to the end of the knot's window: knot 80 gives 80 * 50 + 100 = 4100 samples.
    // Knot 0 fades nothing.
    if (const int knot = bestKnot(windowMaxima()); knot > 0)
        contour.subdueStart(knot * windowHop + windowLength);

    const int top = contour.rate(OnsetContour::After::LevelAndSlope);
    // An empty or silent buffer leaves here with 0, before the curve is indexed.
    if (top <= 1)
        return top;
    const int shoulder = contour.firstShoulder(top, shoulderShare * contour.curve()[top]);
    return contour.startOfSteepening(shoulder, steepening, false);
}

HitAligner::Envelope HitAligner::windowMaxima() noexcept
{
    constexpr float jumpFactor = 1.2f;

    const auto levels = contour.levels();
    const auto length = static_cast<int>(levels.size());
    int count = 0;
    int jump = 0;
    float jumpLevel = 0.0f;
    for (int start = 0; start + windowLength < length; start += windowHop, ++count) {
        float highest = 0.0f;
        for (int i = start; i < start + windowLength; ++i) {
            highest = std::max(highest, levels[i]);
            // A new jump must exceed the last one's level by a fifth: after 0.50, only a level
            // above 0.60 counts.
            if (highest > jumpFactor * jumpLevel && i > OnsetContour::ignoredShare * length) {
                jump = count;
                jumpLevel = highest;
            }
        }
        maxima[count] = highest;
    }
    return {std::span(maxima).first(count), jump};
}

/// The envelope as three straight lines: from its start to the knot, up to the jump, and down to its end.
std::span<const float> HitAligner::levelModel(const Envelope& envelope, int knot) noexcept
{
    // Leaves out its end point, which the next line draws as its start. With knot < jump < count
    // only the first line can be empty, so the division never meets 0.
    const auto drawLine = [&](int from, int to, float endLevel) {
        const float startLevel = envelope.maxima[from];
        for (int i = from; i < to; ++i)
            model[i] =
                startLevel + static_cast<float>(i - from) * (endLevel - startLevel) / static_cast<float>(to - from);
    };
    const auto count = static_cast<int>(envelope.maxima.size());
    drawLine(0, knot, envelope.maxima[knot]);
    drawLine(knot, envelope.jump, envelope.maxima[envelope.jump]);
    drawLine(envelope.jump, count, envelope.maxima.back());
    return std::span(model).first(count);
}

/// The window at which the rise to the jump most likely begins.
int HitAligner::bestKnot(const Envelope& envelope) noexcept
{
    int best = 0;
    float bestFit = std::numeric_limits<float>::lowest();
    // Starts next to the jump and replaces the best only for a better fit, so equal fits keep the
    // later knot. A jump of 0 leaves nothing to try and draws no model.
    for (int knot = envelope.jump - 1; knot >= 0; --knot) {
        const float fit = strideCorrelation(levelModel(envelope, knot), envelope.maxima, 1);
        if (fit > bestFit) {
            bestFit = fit;
            best = knot;
        }
    }
    return best;
}

void HitAligner::search(std::span<const float> hit, const Row& row, float spread, AlignResult& result) noexcept
{
    constexpr int maxEvaluations = 31;
    constexpr float goodEnough = 0.25f;

    const int attack = row.peak - row.onset;
    // Reaches twice the longer of the two attacks past the onset, within the hit.
    const int end =
        std::min(result.onset + 2 * std::max(attack, contour.peakIndex() - result.onset), static_cast<int>(hit.size()));
    float magnitudeSum = 0.0f;
    for (int index = result.onset; index < end; ++index) {
        // With a reference attack of 100 samples and a spread of 2, the first point tried lies 50
        // samples after the onset.
        if (static_cast<int>(static_cast<float>(index - result.onset) * spread) < attack)
            continue;

        // A point that is both is correlated twice: the second pass cannot change the best, but
        // counts again in the mean and towards the limit.
        for (int times = timesCandidate(hit, index); times > 0; --times) {
            const float correlation = correlateAt(hit, result.onset, index, row);
            if (correlation > result.positiveCorrelation) {
                result.positiveCorrelation = correlation;
                result.positiveLag = index - row.peak;
            } else if (-correlation > result.negativeCorrelation) {
                result.negativeCorrelation = -correlation;
                result.negativeLag = index - row.peak;
            }

            magnitudeSum += std::abs(correlation);
            const float meanMagnitude = magnitudeSum / static_cast<float>(++result.evaluations);
            // Magnitudes of 0.8, 0.7 and 0.1 have a mean of 0.53; 0.1 is below half of that and
            // 0.8 is good enough, so the search ends.
            const bool hasPassedBest = std::abs(correlation) < 0.5f * meanMagnitude &&
                                       std::max(result.positiveCorrelation, result.negativeCorrelation) > goodEnough;
            if (hasPassedBest || result.evaluations >= maxEvaluations)
                return;
        }
    }
}

/// Once for an upward zero crossing and once for a peak.
int HitAligner::timesCandidate(std::span<const float> hit, int index) const noexcept
{
    if (index < stride || index % stride != 0 || index + stride >= std::ssize(hit))
        return 0;
    const bool crosses = hit[index - stride] < 0.0f && hit[index + stride] > 0.0f;
    // Peaks are read from the levels as the onset search left them, with any earlier ring faded down.
    const auto levels = contour.levels();
    const bool peaks = levels[index] > std::max(levels[index - stride], levels[index + stride]);
    return int{crosses} + int{peaks};
}

/// Compares both sides of the reference's peak with both sides of `index`, each back to its own onset.
float HitAligner::correlateAt(std::span<const float> hit, int onset, int index, const Row& row) noexcept
{
    const int referenceAttack = row.peak - row.onset;
    const int hitAttack = index - onset;
    const int behind = std::max(hitAttack, referenceAttack);
    // Reference and hit attacks of 40 and 30 samples, with enough signal after both peaks, give 40
    // ahead and a length of 79. The hit's last 9 places are then silence, which counts against
    // attacks of unequal length.
    const int ahead =
        std::min({behind, static_cast<int>(row.waveform.size()) - row.peak, static_cast<int>(hit.size()) - index});
    const int length = std::clamp(ahead + behind - 1, 0, lengthLimit);

    const auto referenceSide = std::span(referenceStretch).first(length);
    const auto hitSide = std::span(hitStretch).first(length);
    unfold(row.waveform, row.peak, ahead, referenceAttack, referenceSide);
    unfold(hit, index, ahead, hitAttack, hitSide);
    return strideCorrelation(referenceSide, hitSide, stride);
}

/// A majority of more than two to one overrules the hit's own evidence.
bool HitAligner::vote(bool looksInverted) noexcept
{
    (looksInverted ? invertedVotes : uprightVotes) += 1.0f;
    // This hit is already counted. Five inverted against two upright overrule it, as 2.5 > 2; four
    // against two do not.
    if (0.5f * invertedVotes > uprightVotes)
        return true;
    if (0.5f * uprightVotes > invertedVotes)
        return false;
    return looksInverted;
}

} // namespace bt6::detect
