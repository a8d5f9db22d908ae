#pragma once

#include "params/Catalogue.h"

#include <juce_audio_processors/juce_audio_processors.h>

/// The catalogue as the parameter objects that hosts see.
namespace bt6::params {

/// One group for each lane, then the globals.
juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

std::unique_ptr<juce::RangedAudioParameter> makeParameter(const ParamSpec& spec);

/// A speed in semitones as a whole percentage, and back from any text.
juce::String speedToText(float semitones, int maximumLength = 0);
float speedFromText(const juce::String& text);

} // namespace bt6::params
