/*
 * Sets the rates capture works at; a decimation of 2 turns 44100 Hz into 22050 and doubles a
 * column's frames.
 */
#pragma once

#include "dsp/detect/TrackerRecords.h"

namespace bt6::engine {

struct CaptureConfig {
    int sampleRate = 44100;
    int blockSize = 2048;
    int decimation = 1;

    float analysisRate() const noexcept { return static_cast<float>(sampleRate) / static_cast<float>(decimation); }
    int columnFrames() const noexcept { return dsp::hopLength * decimation; }
};

} // namespace bt6::engine
