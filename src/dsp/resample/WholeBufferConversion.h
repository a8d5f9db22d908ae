#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>

// Rate conversion of whole tracks, for the analysis jobs.
//
// Both functions return false and leave `output` alone when the rates are equal: the caller then reads the input as it
// is. Otherwise `output` gets the first two channels at round(length * toRate / fromRate) samples. Another thread may
// set `cancel` (which may be null); the conversion then stops part-way and still returns true.

namespace bt6::dsp {

/// With the windowed-sinc resampler.
bool resampleWholeBuffer(const juce::AudioBuffer<float>& input, double fromRate, double toRate,
                         juce::AudioBuffer<float>& output, const std::atomic<bool>* cancel = nullptr);

/// With the faster Lagrange converter.
bool lagrangeResampleWholeBuffer(const juce::AudioBuffer<float>& input, double fromRate, double toRate,
                                 juce::AudioBuffer<float>& output, const std::atomic<bool>* cancel = nullptr);

} // namespace bt6::dsp
