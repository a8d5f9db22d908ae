/*
 * Renders the processor block by block into a 32-bit stereo WAV file, then proves the result by
 * opening it again. The render loop drops the latency from the front, writes the track and its
 * tail, and stops on cancel, on a failed write or after enough silence. The outer function owns
 * the file on disk: it is kept only if its length on reading back equals the frames written, and
 * deleted otherwise. The opening and writer helpers are declared for other stages too.
 */
#include "processor/export/WorkingFile.h"

#include "processor/export/ExportTexts.h"

namespace bt6::standalone {
namespace {

constexpr int workingBits = 32;

WorkingRenderResult failure(std::string message)
{
    return {.failed = true, .message = std::move(message)};
}

WorkingRenderResult renderInto(juce::AudioFormatWriter& writer, const WorkingRenderSpec& spec,
                               const RenderBlock& renderBlock, const std::atomic<bool>& cancel,
                               const std::function<void(double)>& progress)
{
    const auto tailFrames = static_cast<std::int64_t>(spec.sessionRate * spec.tailSeconds);
    // About one second, counted in whole blocks: 48000 Hz with blocks of 512 gives 93. The minimum
    // of 1 covers blocks longer than a second.
    const int silentBlockLimit = std::max(1, static_cast<int>(spec.sessionRate / spec.blockSize));
    auto latency = std::max<std::int64_t>(0, spec.fallbackLatencyFrames);
    // Captures `latency` by reference because the first block may replace it; the loop's end, the
    // tail and the progress then all follow the new value.
    const auto trackEnd = [&] { return latency + spec.trackFrames; };

    WorkingRenderResult result;
    juce::AudioBuffer<float> block;
    for (int silentBlocks = 0; result.framesRendered < trackEnd() + tailFrames;) {
        if (cancel) {
            result.cancelled = true;
            break;
        }

        const auto framesLeft = trackEnd() + tailFrames - result.framesRendered;
        const auto frames = static_cast<int>(std::min<std::int64_t>(spec.blockSize, framesLeft));
        // The last argument lets the buffer keep its memory when the final block is shorter.
        block.setSize(workingChannels, frames, false, false, true);
        block.clear();
        renderBlock(block, frames);
        // This has to come before the skip below, while latencySkipped is still 0, so that a
        // smaller latency than the fallback cannot make the skip negative.
        if (result.framesRendered == 0 && spec.latencyFrames)
            latency = std::max<std::int64_t>(0, spec.latencyFrames());
        result.framesRendered += frames;

        // With a latency of 700 and blocks of 512, the first block is skipped whole, the second
        // loses 188 frames and writes 324, and later blocks are written in full.
        const auto skip = static_cast<int>(std::min<std::int64_t>(frames, latency - result.latencySkipped));
        if (skip < frames && !writer.writeFromAudioSampleBuffer(block, skip, frames - skip))
            return failure(exportStoppedPartWay);
        result.latencySkipped += skip;
        result.framesWritten += frames - skip;

        // Silence counts only past the end of the track, so a quiet passage within it cannot end
        // the render. One louder block sets the count back to 0.
        if (result.framesRendered > trackEnd()) {
            silentBlocks = block.getMagnitude(0, frames) < spec.silenceThreshold ? silentBlocks + 1 : 0;
            if (silentBlocks >= silentBlockLimit)
                break;
        }
        // Measured against the track without its tail, so it stays at 1.0 while the tail renders.
        if (progress)
            progress(std::min(1.0, static_cast<double>(result.framesRendered) / static_cast<double>(trackEnd())));
    }
    return result;
}

} // namespace

WorkingRenderResult renderWorkingFile(const juce::File& workingFile, const WorkingRenderSpec& spec,
                                      const RenderBlock& renderBlock, const std::atomic<bool>& cancel,
                                      const std::function<void(double)>& progress)
{
    if (spec.trackFrames < 1 || spec.blockSize < 1 || spec.sessionRate <= 0.0 || !renderBlock)
        return failure(renderProducedNothing);
    if (workingFile == juce::File())
        return failure("The export had nowhere to put its working file.");

    // JUCE opens an existing file for appending, so an old one must go first or the new WAV would
    // land behind its data.
    workingFile.deleteFile();
    auto stream = workingFile.createOutputStream();
    if (stream == nullptr)
        return failure("Could not write the export's working file in " +
                       workingFile.getParentDirectory().getFullPathName().toStdString() +
                       " (permission denied, or the disk is full).");

    auto writer = makeWavWriter(std::move(stream), spec.sessionRate, workingChannels, workingBits);
    auto result = writer ? renderInto(*writer, spec, renderBlock, cancel, progress)
                         : failure("Could not start the export's working file.");
    // Destroying the writer completes the header and closes the stream, which must happen before
    // the file is read back below.
    writer.reset();

    // A buffered writer can lose its last bytes to a full disk without saying so.
    const bool hasOutput = !result.cancelled && result.framesWritten > 0;
    if (hasOutput) {
        const auto reader = openWorkingFile(workingFile, result.framesWritten);
        if (reader != nullptr && reader->lengthInSamples == result.framesWritten)
            return result;
    }
    // Reached after a cancel, a failure or a failed check. A failure carries framesWritten 0, so
    // its own message is returned and not replaced.
    workingFile.deleteFile();
    return hasOutput ? failure(exportStoppedPartWay) : result;
}

std::unique_ptr<juce::AudioFormatReader> openWorkingFile(const juce::File& workingFile, std::int64_t frames)
{
    auto stream = workingFile.createInputStream();
    // Compares the size on disk with the samples alone, 8 bytes a frame, so a header that promises
    // more than was stored is not enough.
    if (stream == nullptr || workingFile.getSize() < frames * workingChannels * (workingBits / 8))
        return nullptr;

    // `true` makes JUCE delete the released stream if no reader can be made.
    std::unique_ptr<juce::AudioFormatReader> reader(juce::WavAudioFormat().createReaderFor(stream.release(), true));
    if (reader == nullptr || reader->numChannels != workingChannels || reader->lengthInSamples < frames)
        return nullptr;
    return reader;
}

std::unique_ptr<juce::AudioFormatWriter> makeWavWriter(std::unique_ptr<juce::OutputStream> stream, double sampleRate,
                                                       int channels, int bitsPerSample)
{
    // JUCE takes over the stream only when it returns a writer. The pointer is therefore released
    // after success, and on null the unique_ptr still deletes the stream.
    std::unique_ptr<juce::AudioFormatWriter> writer(juce::WavAudioFormat().createWriterFor(
        stream.get(), sampleRate, static_cast<unsigned>(channels), bitsPerSample, {}, 0));
    if (writer != nullptr)
        std::ignore = stream.release();
    return writer;
}

} // namespace bt6::standalone
