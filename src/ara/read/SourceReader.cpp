/*
 * Presents one host source as a JUCE reader of float samples, tied to the revision that the source
 * had when the reader was opened. The constructor takes the revision and copies the shape once;
 * each read then limits itself to the source's length and passes that revision to SourceAccess,
 * which can refuse it. A refused read leaves silence in the requested channels and returns false.
 */
#include "ara/read/SourceReader.h"

#include <algorithm>
#include <array>

namespace bt6::ara {

namespace {

constexpr int floatBits = 32;
// What the analysis and the renderer use of a source; further channels read as silence.
constexpr int maxChannelsRead = 8;

} // namespace

// `access` is declared before `openedRevision` and so is set first, which lets the revision be
// read through it after the move. The revision is taken before the shape, so a signal change
// between the two makes the reader invalid instead of leaving it with a shape that does not match.
SourceReader::SourceReader(std::shared_ptr<SourceAccess> sourceAccess)
    : juce::AudioFormatReader(nullptr, "host audio"), access(std::move(sourceAccess)),
      openedRevision(access->revision())
{
    const auto shape = access->currentShape();
    sampleRate = shape.sampleRate;
    lengthInSamples = std::max<std::int64_t>(shape.sampleCount, 0);
    numChannels = static_cast<unsigned int>(std::max(shape.channelCount, 1));
    bitsPerSample = floatBits;
    usesFloatingPointData = true;
}

bool SourceReader::readSamples(int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer,
                               juce::int64 startSampleInFile, int numSamples)
{
    // Samples outside the source are silence; the host is asked only for the part it has.
    clearSamplesBeyondAvailableLength(destChannels, numDestChannels, startOffsetInDestBuffer, startSampleInFile,
                                      numSamples, lengthInSamples);
    // A read of 50 samples from -10 asks the host for 0 to 40 and skips the first 10 places of the
    // destination.
    const auto from = std::max<juce::int64>(startSampleInFile, 0);
    const auto to = std::min<juce::int64>(startSampleInFile + numSamples, lengthInSamples);
    // Nothing to ask the host for, but a reader whose source has changed still has to report
    // failure.
    if (to <= from)
        return isValid();

    const auto skipped = static_cast<int>(from - startSampleInFile);
    const int count = static_cast<int>(to - from);
    const int channels = std::min({numDestChannels, static_cast<int>(numChannels), maxChannelsRead});
    // Entries stay null for channels that the caller passed as null. JUCE hands over int pointers
    // even for float readers, hence the casts.
    std::array<float*, maxChannelsRead> targets{};
    for (int i = 0; i < channels; ++i)
        if (destChannels[i])
            targets[static_cast<std::size_t>(i)] =
                reinterpret_cast<float*>(destChannels[i]) + startOffsetInDestBuffer + skipped;
    if (!access->read(openedRevision, from, count, targets.data(), channels)) {
        for (int i = 0; i < channels; ++i)
            if (auto* target = targets[static_cast<std::size_t>(i)])
                std::fill_n(target, count, 0.0f);
        return false;
    }
    for (int i = channels; i < numDestChannels; ++i)
        if (destChannels[i])
            std::fill_n(reinterpret_cast<float*>(destChannels[i]) + startOffsetInDestBuffer + skipped, count, 0.0f);
    return true;
}

} // namespace bt6::ara
