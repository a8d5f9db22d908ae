#pragma once

#include "drums/Sets.h"
#include "processor/Brontal6AudioProcessor.h"
#include "support/Signals.h"

namespace bt6::test {

/// A processor as the standalone program makes it, with no audio device.
inline std::unique_ptr<Brontal6AudioProcessor> makeStandaloneInstance()
{
    juce::AudioProcessor::setTypeOfNextNewPlugin(juce::AudioProcessor::wrapperType_Standalone);
    auto processor = std::make_unique<Brontal6AudioProcessor>();
    juce::AudioProcessor::setTypeOfNextNewPlugin(juce::AudioProcessor::wrapperType_Undefined);
    processor->disableNonMainBuses();
    return processor;
}

/// A 24-bit WAV file with the signal in every channel.
inline juce::File writeRecording(const std::string& path, const Signal& mono, int sampleRate, int channels)
{
    Signal interleaved;
    for (const float sample : mono)
        interleaved.insert(interleaved.end(), static_cast<std::size_t>(channels), sample);
    return juce::File(drums::writeWav(path, lib::WavData::fromFloat(interleaved, channels, sampleRate, 24)));
}

} // namespace bt6::test
