#pragma once

#include "dsp/reverb/IrCache.h"

namespace bt6::reverb {

/// Reads an impulse response from a WAV or AIFF file; a mono one serves both sides. Not the audio thread.
fmt::Result<fmt::IrWav> loadIrWav(const std::string& path);

} // namespace bt6::reverb
