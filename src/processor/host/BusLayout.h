#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace bt6 {

/// One input, mono or stereo; the main output, which may be mono only for a mono input; and six lane outputs, each
/// stereo or off.
bool isSupportedLayout(const juce::AudioProcessor::BusesLayout& layout);

void traceRefusedLayout(const juce::AudioProcessor::BusesLayout& layout);

} // namespace bt6
