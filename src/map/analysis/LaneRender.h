#pragma once

#include "map/analysis/AnalyzeLane.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>

// The analysis of a lane as the background jobs run it: with a ring of its own and a flag that stops it.

namespace bt6::map {

class MapSession;

struct PreChainResult {
    LaneResults lanes;
    std::unique_ptr<core::SerialRing> windowRing; ///< that the serials in `lanes` refer to; may be null
    bool failed = false;                          ///< it was stopped, and the ring is gone
};

struct RenderOptions {
    /// Only the windows and tails at the input's listed positions are wanted, and the ring holds just those.
    bool useList = false;
    std::uint64_t ringBytes = 64 << 20;        ///< otherwise
    const std::atomic<bool>* cancel = nullptr; ///< set by another thread
    fn::Fn<void(double fraction)> progress;
};

/// False when it was stopped.
bool renderLanePreChain(PcmSource& source, int lane, const AnalysisInput& input, const RenderOptions& options,
                        PreChainResult& result);

/// The same over the first two channels of a buffer, which is converted when the rates differ.
bool renderLanePreChainFromBuffer(const juce::AudioBuffer<float>& buffer, double bufferRate, double analysisRate,
                                  int lane, const AnalysisInput& input, const RenderOptions& options,
                                  PreChainResult& result);

/// `measureArticulations` over the first two channels of a buffer at the analysis rate, heard through the lane's
/// pre-chain as its pass hears them. Message thread.
int measureArticulationsInBuffer(MapSession& session, int lane, const juce::AudioBuffer<float>& buffer,
                                 const AnalysisInput& input);

} // namespace bt6::map
