#include "processor/export/FinalFile.h"

#include "core/Utf8.h"
#include "dsp/resample/Resampler.h"
#include "platform/FileReplace.h"
#include "processor/export/ExportTexts.h"
#include "processor/export/WorkingFile.h"

namespace bt6::standalone {
namespace {

constexpr const char* workingFileUnreadable = "The export's working file could not be read back.";
constexpr std::size_t outputBufferBytes = 32768;
constexpr double maxInputFramesPerBlock = 4194046.0;

FinalWriteResult failure(std::string message)
{
    return {.message = std::move(message)};
}

/// Input frames for each output frame; exactly 1 when the rates are too close to convert.
double conversionRatio(const ExportSpec& spec)
{
    const double ratio = spec.sessionRate / spec.sourceRate;
    return std::abs(spec.sessionRate - spec.sourceRate) < 1e-6 || std::abs(ratio - 1.0) < 1e-9 ? 1.0 : ratio;
}

/// The working file at the destination's rate, followed by silence. Each read costs in proportion to its length.
class ConvertedStream {
public:
    ConvertedStream(juce::AudioFormatReader& source, std::int64_t frames, const ExportSpec& spec)
        : reader(source), inputFrames(frames),
          // When up-sampling, a smaller read keeps each conversion's output near `readFrames`.
          framesPerConversion(static_cast<int>(
              std::clamp(std::floor(readFrames * conversionRatio(spec)), 1.0, static_cast<double>(readFrames))))
    {
        const int from = juce::roundToInt(spec.sessionRate), to = juce::roundToInt(spec.sourceRate);
        for (int channel = 0; channel < workingChannels; ++channel)
            channels.push_back({dsp::Resampler(from, to, dsp::resampleTapCount(from, to)), {}});
    }

    bool read(juce::AudioBuffer<float>& output)
    {
        const auto frames = output.getNumSamples();
        while (std::ssize(channels.front().ready) - taken < frames)
            if (!convertMore())
                return false;

        for (int index = 0; auto& channel : channels)
            output.copyFrom(index++, 0, channel.ready.data() + taken, frames);
        taken += frames;
        return true;
    }

private:
    static constexpr int readFrames = 4096;

    struct Channel {
        dsp::Resampler resampler;
        std::vector<float> ready;
    };

    // What is left to take is less than one output block, so moving it to the front is cheap.
    bool convertMore()
    {
        for (auto& channel : channels)
            channel.ready.erase(channel.ready.begin(), channel.ready.begin() + taken);
        taken = 0;

        const auto frames = static_cast<int>(std::min<std::int64_t>(framesPerConversion, inputFrames - position));
        input.clear();
        if (frames > 0 && !reader.read(&input, 0, frames, position, true, true))
            return false;
        position += frames;

        for (int index = 0; auto& channel : channels)
            channel.resampler.process({input.getReadPointer(index++), static_cast<std::size_t>(framesPerConversion)},
                                      channel.ready);
        return true;
    }

    juce::AudioFormatReader& reader;
    std::int64_t inputFrames;
    int framesPerConversion;
    std::int64_t position = 0;
    std::int64_t taken = 0; ///< of the front of each channel's `ready`
    juce::AudioBuffer<float> input{workingChannels, readFrames};
    std::vector<Channel> channels;
};

/// A mono file gets the mean of both sides; in a wider one every channel after the first is the right side.
bool writeMapped(juce::AudioFormatWriter& writer, juce::AudioBuffer<float>& stereo)
{
    const int frames = stereo.getNumSamples();
    if (writer.getNumChannels() == 1) {
        stereo.addFrom(0, 0, stereo, 1, 0, frames);
        stereo.applyGain(0, 0, frames, 0.5f);
    }

    std::vector<const float*> channels(static_cast<std::size_t>(writer.getNumChannels()), stereo.getReadPointer(1));
    channels.front() = stereo.getReadPointer(0);
    channels.push_back(nullptr);
    return writer.writeFromFloatArrays(channels.data(), writer.getNumChannels(), frames);
}

/// The user chose `destination`, so a failure names it rather than the temporary file beside it.
FinalWriteResult writeTemporaryFile(const juce::File& file, const juce::File& destination, ConvertedStream& source,
                                    std::int64_t frames, const ExportSpec& spec, const ConvertOptions& options)
{
    auto stream = file.createOutputStream(outputBufferBytes);
    if (stream == nullptr)
        return failure("Could not write to " + destination.getFullPathName().toStdString() +
                       " (permission denied, or the disk is full).");
    auto writer = makeWavWriter(std::move(stream), spec.sourceRate, spec.channels, spec.bitsPerSample);
    if (writer == nullptr)
        return failure("Could not start a 24-bit WAV writer for that destination.");

    int blockSize = options.blockSize >= 1 ? options.blockSize : ConvertOptions().blockSize;
    // Down-sampling takes `ratio` inputs for each output: a block asks for no more than one input buffer holds.
    if (const double ratio = conversionRatio(spec); ratio > 1.0)
        blockSize = std::max(1, std::min(blockSize, static_cast<int>(maxInputFramesPerBlock / ratio)));
    juce::AudioBuffer<float> block;
    for (std::int64_t done = 0; done < frames;) {
        if (options.isCancelled && options.isCancelled())
            return {.cancelled = true};

        block.setSize(workingChannels, static_cast<int>(std::min<std::int64_t>(blockSize, frames - done)));
        if (!source.read(block))
            return failure(workingFileUnreadable);
        if (!writeMapped(*writer, block))
            return failure(exportStoppedPartWay);

        done += block.getNumSamples();
        if (options.progress)
            options.progress(done, frames);
    }
    writer.reset();

    if (file.getSize() < frames * spec.channels * (spec.bitsPerSample / 8))
        return failure(exportStoppedPartWay);
    return {.ok = true, .framesWritten = frames};
}

} // namespace

FinalWriteResult writeFinalFile(const juce::File& destination, const juce::File& workingFile, std::int64_t frames,
                                const ExportSpec& spec, const ConvertOptions& options)
{
    if (!spec.formatKnown || spec.channels < 1 || spec.sourceRate <= 0.0 || spec.sessionRate <= 0.0)
        return failure(formatUnreadable);
    if (frames <= 0)
        return failure(renderProducedNothing);

    const auto reader = openWorkingFile(workingFile, frames);
    if (reader == nullptr)
        return failure(workingFileUnreadable);

    // Either way: a file far above the session's rate needs as many outputs for each input.
    const double ratio = conversionRatio(spec);
    if (std::ceil(std::max(ratio, 1.0 / ratio)) > maxInputFramesPerBlock)
        return failure("That file's sample rate is too far from the session's to convert.");
    const auto outputFrames = std::max<std::int64_t>(1, std::llround(static_cast<double>(frames) / ratio));

    // Opening empties a leftover of the same name, or moves on to another name when it cannot.
    auto temporaryPath = tempFileFor(destination).getFullPathName().toStdString();
    fs::openForOverwriteLinked(temporaryPath);

    ConvertedStream source(*reader, frames, spec);
    auto result =
        writeTemporaryFile(juce::File(core::utf8(temporaryPath)), destination, source, outputFrames, spec, options);

    const auto destinationPath = destination.getFullPathName().toStdString();
    if (result.ok && !fs::renameReplacing(temporaryPath, destinationPath))
        result = failure("Could not put the finished file at " + destinationPath + ".");
    if (!result.ok)
        fs::removeFile(temporaryPath);
    return result;
}

juce::File tempFileFor(const juce::File& destination)
{
    return destination.getSiblingFile(destination.getFileNameWithoutExtension() + ".bt6export.tmp");
}

void deleteTempFileFor(const juce::File& destination)
{
    fs::removeFile(tempFileFor(destination).getFullPathName().toStdString());
}

} // namespace bt6::standalone
