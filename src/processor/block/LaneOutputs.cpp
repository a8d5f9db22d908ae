/*
 * Maps each lane to the position of its stereo pair among the block's channels, and clears those
 * pairs before anything is rendered into them.
 */
#include "processor/block/LaneOutputs.h"

#include "dsp/strip/BlockLevel.h"

namespace bt6 {

void LaneOutputs::refresh(const juce::AudioProcessor::BusesLayout& layout)
{
    int bus = 1, next = 2;
    for (int& first : firstChannels) {
        const int channels = layout.getNumChannels(false, bus++);
        // A bus that is not stereo gives its lane no output, yet its channels still count: lane
        // buses of 2, 1 and 2 channels give 2, none and 5.
        first = channels == 2 ? next : none;
        next += channels;
    }
}

int LaneOutputs::enabledCount() const noexcept
{
    return core::laneCount - static_cast<int>(std::ranges::count(firstChannels, none));
}

void LaneOutputs::silence(juce::AudioBuffer<float>& buffer) const noexcept
{
    std::array<float*, 2 * core::laneCount> channels{};
    std::size_t count = 0;
    for (int lane = 0; lane < core::laneCount; ++lane)
        if (const auto output = outputOf(buffer, lane); !output.empty()) {
            channels[count++] = output.left.data();
            channels[count++] = output.right.data();
        }
    dsp::fillPositiveZero(std::span(channels).first(count), static_cast<std::size_t>(buffer.getNumSamples()));
}

} // namespace bt6
