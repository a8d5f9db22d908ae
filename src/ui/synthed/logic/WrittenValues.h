#pragma once

#include "params/lane/LaneSynthState.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace bt6::ui::synthed::logic {

/// A parameter holds a value only as closely as its normalised range allows. Where a field of a record read from the
/// parameters is a short decimal away, and the parameter holds that decimal exactly as it holds the field, the decimal
/// is what was written: a recipe written and read back is the recipe again. Message thread.
state::LaneSynthState withWrittenValues(const juce::AudioProcessorValueTreeState&, int lane, state::LaneSynthState read);

} // namespace bt6::ui::synthed::logic
