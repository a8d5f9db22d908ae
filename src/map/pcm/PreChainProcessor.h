#pragma once

#include "dsp/strip/ChannelStrip.h"

namespace bt6::map {

/// What a lane does to its input ahead of detection: gate, EQ and shaper. A copy goes on exactly as the original would.
class PreChainProcessor {
public:
    static bool isActive(const dsp::ChannelStripSettings& settings) noexcept
    {
        return settings.gate.on || settings.preEq.on || settings.preShaper.on;
    }

    PreChainProcessor(dsp::ChannelStripSettings settings, double rate) noexcept
    {
        strip.setSampleRate(rate > 0.0 ? rate : fallbackRate);
        strip.configure(settings);
    }

    /// In place.
    void processBlock(std::span<float> left, std::span<float> right) noexcept { strip.processPreChain(left, right); }

private:
    static constexpr double fallbackRate = 44100.0;

    dsp::ChannelStrip strip;
};

} // namespace bt6::map
