#pragma once

#include "params/InputMode.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace bt6 {

/// What the processor was last prepared for. A host resets the plug-in and prepares it again with the very same setting
/// at a device restart, a re-activation or a jump of its own; where its transport plays on across that, nothing needs
/// preparing afresh, and the lanes go on hearing the take with what they have learnt of it. A mode chosen since comes
/// in with a prepare, so it is part of the setting.
struct PreparedSetting {
    double sampleRate = 0.0;
    int blockSize = 0; ///< the largest
    bool offline = false;
    juce::AudioProcessor::BusesLayout layout;
    params::InputMode mode = params::InputMode::Drum;

    bool operator==(const PreparedSetting&) const = default;
};

} // namespace bt6
