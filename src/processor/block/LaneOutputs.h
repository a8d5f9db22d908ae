#pragma once

#include "processor/block/Block.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace bt6 {

/// The six direct outputs: where each lies in a block's channels. They carry sound only while the lanes hear stems.
/// Audio thread. Exceptions say so.
class LaneOutputs {
public:
    /// Not the audio thread. With it held out. The channels are counted as if the main output were stereo, which it
    /// is by the time a block is rendered.
    void refresh(const juce::AudioProcessor::BusesLayout& layout);
    int enabledCount() const noexcept;

    /// Absent for a lane whose output is off.
    engine::StereoSpan outputOf(juce::AudioBuffer<float>& buffer, int lane) const noexcept
    {
        return channelPair(buffer, firstChannels[static_cast<std::size_t>(lane)]);
    }

    void silence(juce::AudioBuffer<float>& buffer) const noexcept;

private:
    static constexpr int none = -1;

    core::PerLane<int> firstChannels{none, none, none, none, none, none};
};

} // namespace bt6
