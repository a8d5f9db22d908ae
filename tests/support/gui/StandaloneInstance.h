#pragma once

#include "drums/Sets.h"
#include "import/AudioFileReader.h"
#include "processor/Brontal6AudioProcessor.h"
#include "processor/standalone/StandaloneWorkflow.h"
#include "support/MessageLoop.h"
#include "support/Signals.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace bt6::test {

/// A processor as the standalone program makes it, with no audio device.
inline std::unique_ptr<Brontal6AudioProcessor> makeStandaloneInstance(const core::Clock& clock = core::systemClock(),
                                                                      Extensions extensions = {})
{
    juce::AudioProcessor::setTypeOfNextNewPlugin(juce::AudioProcessor::wrapperType_Standalone);
    auto processor = std::make_unique<Brontal6AudioProcessor>(std::move(extensions), clock);
    juce::AudioProcessor::setTypeOfNextNewPlugin(juce::AudioProcessor::wrapperType_Undefined);
    processor->disableNonMainBuses();
    return processor;
}

/// What an export wrote, read back.
struct ExportedAudio {
    juce::String failure = "no answer"; ///< the workflow's reason; empty when the export finished
    Signal interleaved;                  ///< empty unless it finished
    int sampleRate = 0;
    int channels = 0;
};

/// Exports the loaded recording as the export button does and waits for the answer.
inline ExportedAudio exportRecording(StandaloneWorkflow& workflow, const juce::File& destination)
{
    ExportedAudio exported;
    bool answered = false;
    workflow.standaloneExport(destination, [&](ExportOutcome, const juce::String& text) {
        exported.failure = text;
        answered = true;
    });
    pumpUntil([&] { return answered; });
    if (const auto wav = core::readAudioFile(destination.getFullPathName().toStdString()); wav && answered) {
        exported.interleaved = wav->toFloat();
        exported.sampleRate = wav->sampleRate;
        exported.channels = wav->channels;
    }
    return exported;
}

/// A 24-bit WAV file with the signal in every channel.
inline juce::File writeRecording(const std::string& path, const Signal& mono, int sampleRate, int channels)
{
    Signal interleaved;
    for (const float sample : mono)
        interleaved.insert(interleaved.end(), static_cast<std::size_t>(channels), sample);
    return juce::File(drums::writeWav(path, lib::WavData::fromFloat(interleaved, channels, sampleRate, 24)));
}

/// `file` with the 32-bit field `offset` bytes after the first `chunk` tag set to `value`: a header that lies.
inline juce::File withField(const juce::File& file, std::string_view chunk, std::size_t offset, std::uint32_t value)
{
    juce::MemoryBlock block;
    file.loadFileAsData(block);
    std::string bytes(static_cast<const char*>(block.getData()), block.getSize());
    const auto at = bytes.find(chunk) + offset;
    for (int shift = 0; shift < 32; shift += 8)
        bytes[at + static_cast<std::size_t>(shift / 8)] = static_cast<char>(value >> shift);
    file.replaceWithData(bytes.data(), bytes.size());
    return file;
}

} // namespace bt6::test
