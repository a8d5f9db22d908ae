#pragma once

#include "dsp/detect/TrackerRecords.h"

#include <cstdint>
#include <optional>

namespace bt6::dsp {

/// Tells the spectral tracker's second hit on one stroke from the next stroke.
///
/// A ring that swells before a stroke can take the tracker's onset search when the stroke's attack comes late in its
/// window: the hit is then placed on the swell, and its dead time, counted from there, runs out before the stroke is
/// picked again with its own attack. A hit whose onset lies within the retrigger time of the last one's, where that
/// one's loudest sound already was, is that stroke found again, and belongs where it begins.
///
/// One thread at a time; nothing allocates.
class StrokeFoundAgain {
public:
    /// The retrigger time in input samples, as the tracker's settings give it.
    static std::int64_t retriggerSamples(float retriggerMs, float sampleRate) noexcept
    {
        return static_cast<std::int64_t>(retriggerMs / 1000.0f * sampleRate);
    }

    void reset() noexcept { last.reset(); }

    /// Takes the next hit that the tracker accepted, queued ones aside, with its analysis window at `factor` input
    /// samples a sample. Returns the position of the last one where this one is the same stroke found again.
    std::optional<std::int64_t> take(const CaptureRecord& capture, int factor, std::int64_t retrigger) noexcept;

private:
    struct Stroke {
        std::int64_t position = 0;
        std::int64_t onset = 0;
        std::int64_t peak = 0; ///< the loudest sample of its window from its onset on
    };

    std::optional<Stroke> last;
};

} // namespace bt6::dsp
