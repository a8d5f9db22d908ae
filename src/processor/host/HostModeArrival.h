#pragma once

#include "processor/ProcessorContext.h"

namespace bt6 {

/// A VST3 host hands a parameter that it set over with its next block, on the thread that renders it, before the
/// block begins. Input Mode that arrives so while the host plays counts the host as playing at once: the message
/// thread, which may take the mode in before that block reaches the engine, then holds the latency that the play
/// began with, as it does for a mode that arrives during a play. It hears of the mode before the value that the
/// lanes read changes, so no tick can see the mode without the play.
class HostModeArrival final : private juce::AudioProcessorParameter::Listener {
public:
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

private:
    /// Any thread.
    void parameterValueChanged(int, float) override;
    void parameterGestureChanged(int, bool) override {}

    ProcessorContext& context;
    juce::AudioProcessorParameter& mode;
};

} // namespace bt6
