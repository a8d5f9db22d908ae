/*
 * Runs one lane's analysis with a ring made for that run, and measures strokes in a buffer as the
 * lane's pre-chain lets them be heard. A buffer is first brought to the analysis rate, wrapped as
 * a source and passed on to the general render. The stop flag is read during the run and once more
 * after it, and a stopped run gives up its ring.
 */
#include "map/analysis/LaneRender.h"

#include "dsp/resample/WholeBufferConversion.h"
#include "map/analysis/LaneCommit.h"
#include "map/pcm/PreChainSource.h"

namespace bt6::map {
namespace {

bool isCancelled(const RenderOptions& options) noexcept
{
    // Without a flag the run cannot be stopped.
    return options.cancel && options.cancel->load();
}

std::unique_ptr<core::SerialRing> makeRing(const AnalysisInput& input, const RenderOptions& options)
{
    if (!options.useList)
        return std::make_unique<core::SerialRing>(options.ringBytes / core::SerialRing::windowBytes);
    // Three listed positions give a ring of 4 windows; an empty list gives none, so the result's
    // ring may be null without a failure.
    return input.captureAt.empty() ? nullptr : std::make_unique<core::SerialRing>(input.captureAt.size() + 1);
}

// A view, not a copy, so `audio` must outlive it. For a mono buffer, index 1 gives an empty span.
std::span<const float> channelOf(const juce::AudioBuffer<float>& audio, int index) noexcept
{
    return index < audio.getNumChannels()
               ? std::span(audio.getReadPointer(index), static_cast<std::size_t>(audio.getNumSamples()))
               : std::span<const float>();
}

} // namespace

bool renderLanePreChain(PcmSource& source, int lane, const AnalysisInput& input, const RenderOptions& options,
                        PreChainResult& result)
{
    // A ring sized for the list has no room for the hits' windows, which would push the listed ones out.
    auto settings = input;
    settings.noWindowSerials |= options.useList;

    result.windowRing = makeRing(settings, options);
    // The callback reports progress and also carries the stop: it answers false once the flag is
    // set.
    result.lanes = analyzeLaneSource(source, lane, settings, result.windowRing.get(), [&](double fraction) {
        if (options.progress)
            options.progress(fraction);
        return !isCancelled(options);
    });
    if (options.useList)
        result.lanes.hits.clear();

    // The flag may be set after the last callback, so it is read again. The serials in `lanes`
    // then have no ring, and callers must look at `failed` first.
    result.failed = result.lanes.cancelled || isCancelled(options);
    if (result.failed)
        result.windowRing.reset();
    return !result.failed;
}

int measureArticulationsInBuffer(MapSession& session, int lane, const juce::AudioBuffer<float>& buffer,
                                 const AnalysisInput& input)
{
    // The lane's pre-chain is heard over the whole buffer: only where a stroke is still to be measured.
    if (!hasUnmeasuredStrokes(session, lane))
        return 0;
    BufferPcmSource source(channelOf(buffer, 0), channelOf(buffer, 1));
    if (!PreChainProcessor::isActive(input.preChain))
        return measureArticulations(session, lane, source, input);
    PreChainSource rendered(source, input.preChain, input.detect.sampleRate, input.usableBlockSize());
    return measureArticulations(session, lane, rendered, input);
}

bool renderLanePreChainFromBuffer(const juce::AudioBuffer<float>& buffer, double bufferRate, double analysisRate,
                                  int lane, const AnalysisInput& input, const RenderOptions& options,
                                  PreChainResult& result)
{
    juce::AudioBuffer<float> converted;
    const bool wasConverted =
        dsp::lagrangeResampleWholeBuffer(buffer, bufferRate, analysisRate, converted, options.cancel);
    // Checked before `converted` is read, since a stopped conversion may have left it incomplete.
    // The assignment replaces the whole result, with any lanes and ring from an earlier run.
    if (isCancelled(options)) {
        result = {.failed = true};
        return false;
    }

    const auto& audio = wasConverted ? converted : buffer;
    BufferPcmSource source(channelOf(audio, 0), channelOf(audio, 1));
    return renderLanePreChain(source, lane, input, options, result);
}

} // namespace bt6::map
