#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace bt6 {

/// The program that an instance runs in.
struct HostFacts {
    juce::AudioProcessor::WrapperType wrapper = juce::AudioProcessor::wrapperType_Undefined;
    juce::String programPath;
    juce::String description;
    bool isReaper = false;

    static HostFacts detect(juce::AudioProcessor::WrapperType wrapper);

    bool isStandalone() const noexcept { return wrapper == juce::AudioProcessor::wrapperType_Standalone; }
    bool isVst3() const noexcept { return wrapper == juce::AudioProcessor::wrapperType_VST3; }
    bool isAax() const noexcept { return wrapper == juce::AudioProcessor::wrapperType_AAX; }

    /// A few VST3 hosts refuse an effect whose extra outputs start switched on.
    bool allowsLaneOutputsByDefault() const;
};

} // namespace bt6
