/*
 * Sends rendered drum tracks and MIDI notes through a hosted plugin and checks the audio, the
 * notes and the latency that come back. Each test builds its own hosts, restores a state where it
 * needs one, then prepares and plays. A decaying 9 kHz tone in the snare set marks replaced hits,
 * and expected positions are input frames plus the plugin's latency.
 */
#include "drums/Sets.h"
#include "drums/Track.h"
#include "params/Catalogue.h"
#include "params/InputMode.h"
#include "support/MessageLoop.h"
#include "support/PrivateHome.h"
#include "support/gui/NoteOns.h"
#include "support/gui/PluginHost.h"
#include "support/gui/StateBytes.h"

#include <gtest/gtest.h>

namespace bt6::test {

namespace {

// An int, because it also counts samples: rate / 5 is 8820 samples or 0.2 s, and Signal(rate)
// lasts one second.
constexpr int rate = 44100;

/// A snare set whose one sample is a tone that no drum has, so that the replacement can be told from the input.
constexpr double toneHz = 9000.0;

juce::MemoryBlock stateWithTone(const std::map<std::string, float>& parameters)
{
    auto tone = sine(rate / 5, toneHz, rate, 0.5f);
    // The gain shrinks with each sample, to about 0.61 after 1000 samples and 0.012 at the end.
    for (float gain = 1.0f; float& sample : tone)
        sample *= gain *= 0.9995f;
    const auto path = drums::writeSet(scratchPath("tone.qub"), drums::makeSetOf({tone}));
    return stateOf({parametersChunk(parameters), laneSetsChunk({{core::Lane::Snare, path}})});
}

double toneAt(const Signal& output, std::int64_t frame)
{
    // Measures about 23 ms from `frame` on. The frame must not be negative, as the cast would turn
    // it into a huge offset.
    return amplitudeAt(std::span(output).subspan(static_cast<std::size_t>(frame), 1000), toneHz, rate);
}

} // namespace

TEST(Playback, AFreshInstanceShowsItsParametersAndBusesAndGivesItsInputBack)
{
    PluginHost host;
    host.plugin().enableAllBuses();
    host.prepare(rate, 512);
    auto& plugin = host.plugin();

    // The wrapper adds a bypass switch, and stand-ins for MIDI controllers that cannot be automated.
    const auto isOurs = [&](auto* parameter) {
        return parameter->isAutomatable() && parameter != plugin.getBypassParameter();
    };
    EXPECT_EQ(std::ranges::count_if(plugin.getParameters(), isOurs), 1254);
    EXPECT_EQ(plugin.getName(), "Brontal 6");

    juce::StringArray outputs;
    for (int bus = 0; bus < plugin.getBusCount(false); ++bus)
        outputs.add(plugin.getBus(false, bus)->getName());
    EXPECT_EQ(outputs.joinIntoString(","), "Main Mix,Kick,Snare,Hi-Hat,Toms,Ride,Crash");

    const auto input = drums::renderTrack(drums::snarePart(1, 120.0), rate).mix;
    const auto output = host.play(input);
    EXPECT_EQ(plugin.getLatencySamples(), 3528);
    // With no set loaded the main bus must be the input itself, 3528 samples (80 ms) late.
    EXPECT_LT(errorDb(output.channels[0], delayed(input, 3528)), -100.0);
    EXPECT_TRUE(output.midi.isEmpty());
}

TEST(Playback, HitsAreReplacedAndSentAsMidiAtTheReportedLatency)
{
    const auto track = drums::renderTrack(drums::pulse({}, 5, 0.4), rate, 3.0);
    for (const auto& [mode, latency] : {std::pair{params::InputMode::Drum, 3528}, std::pair{params::InputMode::Live, 88}}) {
        SCOPED_TRACE(latency);
        PluginHost host;
        host.restoreState(stateWithTone({{"input.mode", static_cast<float>(mode)}}));
        host.prepare(rate, 256);
        const auto output = host.play(track.mix);
        EXPECT_EQ(host.plugin().getLatencySamples(), latency);

        const auto notes = noteOnsOf(output.midi);
        // Fatal on purpose: the loop below advances `note` once per onset and never compares it
        // with the end.
        ASSERT_EQ(notes.size(), track.onsets().size());
        for (auto note = notes.begin(); const auto onset : track.onsets()) {
            EXPECT_EQ(note->note, 38);
            EXPECT_EQ(note->channel, 10);
            EXPECT_NEAR(note->time, onset + latency, 0.005 * rate);
            EXPECT_GT(toneAt(output.channels[0], onset + latency), 0.05);
            // This window ends 500 samples before the hit is due. In live mode it needs a first
            // onset of at least 1500 - 88 = 1412.
            EXPECT_LT(toneAt(output.channels[0], onset + latency - 1500), 0.001);
            ++note;
        }
    }
}

TEST(Playback, ANotePlaysTheSetOnlyWhileMidiTriggeringIsOn)
{
    constexpr int noteFrame = 10000;
    juce::MidiBuffer midi;
    midi.addEvent(juce::MidiMessage::noteOn(3, 72, 1.0f), noteFrame);

    for (const bool on : {false, true}) {
        PluginHost host;
        host.restoreState(stateWithTone({{"input.midiTrigger", on}}));
        host.prepare(rate, 512);
        const auto output = host.play(Signal(rate), midi).channels[0];

        const auto firstSound = std::ranges::find_if(output, [](float sample) { return std::abs(sample) > 0.001f; });
        // With triggering on, sound starts at 10000 + 3528 = 13528. With it off nothing is found,
        // and the end iterator gives the full length, 44100.
        EXPECT_NEAR(firstSound - output.begin(), on ? noteFrame + 3528 : rate, 4);
    }
}

} // namespace bt6::test
