/*
 * Runs the bundle in plug-in hosts with a test synth as its hosted instrument, and checks that
 * snare hits trigger the synth and that its settings survive saving and restoring. A session is
 * built as state bytes and restored into a host, then the snare track is rendered and the synth's
 * tone is looked for at each onset. The onsets come from one shared track, so renders can be
 * compared. A host has to render before its synth is counted or its saved state is read.
 */
#include "drums/Sets.h"
#include "drums/Track.h"
#include "state/StateBlock.h"
#include "support/PrivateHome.h"
#include "support/gui/PluginHost.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace bt6::test {
namespace {

constexpr double rate = 44100.0;
constexpr int hitCount = 5;
constexpr double toneHz = 73.42; ///< the snare's note, 38

const drums::Track& snareHits()
{
    static const auto track = drums::renderTrack(drums::pulse({.seed = 7}, hitCount, 0.5), rate, 3.0);
    return track;
}

juce::PluginDescription describe(const std::string& bundle)
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile(found, juce::String(bundle));
    // A bundle with no readable plug-in gives a blank description, which sessionWithSynth reports
    // by its empty name.
    return found.isEmpty() ? juce::PluginDescription() : *found.getFirst();
}

/// A snare set in the lane and the test synth hosted, heard alone or not at all.
juce::MemoryBlock sessionWithSynth(const std::string& bundle, float crossfadePercent)
{
    const auto description = describe(bundle);
    EXPECT_TRUE(description.name.isNotEmpty()) << bundle;
    state::SessionState session;
    session.laneSets[core::Lane::Snare] = {true, drums::writeSet(scratchPath("Snare.qub"))};
    session.parameters = {{"master.plugin.on", 1.0f}, {"master.xfade", crossfadePercent}};
    auto& hosted = session.hostedInstrument;
    hosted.loaded = hosted.switchedOn = true;
    hosted.formatFlag = 1;
    hosted.fileOrIdentifier = bundle;
    // The cast keeps the bits of a negative id.
    hosted.uniqueId = static_cast<std::uint32_t>(description.uniqueId);
    hosted.name = "Test Tone Synth";
    hosted.values.assign(24, 0);
    const auto bytes = state::writeStateBlock(session);
    return {bytes.data(), bytes.size()};
}

state::HostedInstrumentState hostedIn(PluginHost& host)
{
    const auto block = host.saveState();
    state::SessionState session;
    EXPECT_TRUE(
        state::readStateBlock({static_cast<const std::uint8_t*>(block.getData()), block.getSize()}, session).ok);
    return session.hostedInstrument;
}

/// The main output's left channel for the track, once the instance has had time to make the plug-in.
Signal render(PluginHost& host)
{
    host.positionSamples = 0;
    host.prepare(rate, 512, true);
    // The plug-in is made on the message thread, which the silence lets run.
    host.play(Signal(static_cast<std::size_t>(rate)));
    // The track, too, starts at the beginning of the song, after the second of silence.
    host.positionSamples = 0;
    return host.play(snareHits().mix).channels[0];
}

/// How many replacements the synth's tone sounds with, over the 20 ms of its note.
int countTones(PluginHost& host, const Signal& output)
{
    // 0.02 s × 44100 = 882 frames. The output must reach that far past the last delayed onset, as
    // subspan does not check its range.
    constexpr std::size_t noteFrames = 882;
    const auto latency = host.plugin().getLatencySamples();
    return static_cast<int>(std::ranges::count_if(snareHits().onsets(), [&](std::int64_t onset) {
        const auto replaced = static_cast<std::size_t>(onset + latency);
        return amplitudeAt(std::span(output).subspan(replaced, noteFrames), toneHz, rate) > 0.1;
    }));
}

int countTones(PluginHost& host)
{
    return countTones(host, render(host));
}

std::string copyOfTheSynth()
{
    // Only the folder of the scratch path is used. Tests can rename this copy and leave the built
    // bundle in place for others.
    const auto copy = std::filesystem::path(scratchPath("vst3/keep")).parent_path() / "Test Tone Synth.vst3";
    std::filesystem::copy(buildPath("test-plugins/Test Tone Synth.vst3"), copy, std::filesystem::copy_options::recursive);
    return copy.string();
}

} // namespace

TEST(HostedInstrument, TheHitsPlayTheRestoredSynthThroughTheCrossfade)
{
    const auto bundle = copyOfTheSynth();
    PluginHost alone, drums;
    alone.restoreState(sessionWithSynth(bundle, 100.0f));
    drums.restoreState(sessionWithSynth(bundle, 0.0f));
    const auto tones = render(alone);
    EXPECT_EQ(countTones(alone, tones), hitCount);
    EXPECT_EQ(countTones(drums), 0);

    // Each tone starts within a millisecond of its replacement; the drums are not heard.
    const auto latency = alone.plugin().getLatencySamples();
    for (const auto onset : snareHits().onsets()) {
        const auto replaced = static_cast<std::ptrdiff_t>(onset + latency);
        // The search starts 441 samples (10 ms) early, so a sound ahead of its time is found too
        // and fails the 44-sample (1 ms) limit. With no sound at all it stops at the end of the
        // output, far from the onset.
        const auto first = std::find_if(tones.begin() + replaced - 441, tones.end(),
                                        [](float sample) { return std::abs(sample) > 0.01f; });
        EXPECT_LE(std::abs(first - tones.begin() - replaced), 44) << onset;
    }
}

TEST(HostedInstrument, ANewInstanceRestoresThePluginAndAMissingOneIsSavedUnchanged)
{
    const auto bundle = copyOfTheSynth();
    PluginHost first;
    first.restoreState(sessionWithSynth(bundle, 100.0f));
    // Called for its render, which gives the synth time to be made before the state is saved; the
    // count is dropped.
    countTones(first);
    const auto saved = hostedIn(first);
    EXPECT_TRUE(saved.loaded);
    EXPECT_EQ(saved.name, "Test Tone Synth");
    // sessionWithSynth sets no pluginState, so what is here was added after the restore.
    EXPECT_FALSE(saved.pluginState.empty());

    PluginHost second;
    second.restoreState(first.saveState());
    EXPECT_EQ(countTones(second), hitCount);
    EXPECT_EQ(hostedIn(second), saved);

    std::filesystem::rename(bundle, bundle + ".away");
    PluginHost third;
    third.restoreState(first.saveState());
    EXPECT_EQ(countTones(third), 0);
    EXPECT_EQ(hostedIn(third), saved);
    // A second save shows that the first one did not alter what is kept for the missing synth.
    EXPECT_EQ(hostedIn(third), saved);

    std::filesystem::rename(bundle + ".away", bundle);
    PluginHost fourth;
    // The third host never played the synth, so the tones here depend on what it carried through.
    fourth.restoreState(third.saveState());
    EXPECT_EQ(countTones(fourth), hitCount);
}

} // namespace bt6::test
