#pragma once

#include "format/model/SmplEntry.h"
#include "import/AutoTrim.h"

#include <functional>
#include <limits>

namespace bt6::lib {

/// How hard a sample was struck. Levels are in dB below full scale, over all channels.
struct Analysis {
    static constexpr int currentVersion = 1;
    static constexpr double absent = -std::numeric_limits<double>::infinity();

    int version = currentVersion;
    bool measured = false;
    bool hasLevel = false; ///< false for silence
    bool failed = false;
    double level = absent;      ///< RMS of the first 30 ms of the attack
    std::uint64_t position = 0; ///< the frame of the sample at which the attack starts
    double peakDb = absent;     ///< these three are not stored in a set
    double bodyDb = absent;     ///< RMS of the first 150 ms
    double wholeDb = absent;    ///< RMS of the playback region

    bool isValid() const { return measured && !failed && version == currentVersion; }
    bool operator==(const Analysis&) const = default;
};

/// Measures the playback region of interleaved audio. It fails when the region is empty or it is cancelled.
Analysis measureAttack(std::span<const float> interleaved, int channels, int sampleRate, trim::FrameRange region,
                       const std::function<bool()>& cancelled = {});

/// Stores a valid analysis in the entry, together with what it was measured on; removes any earlier one.
void writeAnalysisKey(fmt::SmplEntry& entry, const Analysis& analysis);

/// The stored analysis if the entry's audio and region are still what was measured; else one that is not `measured`.
Analysis readAnalysisKey(const fmt::SmplEntry& entry);

} // namespace bt6::lib
