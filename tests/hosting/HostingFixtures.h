#pragma once

#include "support/PrivateHome.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace bt6::test {

/// The bundles that the build makes for these tests.
inline juce::File testPlugin(const std::string& name)
{
    return juce::File(buildPath("test-plugins/" + name + ".vst3"));
}

inline juce::File toneSynthBundle()
{
    return testPlugin("Test Tone Synth");
}

/// The test synth as the scanner would describe it.
inline juce::PluginDescription toneSynthDescription(const juce::File& bundle = toneSynthBundle())
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile(found, bundle.getFullPathName());
    return found.isEmpty() ? juce::PluginDescription() : *found.getFirst();
}

} // namespace bt6::test
