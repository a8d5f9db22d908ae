/*
 * Measures how far the audio passed in by the host runs from the audio read for the track, and how
 * often the two agree. For each block the audio thread copies the input to mono, stores the track
 * audio in a ring addressed by position, writes a pair of RMS levels per 64 samples and, once an
 * offset is decided, compares the samples themselves. The message thread correlates the two level
 * series to find that offset and publishes it through atomics. Without a captured input, neither
 * levels nor comparisons are made.
 */
#include "ara/render/LiveAlignment.h"

#include <algorithm>
#include <cmath>

namespace bt6::ara {

namespace {

constexpr auto relaxed = std::memory_order_relaxed;

constexpr int smallestCapture = 16;
// At 48000 Hz this is 96 samples either way, which covers the 64-sample step in which offsets are
// estimated.
constexpr double compareMarginSeconds = 0.002;
constexpr double estimateIntervalMs = 500.0;
constexpr double estimateSpanSeconds = 1.5;
constexpr double estimateLagSeconds = 0.1;
constexpr double energyFloorPerSample = 1e-6;
constexpr double matchCorrelation = 0.9;
constexpr double mismatchCorrelation = 0.5;
constexpr double confidentCorrelation = 0.8;
constexpr double unrelatedCorrelation = 0.5;
constexpr double notComputed = -2.0;

enum BlockClass : std::int32_t { noClass = -1, unclear = 0, matching = 1, mismatching = 2 };

std::size_t ringIndex(std::int64_t position) noexcept
{
    // The ring's length is a power of two, so this holds for positions before 0 too.
    return static_cast<std::size_t>(position & (LiveAlignment::ringLength - 1));
}

} // namespace

float rms64(const float* samples) noexcept
{
    double sum = 0.0;
    for (int i = 0; i < LiveAlignment::levelSpan; ++i)
        sum += static_cast<double>(samples[i]) * samples[i];
    return static_cast<float>(std::sqrt(sum / LiveAlignment::levelSpan));
}

// Scores each lag by the absolute normalised dot product, so a signal with inverted polarity still
// counts as a match.
std::int32_t bestLagClass(const float* reference, const float* candidate, int n, int maxLag) noexcept
{
    if (reference == nullptr || candidate == nullptr || n < 1 || maxLag < 0)
        return noClass;
    const double floor = n * energyFloorPerSample;
    double referenceEnergy = 0.0, candidateEnergy = 0.0;
    for (int i = 0; i < n; ++i) {
        referenceEnergy += static_cast<double>(reference[i]) * reference[i];
        candidateEnergy += static_cast<double>(candidate[i]) * candidate[i];
    }
    std::int32_t best = noClass;
    double bestScore = -1.0;
    for (int lag = 0; lag <= 2 * maxLag; ++lag) {
        if (lag > 0) {
            // The window's energy is updated, not summed again: at lag 1 candidate[n] enters and
            // candidate[0] leaves. This comes before the floor test so that the sum stays right
            // after a skipped lag, and the clamp stops rounding from leaving it negative.
            const double entering = candidate[lag + n - 1], leaving = candidate[lag - 1];
            candidateEnergy = std::max(candidateEnergy + entering * entering - leaving * leaving, 0.0);
        }
        if (referenceEnergy < floor || candidateEnergy < floor)
            continue;
        double dot = 0.0;
        for (int i = 0; i < n; ++i)
            dot += static_cast<double>(reference[i]) * candidate[lag + i];
        const double score = std::abs(dot) / std::sqrt(referenceEnergy * candidateEnergy);
        if (score > bestScore) {
            bestScore = score;
            best = score >= matchCorrelation ? matching : score < mismatchCorrelation ? mismatching : unclear;
        }
    }
    return best;
}

// Unlike bestLagClass, this removes the mean from both series and keeps the sign: levels are never
// negative, so without that even unrelated ones would score high.
LagCorrelation bestLagCorrelation(const float* a, const float* b, int n, int maxLag) noexcept
{
    constexpr int fewestValues = 8;
    if (a == nullptr || b == nullptr || n < fewestValues || maxLag < 0)
        return {};
    double meanA = 0.0;
    for (int i = 0; i < n; ++i)
        meanA += a[i];
    meanA /= n;
    double varianceA = 0.0;
    for (int i = 0; i < n; ++i)
        varianceA += (a[i] - meanA) * (a[i] - meanA);
    if (!(varianceA > 0.0))
        return {};

    LagCorrelation best;
    for (int lag = -maxLag; lag <= maxLag; ++lag) {
        // With maxLag 75, lag 3 reads b from index 72: a positive lag pairs a with earlier values
        // of b.
        const float* shifted = b + (maxLag - lag);
        double meanB = 0.0;
        for (int i = 0; i < n; ++i)
            meanB += shifted[i];
        meanB /= n;
        double varianceB = 0.0, covariance = 0.0;
        for (int i = 0; i < n; ++i) {
            const double centred = shifted[i] - meanB;
            varianceB += centred * centred;
            covariance += (a[i] - meanA) * centred;
        }
        if (!(varianceB > 0.0))
            continue;
        const double correlation = covariance / std::sqrt(varianceA * varianceB);
        if (correlation > best.correlation)
            best = {lag, correlation};
    }
    return best.correlation > notComputed ? best : LagCorrelation{};
}

// Makes the allocations for the block steps, so those never allocate, and forgets the ring and the
// levels. The applied offset, its decision and the sample totals carry over.
void LiveAlignment::prepare(int blockSize, double sampleRate)
{
    const int block = std::max(blockSize, smallestCapture);
    compareMargin = sampleRate > 0.0 ? static_cast<int>(std::floor(sampleRate * compareMarginSeconds)) : 0;
    alignTrackRing.assign(ringLength, 0.0f);
    alignCapture.assign(static_cast<std::size_t>(block), 0.0f);
    alignWindow.assign(static_cast<std::size_t>(block + 2 * compareMargin + 1), 0.0f);
    alignTrackNext = 0;
    alignTrackOldest = 0;
    alignCaptured = false;
    capturedCount = 0;
    alignCompareCalls = 0;
    for (auto& position : alignPositions)
        position.store(-1, relaxed);
    alignLevelCount.store(0, std::memory_order_release);
}

float LiveAlignment::monoSample(const juce::AudioBuffer<float>& block, int index) noexcept
{
    const float first = block.getSample(0, index);
    const float second = block.getNumChannels() > 1 ? block.getSample(1, index) : first;
    return (first + second) * 0.5f;
}

bool LiveAlignment::ringHolds(std::int64_t from, std::int64_t to) const noexcept
{
    return from >= alignTrackOldest && to <= alignTrackNext && alignTrackNext - from <= ringLength;
}

void LiveAlignment::alignCaptureInput(const juce::AudioBuffer<float>& block, int count) noexcept
{
    alignCaptured = false;
    if (count <= 0 || count > std::ssize(alignCapture) || count > block.getNumSamples() || block.getNumChannels() < 1)
        return;
    for (int i = 0; i < count; ++i)
        alignCapture[static_cast<std::size_t>(i)] = monoSample(block, i);
    capturedCount = count;
    alignCaptured = true;
}

void LiveAlignment::alignStoreTrackAudio(const juce::AudioBuffer<float>& block, std::int64_t position,
                                         int count) noexcept
{
    if (count < 0 || std::ssize(alignTrackRing) < count || count > block.getNumSamples() || block.getNumChannels() < 1)
        return;
    // Any break in the positions, forwards or back, empties the ring by moving its bounds; the old
    // samples stay in memory, but ringHolds no longer admits them.
    if (position != alignTrackNext)
        alignTrackNext = alignTrackOldest = position;
    for (int i = 0; i < count; ++i)
        alignTrackRing[ringIndex(position + i)] = monoSample(block, i);
    alignTrackNext = position + count;
    // After a start at 0 the oldest position stays 0 until more than 131072 samples are in; at
    // 131584 it is 512.
    alignTrackOldest = std::max(alignTrackOldest, position + count - ringLength);
}

void LiveAlignment::alignRecordLevels(std::int64_t position, int count) noexcept
{
    // Only whole pieces are recorded: 512 samples give 8 entries, 500 give none. A block left out
    // shows up later as a gap in the positions.
    if (!alignCaptured || count < levelSpan || count % levelSpan != 0 || count > capturedCount ||
        !ringHolds(position, position + count))
        return;
    std::array<float, levelSpan> piece{};
    auto entries = alignLevelCount.load(relaxed);
    for (int offset = 0; offset < count; offset += levelSpan) {
        const auto at = position + offset;
        for (int i = 0; i < levelSpan; ++i)
            piece[static_cast<std::size_t>(i)] = alignTrackRing[ringIndex(at + i)];
        const auto entry = static_cast<std::size_t>(entries % levelEntries);
        alignPositions[entry].store(at, relaxed);
        alignLiveLevels[entry].store(rms64(alignCapture.data() + offset), relaxed);
        alignTrackLevels[entry].store(rms64(piece.data()), relaxed);
        // The release store comes after the entry's fields, so an estimate that acquires this
        // count sees them filled in.
        alignLevelCount.store(++entries, std::memory_order_release);
    }
}

void LiveAlignment::alignCompareBlock(std::int64_t position, int count) noexcept
{
    if (!alignCaptured || !alignAppliedDecided.load(std::memory_order_acquire))
        return;
    if (alignCompareCalls++ % 2 != 0)
        return;
    const int margin = compareMargin;
    // With position 48000, offset 192 and margin 96 the window starts at 47712; lag 96 inside it
    // is then exactly the decided offset, with room for 96 samples of error each way.
    const std::int64_t from = position - alignAppliedOffset.load(relaxed) - margin;
    const int length = count + 2 * margin;
    if (count <= 0 || count > capturedCount || length > std::ssize(alignWindow) || !ringHolds(from, from + length))
        return;
    for (int i = 0; i < length; ++i)
        alignWindow[static_cast<std::size_t>(i)] = alignTrackRing[ringIndex(from + i)];
    const auto found = bestLagClass(alignCapture.data(), alignWindow.data(), count, margin);
    if (found < 0)
        return;
    // Unclear blocks count here but in neither total below, so this can exceed the sum of the two.
    alignCompared.fetch_add(static_cast<std::uint64_t>(count), relaxed);
    if (found == matching)
        alignMatched.fetch_add(static_cast<std::uint64_t>(count), relaxed);
    else if (found == mismatching)
        alignMismatched.fetch_add(static_cast<std::uint64_t>(count), relaxed);
}

// A confident lag is first only remembered; it takes a later confident one within one entry of it
// to set the offset. A correlation from 0.5 up to 0.8 changes nothing.
std::optional<LiveAlignment::Applied> LiveAlignment::alignEstimateOffset(double nowMs, double sampleRate)
{
    if (nowMs - alignEstimateMs < estimateIntervalMs || !(sampleRate > 0.0))
        return std::nullopt;
    alignEstimateMs = nowMs;

    // At 48000 Hz the span is 1125 entries and the lag range 75, so 1275 entries are needed.
    const auto span = static_cast<int>(std::floor(sampleRate * estimateSpanSeconds)) / levelSpan;
    const auto lagRange = static_cast<int>(std::floor(sampleRate * estimateLagSeconds)) / levelSpan;
    const int need = 2 * lagRange + span;
    const auto written = alignLevelCount.load(std::memory_order_acquire);
    // Staying within half of the ring leaves the writer at least 4096 entries to go before it
    // reaches the ones being read.
    if (written < need || need > levelEntries / 2)
        return std::nullopt;

    // The newest entries, if they follow each other without a gap.
    liveScratch.resize(static_cast<std::size_t>(need));
    trackScratch.resize(static_cast<std::size_t>(need));
    const auto first = written - need;
    const auto firstPosition = alignPositions[static_cast<std::size_t>(first % levelEntries)].load(relaxed);
    for (int i = 0; i < need; ++i) {
        const auto entry = static_cast<std::size_t>((first + i) % levelEntries);
        // Catches jumps and skipped blocks; one mismatch drops the whole attempt.
        if (alignPositions[entry].load(relaxed) != firstPosition + std::int64_t{levelSpan} * i)
            return std::nullopt;
        liveScratch[static_cast<std::size_t>(i)] = alignLiveLevels[entry].load(relaxed);
        trackScratch[static_cast<std::size_t>(i)] = alignTrackLevels[entry].load(relaxed);
    }
    // The live series starts lagRange entries in, so the track series has room on both sides. A
    // lag of 3 means that the input matches track audio 192 samples earlier.
    const auto found = bestLagCorrelation(liveScratch.data() + lagRange, trackScratch.data(), span, lagRange);

    if (found.correlation >= confidentCorrelation) {
        if (alignPrevValid && std::abs(found.lag - alignPrevLag) <= 1) {
            alignOffset = std::int64_t{levelSpan} * found.lag;
            alignDecided = true;
        }
        alignPrevLag = found.lag;
        alignPrevValid = true;
    } else if (found.correlation > notComputed && found.correlation < unrelatedCorrelation) {
        // The input has nothing to do with the document's audio: the offset found so far stands.
        alignPrevValid = false;
        // If no offset was found before, this settles on 0, so the comparison starts for unrelated
        // input too.
        alignDecided = true;
    }

    if (alignOffset == alignAppliedOffset.load(relaxed) && alignDecided == alignAppliedDecided.load(relaxed))
        return std::nullopt;
    // The offset goes first: the audio thread acquires the flag before it reads the offset, so a
    // set flag never comes with an offset older than its own.
    alignAppliedOffset.store(alignOffset, relaxed);
    alignAppliedDecided.store(alignDecided, std::memory_order_release);
    return Applied{alignOffset, alignDecided, found.correlation};
}

} // namespace bt6::ara
