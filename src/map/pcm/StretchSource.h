#pragma once

#include "core/Fn.h"
#include "core/RangeSet.h"
#include "map/pcm/PcmSource.h"

#include <atomic>

namespace bt6::map::finish {

enum class PullStatus : int { Failed = 0, Delivered = 1, NotYet = 2 };

/// Fills `frames` with interleaved stereo from a track position on. It may deliver fewer than `count`.
/// `cancel` may be null.
using AudioPull = fn::Fn<PullStatus(std::int64_t start, std::int64_t count, std::vector<float>& frames,
                                    const std::atomic<bool>* cancel)>;

/// A stretch of a lane's audio, pulled in blocks. After the first pull that fails it is silent for good.
class StretchSource final : public PcmSource {
public:
    /// `audio` must outlive it.
    StretchSource(const AudioPull& audio, core::Range stretch, const std::atomic<bool>* cancelFlag) noexcept
        : pull(audio), window(stretch), cancel(cancelFlag)
    {}

    std::int64_t lengthSamples() const override { return window.length(); }
    int numChannels() const override { return 2; }
    bool failed() const noexcept { return hasFailed; }

private:
    void readInside(int channel, std::int64_t start, std::span<float> dest) override;
    bool load(std::int64_t blockStart);

    const AudioPull& pull;
    core::Range window;
    const std::atomic<bool>* cancel;
    core::Range cached; ///< the frames in `blockCache`
    std::vector<float> blockCache;
    std::vector<float> pulled;
    bool hasFailed = false;
};

} // namespace bt6::map::finish
