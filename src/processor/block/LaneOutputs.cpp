#include "processor/block/LaneOutputs.h"

namespace bt6 {

void LaneOutputs::refresh(const juce::AudioProcessor::BusesLayout& layout)
{
    int bus = 1, next = 2;
    for (int& first : firstChannels) {
        const int channels = layout.getNumChannels(false, bus++);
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
    for (int lane = 0; lane < core::laneCount; ++lane)
        outputOf(buffer, lane).clear();
}

} // namespace bt6
