/*
 * Builds one value per timeline sample from the audio of the collected regions, with a new
 * SourceReader for each region it reads. readTrackPeaks fills the output with NaN and lets
 * fillRegion write the regions in ascending ordinal, so a later one overwrites an earlier one
 * where both have audio. fillRegion maps timeline samples to source frames, and valueAt folds the
 * channels of one position into one number.
 */
#include "ara/read/TrackPeaks.h"

#include "ara/read/HostReaders.h"
#include "ara/read/SourceReader.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace bt6::ara {
namespace {

constexpr int readChunk = 65536;

/// The value of one timeline sample from the source frames read, at fractional frame `t`.
float valueAt(const juce::AudioBuffer<float>& frames, double t, bool interpolate, bool mean)
{
    const auto k = static_cast<int>(std::floor(t));
    const auto fraction = static_cast<float>(t - k);
    // The last frame read has no successor, so it is held as it is instead of reading past the
    // buffer.
    const bool between = interpolate && k + 1 < frames.getNumSamples();
    float sum = 0.0f, largest = 0.0f;
    for (int channel = 0; channel < frames.getNumChannels(); ++channel) {
        const auto* samples = frames.getReadPointer(channel);
        const float value = between ? samples[k] + (samples[k + 1] - samples[k]) * fraction : samples[k];
        sum += value;
        largest = std::max(largest, std::abs(value));
    }
    return mean ? sum / static_cast<float>(frames.getNumChannels()) : largest;
}

/// Fills the region's part of `out`; false when it wrote nothing.
bool fillRegion(const RegionSpan& span, const AudioSource& source, std::int64_t start, std::vector<float>& out,
                bool mean)
{
    const auto from = std::max(start, span.start), stop = std::min(start + std::ssize(out), span.end);
    if (from >= stop || source.channelCount <= 0 || source.sampleRate <= 0 || !source.access)
        return false;
    const double ratio = span.rateRatio;
    // The whole overlap is read at once, with one more frame at the end for the interpolation.
    // With ratio 0.5, sourceStart 100, a span from 1000 and the samples 1003 to 1006 wanted, first
    // is 101 and count is 4; sample 1003 then falls at t = 0.5, halfway between frames 101 and
    // 102.
    const auto first = span.sourceStart + static_cast<std::int64_t>(std::floor((from - span.start) * ratio));
    const auto count =
        std::min(source.sampleCount,
                 span.sourceStart + static_cast<std::int64_t>(std::ceil((stop - span.start) * ratio)) + 1) -
        first;
    if (count <= 0 || first < 0)
        return false;

    SourceReader reader(source.access);
    juce::AudioBuffer<float> frames;
    if (!readReaderInChunks(reader, first, count, frames, nullptr, {}, readChunk))
        return false;

    bool wrote = false;
    const bool interpolate = ratio != 1.0;
    for (auto x = from; x < stop; ++x) {
        const double t = static_cast<double>(x - span.start) * ratio + static_cast<double>(span.sourceStart - first);
        const auto k = std::floor(t);
        // A sample outside the frames read keeps what it had: NaN, or the value of an earlier
        // region.
        if (k < 0 || k >= frames.getNumSamples())
            continue;
        out[static_cast<std::size_t>(x - start)] = valueAt(frames, t, interpolate, mean);
        wrote = true;
    }
    return wrote;
}

} // namespace

bool readTrackPeaks(const CollectedRegions& collected, std::int64_t start, std::int64_t length, std::vector<float>& out,
                    bool mean)
{
    out.clear();
    if (length <= 0 || start < 0 || collected.spans.empty())
        return false;
    out.assign(static_cast<std::size_t>(length), std::numeric_limits<float>::quiet_NaN());

    std::vector<std::size_t> order(collected.spans.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    // Stable, so regions with equal ordinals keep the order in which they were collected.
    std::ranges::stable_sort(order, {}, [&](std::size_t index) { return collected.spans[index].ordinal; });

    bool wrote = false;
    for (const auto index : order) {
        const auto& span = collected.spans[index];
        if (span.sourceIndex < 0 || span.sourceIndex >= std::ssize(collected.sources))
            continue;
        if (const auto* source = collected.sources[static_cast<std::size_t>(span.sourceIndex)])
            wrote = fillRegion(span, *source, start, out, mean) || wrote;
    }
    if (!wrote)
        out.clear();
    return wrote;
}

} // namespace bt6::ara
