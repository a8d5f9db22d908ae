#pragma once

#include "format/head/AudioMeasurement.h"

namespace bt6::fmt {

/// What a head read has cost.
struct Qub6HeadIo {
    std::uint64_t bytes = 0;
    std::uint32_t reads = 0;
};

/// Describes a set from its first 64 KiB, and from its directory only if it is signed or measured. Never reads audio.
/// A signed set whose directory, measurements or signature are broken is not refused but marked as modified.
/// Any thread.
Result<lib::AudioMeasurement> readQub6Head(const std::string& path, Qub6HeadIo* tally = nullptr,
                                           const lib::DescriptorInterpreter* interpreter = nullptr);

} // namespace bt6::fmt
