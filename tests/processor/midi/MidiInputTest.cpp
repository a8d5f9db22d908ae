/*
 * Checks how a single MIDI message becomes a drum trigger or a hat openness under given rules and
 * a note map. Each message is read into a new MidiInput, so no check depends on the one before it.
 */
#include "processor/midi/MidiInput.h"

#include <gtest/gtest.h>

namespace bt6::test {

namespace {

MidiInput read(const juce::MidiMessage& message, MidiInput::Rules rules, const midi::NoteMap& map = {})
{
    MidiInput input;
    input.read(juce::MidiBuffer(message), rules, map);
    return input;
}

/// The lane and the articulation; lane -1 when the note plays nothing.
std::pair<int, int> played(int channel, int note, MidiInput::Rules rules, const midi::NoteMap& map = {})
{
    const auto triggers = read(juce::MidiMessage::noteOn(channel, note, 0.5f), rules, map).triggers;
    // A zone of -1 alone does not mean silence: note 36 gives lane 0 with zone -1. The lane tells
    // the two apart.
    return triggers.empty() ? std::pair(-1, -1) : std::pair<int, int>(triggers.front().lane, triggers.front().zone);
}

} // namespace

TEST(MidiInput, AKitFollowsTheNoteMap)
{
    const MidiInput::Rules kit{.triggersOn = true};
    for (const auto [note, lane, zone] : {std::array{36, 0, -1}, {42, 2, 0}, {46, 2, 2}, {45, 3, 1}, {50, 3, 3}, {60, -1, -1}})
        EXPECT_EQ(played(10, note, kit), std::pair(lane, zone)) << note;
    // The default rules take channel 10 and not channel 1. With the channel set to 3, channel 10
    // is turned away too.
    EXPECT_EQ(played(1, 36, kit).first, -1);
    EXPECT_EQ(played(10, 36, {.triggersOn = true, .channel = 3}).first, -1);

    const midi::NoteMap oneTom{.tomAuto = false};
    EXPECT_EQ(played(10, 41, kit, oneTom).first, -1);
    // Without tomAuto, note 45 still plays lane 3 but loses its articulation 1, while 41 plays
    // nothing.
    EXPECT_EQ(played(10, 45, kit, oneTom), std::pair(3, -1));
}

TEST(MidiInput, ASingleLaneTakesEveryNoteThatSounds)
{
    const MidiInput::Rules ride{.triggersOn = true, .onlyLane = core::Lane::Ride};
    // Note 46 on channel 2 would be no hit for a kit. With onlyLane neither the channel nor the
    // map counts.
    EXPECT_EQ(played(2, 46, ride), std::pair(4, -1));
    EXPECT_EQ(played(2, 46, {.onlyLane = core::Lane::Ride}).first, -1);
    // In MIDI a note-on with velocity 0 is a note-off, so it must not trigger.
    EXPECT_TRUE(read(juce::MidiMessage::noteOn(2, 46, juce::uint8{0}), ride).triggers.empty());
}

TEST(MidiInput, ThePedalWorksWithTriggersOff)
{
    // Default rules have triggers off. Controller 4 at 127 is fully open, 1.0; another channel or
    // controller leaves the value unset.
    EXPECT_EQ(read(juce::MidiMessage::controllerEvent(10, 4, 127), {}).hatOpenness, 1.0f);
    EXPECT_FALSE(read(juce::MidiMessage::controllerEvent(9, 4, 127), {}).hatOpenness);
    EXPECT_FALSE(read(juce::MidiMessage::controllerEvent(10, 7, 127), {}).hatOpenness);
}

} // namespace bt6::test
