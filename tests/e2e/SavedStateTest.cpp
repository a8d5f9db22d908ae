/*
 * Restores states into a hosted plugin and checks what it then plays and what it saves again.
 * States are built either from single chunks or from a whole SessionState turned into a block.
 * Most checks bounce one shared snare track and count the hits that are followed by a ring at a
 * known pitch, so a set's presence is heard rather than looked up. Others compare saved blocks or
 * renders with each other.
 */
#include "drums/Sets.h"
#include "drums/Track.h"
#include "state/StateBlock.h"
#include "support/PrivateHome.h"
#include "support/gui/PluginHost.h"
#include "support/gui/StateBytes.h"

#include <gtest/gtest.h>

namespace bt6::test {
namespace {

constexpr double rate = 44100.0;
constexpr int hitCount = 5;
constexpr double ringHz = 1000.0;

/// A snare that rings on at a pitch, by which it is known in the output.
Signal ringingSnare(double hz)
{
    auto sound = drums::render({}, rate);
    // 0.3 s is 13230 samples; a shorter sound is padded with silence, a longer one cut.
    sound.resize(static_cast<std::size_t>(0.3 * rate));
    const auto ring = sine(sound.size(), hz, rate, 0.2f);
    // The ring fades in a straight line from full level to nothing at the last sample, so it ends
    // with the sound.
    for (std::size_t i = 0; i < sound.size(); ++i)
        sound[i] += ring[i] * (1.0f - static_cast<float>(i) / static_cast<float>(sound.size()));
    return sound;
}

std::string ringingSet(const std::string& name = "Ring.qub", double hz = ringHz)
{
    return drums::writeSet(scratchPath(name), drums::makeSetOf({ringingSnare(hz)}));
}

const drums::Track& snareHits()
{
    // Rendered at the first call and shared by all later ones, so the onsets that are counted
    // belong to the very track that was played.
    static const auto track = drums::renderTrack(drums::pulse({.seed = 7}, hitCount, 0.5), rate, 3.0);
    return track;
}

/// How many of the track's hits are followed by a ring at `hz`.
int countRings(PluginHost& host, const Signal& output, double hz = ringHz)
{
    // Read after playback, since it depends on the input mode that the host was prepared with:
    // 3528 in one test, 88 in another.
    const auto latency = host.plugin().getLatencySamples();
    return static_cast<int>(std::ranges::count_if(snareHits().onsets(), [&](std::int64_t onset) {
        // Looks from 0.1 s to 0.2 s after the hit. There the ring has faded to between 0.67 and
        // 0.33 of its 0.2, about 0.1 on average, well above the limit of 0.03.
        return amplitudeAt(std::span(output).subspan(static_cast<std::size_t>(onset + latency) + 4410, 4410), hz,
                           rate) > 0.03;
    }));
}

/// A bounce, which waits for the map to measure the hits of a set that has just come into a lane.
Rendered playFromTheTop(PluginHost& host)
{
    // Rewinds first, so that repeated bounces on one host start at the same position and can be
    // compared.
    host.positionSamples = 0;
    host.prepare(rate, 512, true);
    return host.bounce(snareHits().mix);
}

int countRings(PluginHost& host, double hz = ringHz)
{
    // The bounce is an argument, so it has finished before the other overload reads the latency,
    // and its output lives until that call returns.
    return countRings(host, playFromTheTop(host).channels[0], hz);
}

std::unique_ptr<state::SessionState> sessionOf(const juce::MemoryBlock& block)
{
    auto session = std::make_unique<state::SessionState>();
    // Not fatal: a block that cannot be read fails the test, but the caller still gets a session.
    EXPECT_TRUE(
        state::readStateBlock({static_cast<const std::uint8_t*>(block.getData()), block.getSize()}, *session).ok);
    return session;
}

juce::MemoryBlock blockOf(const state::SessionState& session)
{
    const auto bytes = state::writeStateBlock(session);
    // The block takes its own copy of the bytes, which go when this function returns.
    return {bytes.data(), bytes.size()};
}

// Switches the mode through the parameter's displayed name and text, then plays one block of
// silence before the caller saves or plays again. If no parameter has that name, the mode stays as
// it was.
void setInputMode(PluginHost& host, const char* mode)
{
    for (auto* parameter : host.plugin().getParameters())
        if (parameter->getName(100) == "Input Mode")
            parameter->setValue(parameter->getValueForText(mode));
    host.play(Signal(512));
}

float savedValue(const state::SessionState& session, const std::string& id)
{
    // The id must be among the saved parameters, as the result of the search is used without a
    // check.
    return std::ranges::find(session.parameters, id, &params::ParamValue::id)->value;
}

} // namespace

TEST(SavedState, NamingASetMakesItReplaceTheHitsAndSendTheirNotes)
{
    PluginHost host;
    // Without a set no hit may ring, which proves that the rings counted later come from the set.
    ASSERT_EQ(countRings(host), 0);
    host.restoreState(stateOf({laneSetsChunk({{1, ringingSet()}})}));
    const auto output = playFromTheTop(host);

    EXPECT_EQ(countRings(host, output.channels[0]), hitCount);
    int notes = 0;
    for (const auto event : output.midi) {
        if (const auto message = event.getMessage(); message.isNoteOn()) {
            EXPECT_EQ(message.getNoteNumber(), 38);
            EXPECT_EQ(message.getChannel(), 10);
            ++notes;
        }
    }
    EXPECT_EQ(notes, hitCount);
}

TEST(SavedState, APlainAudioFilePlaysLikeASet)
{
    PluginHost host;
    host.restoreState(
        stateOf({laneSetsChunk({{1, drums::writeWav(scratchPath("Ring.wav"), ringingSnare(ringHz), 44100)}})}));
    EXPECT_EQ(countRings(host), hitCount);
}

TEST(SavedState, LiveModeTriggersWithTwoMillisecondsOfLatency)
{
    PluginHost host;
    host.restoreState(stateOf({parametersChunk({{"input.mode", 0.0f}}), laneSetsChunk({{1, ringingSet()}})}));
    EXPECT_EQ(countRings(host), hitCount);
    // Two milliseconds at 44100 Hz are 88.2 samples. countRings has prepared the host by now, so
    // this is the latency of live mode.
    EXPECT_EQ(host.plugin().getLatencySamples(), 88);
}

TEST(SavedState, ANotePlaysTheSetOnlyWithMidiTriggeringOn)
{
    juce::MidiBuffer note;
    note.addEvent(juce::MidiMessage::noteOn(10, 38, std::uint8_t{120}), 1000);
    for (const float on : {0.0f, 1.0f}) {
        PluginHost host;
        host.restoreState(stateOf({parametersChunk({{"input.midiTrigger", on}}), laneSetsChunk({{1, ringingSet()}})}));
        host.prepare(rate, 512, true);
        const auto output = host.play(Signal(22050), note).channels[0];
        // The note at 1000 sounds from 4528 on, after 3528 samples of latency, and rings for
        // 13230. The window from 8820 to 13230 therefore lies inside the ring.
        EXPECT_EQ(amplitudeAt(std::span(output).subspan(8820, 4410), ringHz, rate) > 0.03, on > 0.0f);
    }
}

TEST(SavedState, ANewInstanceRendersWhatTheSavedOneDid)
{
    auto session = std::make_unique<state::SessionState>();
    session->laneSets[core::Lane::Snare] = {true,
                                            drums::writeSet(scratchPath("Room.qub"), {.takes = 3, .withRoom = true})};
    // The first layer names the same file as the lane's own set; the second adds the ringing one.
    session->stacks.lanes[core::Lane::Snare][0] = {.filled = true, .path = session->laneSets[core::Lane::Snare].path};
    session->stacks.lanes[core::Lane::Snare][1] = {.filled = true, .path = ringingSet()};
    session->parameters = {{"snare.pitch", -2.0f}, {"snare.verb.on", 1.0f}, {"snare.stack2.level", 40.0f}};

    PluginHost first, second;
    first.restoreState(blockOf(*session));
    const auto saved = first.saveState();
    second.restoreState(saved);

    // Compared before either host has played, so this concerns restoring and saving alone.
    EXPECT_EQ(second.saveState(), saved);
    const auto expected = playFromTheTop(first).channels;
    // The render must differ clearly from the delayed input. Otherwise two instances that merely
    // passed it through would also satisfy the exact comparison below.
    EXPECT_GT(errorDb(expected[0], delayed(snareHits().mix, 3528)), -10.0);
    EXPECT_TRUE(playFromTheTop(second).channels == expected);
}

TEST(SavedState, ChunksOfALaterVersionComeBackByteForByte)
{
    // The length 7 is needed because the text contains zero bytes; without it, it would end after
    // the first byte.
    const auto unknown = frameChunk("ZZZZ", "from the future"), newer = frameChunk("TLCK", {"\x09\0\0\0new", 7});
    PluginHost host;
    host.restoreState(stateOf({unknown, laneSetsChunk({{1, ringingSet()}}), newer}));
    const auto saved = host.saveState();
    EXPECT_EQ(findChunk(saved, "ZZZZ"), unknown);
    EXPECT_EQ(findChunk(saved, "TLCK"), newer);
}

// A damaged state plays nothing new, and the host gets it back unchanged, so that saving the project keeps the
// user's session for a later version that can read it.
TEST(SavedState, ADamagedOneChangesNothing)
{
    PluginHost host;
    host.restoreState(stateOf({laneSetsChunk({{1, ringingSet()}})}));

    // Whole, this state would empty the lanes and turn the snare down to -60, so taking in even
    // part of a damaged copy could cost rings in the final count.
    const auto other = stateOf({parametersChunk({{"snare.level", -60.0f}}), laneSetsChunk({})});
    auto flipped = other, cut = other;
    // One changed bit leaves the size as it was, while the cut below loses just the last byte.
    flipped[other.getSize() - 10] ^= 1;
    cut.setSize(other.getSize() - 1);
    for (const auto& damaged : {flipped, cut, juce::MemoryBlock("not a state at all", 18)}) {
        host.restoreState(damaged);
        EXPECT_EQ(host.saveState(), damaged);
    }
    EXPECT_EQ(countRings(host), hitCount);
}

TEST(SavedState, AMissingSetStaysNamedAndPlaysOnceItIsBack)
{
    // Names a path where no file has been written yet.
    const auto names = laneSetsChunk({{1, scratchPath("Away.qub")}});
    PluginHost host;
    host.restoreState(stateOf({laneSetsChunk({{1, ringingSet()}})}));
    host.restoreState(stateOf({names}));
    // The first set must be gone too: the lane follows the state even when its file is missing.
    EXPECT_EQ(countRings(host), 0);
    const auto saved = host.saveState();
    EXPECT_EQ(findChunk(saved, "QUBL"), names);

    // Writes the file at the path that the state already names; restoring the saved state then has
    // to find it.
    ringingSet("Away.qub");
    host.restoreState(saved);
    EXPECT_EQ(countRings(host), hitCount);
}

TEST(SavedState, EachLanesDefaultReverbAndTheMorphBankAreHeard)
{
    const juce::File banks(buildPath("Brontal 6.vst3/Contents/Resources/Morph Files"));
    const auto set = ringingSet();
    PluginHost host;
    const auto render = [&](int lane, float reverb, float morph) {
        const auto word = std::string(core::laneWords[lane]);
        auto session = std::make_unique<state::SessionState>();
        session->instanceLane = {true, true, static_cast<std::uint8_t>(lane)};
        session->laneSets[lane] = {true, set};
        // Searches the built bundle's folders and takes the first bank found; the test needs no
        // particular one.
        session->synths.morphPaths[lane] =
            banks.findChildFiles(juce::File::findFiles, true, "*.morph").getFirst().getFullPathName().toStdString();
        session->parameters = {
            {word + ".verb.on", reverb}, {word + ".synth.morphon", morph}, {word + ".synth.morph", 100 * morph}};
        host.restoreState(blockOf(*session));
        host.positionSamples = 0;
        host.prepare(rate, 512, true);
        // The first 0.75 s of the track; every render of a lane must have this same length to be
        // compared.
        return host.play(std::span(snareHits().mix).first(33075)).channels[0];
    };
    for (int lane = 0; lane < core::laneCount; ++lane) {
        const auto dry = render(lane, 0, 0);
        EXPECT_GT(errorDb(render(lane, 1, 0), dry), -30.0) << core::laneWords[lane];
        EXPECT_GT(errorDb(render(lane, 0, 1), dry), -30.0) << core::laneWords[lane];
        // A second dry render on the same host must match the first. So the differences above come
        // from the reverb and the morph, and neither leaves anything behind.
        EXPECT_LT(errorDb(render(lane, 0, 0), dry), -100.0) << core::laneWords[lane];
    }
}

TEST(SavedState, DrumToKitAndBackRestoresSetsStripsAndStacks)
{
    auto session = std::make_unique<state::SessionState>();
    session->laneSets[core::Lane::Snare] = {true, ringingSet()};
    session->stacks.lanes[core::Lane::Snare][0] = {.filled = true, .path = ringingSet("Layer.qub", 1500.0)};
    session->parameters = {{"snare.level", -3.0f}};
    // Three pitches keep the sounds apart: 1000 Hz for the snare's set, 1500 Hz for its layer, 500
    // Hz for the kit's kick. The kit names no snare set, and its strip and stack for the snare are
    // present but left at their defaults.
    session->parkedSets = {.present = true, .kitPaths = {ringingSet("Kick.qub", 500.0)}};
    session->parkedStrips.present = session->parkedStrips.lanes[core::Lane::Snare].present = true;
    session->parkedStacks.present = session->parkedStacks.lanes[core::Lane::Snare].present = true;
    PluginHost host;
    host.restoreState(blockOf(*session));
    ASSERT_EQ(countRings(host, 1500.0), hitCount);
    // The reference is what the plugin saves, not the session built above, which lists a single
    // parameter.
    const auto drum = sessionOf(host.saveState());

    setInputMode(host, "Kit");
    const auto kit = sessionOf(host.saveState());
    EXPECT_EQ(kit->laneSets[core::Lane::Kick].path, session->parkedSets.kitPaths[core::Lane::Kick]);
    EXPECT_EQ(kit->laneSets[core::Lane::Snare].path, session->laneSets[core::Lane::Snare].path)
        << "the kit named no set of its own there";
    // The parked stack was empty and the parked strip at its default, so the drum's layer and its
    // -3 must not show up in the kit.
    EXPECT_FALSE(kit->stacks.lanes[core::Lane::Snare][0].filled);
    EXPECT_EQ(savedValue(*kit, "snare.level"), 0.0f);

    setInputMode(host, "Drum");
    const auto back = sessionOf(host.saveState());
    // Sets, stacks and parameters must all return, including those that the kit had replaced in
    // between.
    EXPECT_EQ(back->laneSets, drum->laneSets);
    EXPECT_EQ(back->stacks, drum->stacks);
    EXPECT_EQ(back->parameters, drum->parameters);
    EXPECT_EQ(countRings(host, 1500.0), hitCount);
}

} // namespace bt6::test
