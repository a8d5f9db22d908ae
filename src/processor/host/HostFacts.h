#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>

namespace bt6 {

/// What the log notes of a host that could bind the instance to its document when the editor opens.
struct HostNote {
    int majorVersion = -1; ///< -1 when the host did not say
    juce::String text;
};

/// The program that an instance runs in.
struct HostFacts {
    juce::AudioProcessor::WrapperType wrapper = juce::AudioProcessor::wrapperType_Undefined;
    juce::String programPath;
    juce::String description;
    bool isReaper = false;
    bool offersTrackBinding = false; ///< a host that can hand an instance whole tracks of its document

    static HostFacts detect(juce::AudioProcessor::WrapperType wrapper);

    bool isStandalone() const noexcept { return wrapper == juce::AudioProcessor::wrapperType_Standalone; }
    bool isVst3() const noexcept { return wrapper == juce::AudioProcessor::wrapperType_VST3; }
    bool isAax() const noexcept { return wrapper == juce::AudioProcessor::wrapperType_AAX; }

    /// Nothing for a host that cannot bind instances to its tracks. `versionText` is the host's own, or empty.
    std::optional<HostNote> noteAtEditorOpen(const juce::String& versionText) const;

    /// A few VST3 hosts refuse an effect whose extra outputs start switched on.
    bool allowsLaneOutputsByDefault() const;
};

} // namespace bt6
