/*
 * Checks whether a proposed bus layout is one the plug-in takes, and logs a refused one. Both
 * paths first reduce a channel set to one of four classes, so the rule and the log use the same
 * terms. Output bus 0 is the main output, and the lanes follow it.
 */
#include "processor/host/BusLayout.h"

#include "core/Lane.h"
#include "core/log/Log.h"

namespace bt6 {

namespace {

using Layout = juce::AudioProcessor::BusesLayout;

enum class ChannelSetClass { Disabled, Mono, Stereo, Other };
using enum ChannelSetClass;

constexpr std::uint16_t refusedLayoutTrace = 0x0105;

ChannelSetClass classifyChannelSet(const juce::AudioChannelSet& set)
{
    if (set.isDisabled())
        return Disabled;
    return set == juce::AudioChannelSet::mono() ? Mono : set == juce::AudioChannelSet::stereo() ? Stereo : Other;
}

int countLaneOutputs(const Layout& layout, ChannelSetClass wanted)
{
    int count = 0;
    for (int bus = 1; bus < layout.outputBuses.size(); ++bus)
        count += classifyChannelSet(layout.outputBuses[bus]) == wanted;
    return count;
}

} // namespace

bool isSupportedLayout(const Layout& layout)
{
    // Comes first, so that bus 0 exists on both sides below.
    if (layout.inputBuses.size() != 1 || layout.outputBuses.size() != 1 + core::laneCount)
        return false;

    const auto input = classifyChannelSet(layout.inputBuses[0]);
    const auto output = classifyChannelSet(layout.outputBuses[0]);
    const bool mainPairFits = input == Mono ? output == Mono || output == Stereo : input == Stereo && output == Stereo;
    // With six lanes, four stereo, one off and one mono add up to 5, so the layout is refused.
    return mainPairFits && countLaneOutputs(layout, Stereo) + countLaneOutputs(layout, Disabled) == core::laneCount;
}

void traceRefusedLayout(const Layout& layout)
{
    // An index past the end of a juce::Array gives a default element, so a layout without buses is
    // logged as disabled.
    log::trace(refusedLayoutTrace,
               {layout.inputBuses.size(), classifyChannelSet(layout.inputBuses[0]), layout.outputBuses.size(),
                classifyChannelSet(layout.outputBuses[0]), countLaneOutputs(layout, Stereo),
                countLaneOutputs(layout, Disabled), countLaneOutputs(layout, Mono) + countLaneOutputs(layout, Other)});
}

} // namespace bt6
