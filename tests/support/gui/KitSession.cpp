/*
 * Builds a plug-in state in kit mode and bounces a signal through a host, sorting the result by
 * lane. bounceKit pads the input by the reported latency, renders it offline, then takes that
 * latency off both note times and audio, so hits and outputs line up with the caller's input. The
 * state is not applied here: a caller restores it into the host before bouncing.
 */
#include "support/gui/KitSession.h"

#include "support/PrivateHome.h"
#include "support/gui/StateBytes.h"

namespace bt6::test {

namespace {

// Several notes may share a lane, as 42, 44 and 46 do. A note outside this table makes the at() in
// bounceKit throw.
const std::map<int, core::Lane> laneOfNote{{36, core::Lane::Kick}, {38, core::Lane::Snare}, {42, core::Lane::Hat},
                                           {44, core::Lane::Hat},  {46, core::Lane::Hat},   {41, core::Lane::Toms},
                                           {45, core::Lane::Toms}, {47, core::Lane::Toms},  {50, core::Lane::Toms},
                                           {51, core::Lane::Ride}, {49, core::Lane::Crash}};

} // namespace

juce::MemoryBlock starterKitState(std::map<std::string, float> parameters)
{
    constexpr float kitMode = 2.0f;
    // Replaces an "input.mode" that the caller passed in.
    parameters["input.mode"] = kitMode;

    std::map<int, std::string> sets;
    // The order of the names sets the lane numbers, counted from 0, so it has to follow
    // core::Lane.
    for (int lane = 0; const std::string name : {"Bass Drums/Starter Kick", "Snare Drums/Starter Snare", "Hi-Hats/Starter Hi-Hat",
                                   "Toms/Starter Toms", "Cymbals/Starter Ride", "Cymbals/Starter Crash"})
        sets[lane++] = buildPath("Resources/Qub Files/" + name + ".qub");
    return stateOf({parametersChunk(parameters), laneSetsChunk(sets)});
}

KitBounce bounceKit(PluginHost& host, const Signal& input, double sampleRate, std::chrono::milliseconds messageThreadLate)
{
    // Buses are enabled before prepare, and the latency is read after it, when the plug-in knows
    // its rate.
    host.plugin().enableAllBuses();
    host.prepare(sampleRate, 1024, true);
    const int latency = host.plugin().getLatencySamples();
    Signal padded = input;
    // The added zeros push the last input samples out through the latency; without them the end
    // would be missing.
    padded.resize(input.size() + static_cast<std::size_t>(latency));

    const Rendered rendered = host.bounce(padded, messageThreadLate);

    KitBounce bounce;
    for (const NoteOn on : noteOnsOf(rendered.midi))
        bounce.hits[laneOfNote.at(on.note)].push_back(on.time - latency);
    for (int lane = 0; lane < core::laneCount; ++lane) {
        // Channels 0 and 1 are passed over and each lane takes a stereo pair: lane 0 is read from
        // channel 2, lane 3 from channel 8.
        const Signal& left = rendered.channels.at(static_cast<std::size_t>(2 + 2 * lane));
        bounce.outputs[lane].assign(left.begin() + latency, left.end());
    }
    return bounce;
}

} // namespace bt6::test
