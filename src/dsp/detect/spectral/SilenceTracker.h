#pragma once

#include "dsp/strip/BlockLevel.h"

#include <cstdint>
#include <optional>
#include <span>

namespace bt6::dsp {

/// Follows the runs of digital silence in the analysis signal. A sharp attack right after one is a hit whatever its
/// onset strength: it comes from a programmed or edited track, where nothing else sounds.
class SilenceTracker {
public:
    enum class Start { InSound, AfterLongSilence, AfterLeadingSilence };

    /// `filterLead` is how many samples early the decimator lets a sound begin.
    void prepare(float analysisRate, int filterLead) noexcept;
    void reset() noexcept { runs = {}; }

    /// Starts as if after this many silent samples. Unless they `openTheStream`, something sounded before them.
    void startAfter(std::int64_t silentSamples, bool openTheStream) noexcept
    {
        runs = {.samplesSeen = silentSamples, .zeros = silentSamples + (openTheStream ? 0 : 1)};
    }

    void push(float sample) noexcept
    {
        if (sample == 0.0f)
            ++runs.zeros;
        else if (runs.zeros > 0)
            endRun();
        ++runs.samplesSeen;
    }

    /// `push` of each sample in turn; a stretch of zeros only lengthens the run it is in. `knownSilent`: the samples
    /// are known to be +0.
    void push(std::span<const float> samples, bool knownSilent = false) noexcept
    {
        if (knownSilent || isSilent(samples)) {
            runs.zeros += std::ssize(samples);
            runs.samplesSeen += std::ssize(samples);
            return;
        }
        for (const float sample : samples)
            push(sample);
    }

    /// How the event at `onset` starts. The window ends with the newest sample.
    Start startOf(std::span<const float> window, int onset, float peak) const noexcept;

    std::int64_t samplesSeen() const noexcept { return runs.samplesSeen; }

private:
    /// Each end is the index of the first sample that sounds.
    struct Runs {
        std::int64_t samplesSeen = 0;
        std::int64_t zeros = 0;
        std::optional<std::int64_t> longSilenceEnd;
        std::optional<std::int64_t> leadingSilenceEnd;
    };

    void endRun() noexcept;

    int longSilence = 0;
    int maxRiseTime = 0;
    Runs runs;
};

} // namespace bt6::dsp
