#pragma once

#include "dsp/resample/Resampler.h"

#include <array>
#include <optional>

namespace bt6::dsp {

/// A rate in Hz as the converters take it: rounded, at least 1.
int wholeRate(double rate) noexcept;

/// Two channels of `Resampler` for callers that ask for an exact number of outputs. Not the audio thread.
class StereoResampler {
public:
    static constexpr int channelCount = 2;

    /// Starts a stream.
    void configure(double fromRate, double toRate);

    /// How much more input the channel needs before `count` further outputs can be taken.
    std::int64_t inputNeeded(int channel, std::int64_t count) const noexcept;

    void feed(int channel, std::span<const float> input);
    void feedSilence(int channel, std::int64_t count);

    /// Fills `output` with the channel's next samples, and with silence where too little was fed.
    void take(int channel, std::span<float> output);

private:
    struct Channel {
        std::optional<Resampler> resampler;
        std::vector<float> queue;
        std::size_t readIndex = 0;
        std::int64_t fed = 0;
        std::int64_t taken = 0;
    };

    std::int64_t from = 1;
    std::int64_t to = 1;
    int half = 0;
    std::array<Channel, channelCount> channels;
};

} // namespace bt6::dsp
