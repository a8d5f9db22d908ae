#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

/// Last-write times to the millisecond, which the telemetry folder's ages are counted in. Not the audio thread.
namespace bt6::telem {

/// 0 when nothing is there.
std::int64_t lastWriteMs(const juce::File& file);

/// Sets the last-write time to `wallMillis`, the caller's now.
bool touchFile(const juce::File& file, std::int64_t wallMillis);

} // namespace bt6::telem
