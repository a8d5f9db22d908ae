#pragma once

#include "processor/ProcessorContext.h"

#include <atomic>
#include <cstdint>

namespace bt6 {

/// A VST3 host hands a parameter that it set over with its next block, on the thread that renders it, before the
/// block begins. Input Mode that arrives so while the host plays counts the host as playing at once: the message
/// thread, which may take the mode in before that block reaches the engine, then holds the latency that the play
/// began with, as it does for a mode that arrives during a play. It hears of the mode before the value that the
/// lanes read changes, so no tick can see the mode without the play.
///
/// The lanes change families on the message thread. A bounce whose mode came so from the other family waits for
/// that, so that it plays as it would had the mode been there before it began.
class HostModeArrival final : private juce::AudioProcessorParameter::Listener {
public:
    /// Any thread. How often a block waited, counted by the thread that renders.
    struct Counts {
        std::atomic<std::int32_t> waits{0};
    };

    /// Message thread. Before any block; the context must outlive it.
    explicit HostModeArrival(ProcessorContext& shared);
    ~HostModeArrival() override;
    HostModeArrival(const HostModeArrival&) = delete;
    HostModeArrival& operator=(const HostModeArrival&) = delete;

    /// Open on the thread that applies a saved state: the mode that it sets comes with no block.
    class Restoring {
    public:
        Restoring() noexcept;
        ~Restoring();
        Restoring(const Restoring&) = delete;
        Restoring& operator=(const Restoring&) = delete;
    };

    /// Audio thread. At the start of each block of the host's, once the engine knows whether it plays: holds a bounce
    /// until the lanes hold the family of the mode that it plays in. Lets go of the callback lock while it waits; a
    /// message thread that does not take the mode in for ten seconds is not waited for again until it has.
    void waitForLanes(bool playing) noexcept;

    const Counts& counts() const noexcept { return counted; }

private:
    /// Any thread.
    void parameterValueChanged(int, float) override;
    void parameterGestureChanged(int, bool) override {}

    ProcessorContext& context;
    juce::AudioProcessorParameter& mode;
    Counts counted;
    bool gaveUp = false; ///< audio thread
};

} // namespace bt6
