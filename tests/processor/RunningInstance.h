#pragma once

#include "processor/Brontal6AudioProcessor.h"
#include "support/ManualClock.h"
#include "support/gui/PluginHost.h"

namespace bt6::test {

/// A processor in a small host, with a clock that the test moves.
struct RunningInstance {
    static constexpr int rate = 44100, blockSize = 512, lookahead = 3528;

    explicit RunningInstance(Extensions extensions = {})
        : host(std::make_unique<Brontal6AudioProcessor>(std::move(extensions), clock))
    {}

    void set(std::string_view id, float value) { params::setValueNotifying(context.parameters, id, value); }

    /// Stops the transport for a block, and lets the timer see it.
    void stop()
    {
        const juce::ScopedValueSetter stopped(host.playing, false);
        host.play(Signal(blockSize));
        processor.timerCallback();
    }

    ManualClock clock;
    PluginHost host;
    Brontal6AudioProcessor& processor = static_cast<Brontal6AudioProcessor&>(host.plugin());
    ProcessorContext& context = processor.context();
};

} // namespace bt6::test
