#pragma once

#include "core/Result.h"
#include "dsp/reverb/ResampledIr.h"

#include <string>

// The ".morph" file; docs/formats.md has its layout. Not for the audio thread.

namespace bt6::reverb {

/// Short stereo impulses that lend a sound another body. A lane's eight variations use the first four.
struct MorphBank {
    int sampleRate = 0;
    std::vector<ResampledIr> items; ///< both sides of an item have one length

    ResampledMorphBank resampledTo(int rate) const;
};

fmt::Result<MorphBank> readMorphBank(const std::string& path);

/// Replaces the file in one step.
fmt::Result<fmt::Unit> writeMorphBank(const std::string& path, const MorphBank& bank);

} // namespace bt6::reverb
