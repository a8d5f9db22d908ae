#pragma once

#include "ara/model/SourceAccess.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

namespace bt6::ara {

/// Reads an audio source from the host as a JUCE reader of floats. It fails while the host has not enabled sample
/// access, and for good once the source is gone or its signal has changed since it was opened.
///
/// Not the audio thread. A read may wait for a change of the document to finish.
class SourceReader : public juce::AudioFormatReader {
public:
    explicit SourceReader(std::shared_ptr<SourceAccess> access);

    bool isValid() const noexcept { return access->isValid(openedRevision); }

    bool readSamples(int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer,
                     juce::int64 startSampleInFile, int numSamples) override;

private:
    std::shared_ptr<SourceAccess> access;
    const std::uint64_t openedRevision;
};

} // namespace bt6::ara
