/*
 * Turns one block of MIDI into drum triggers and a hat pedal position. Each read first drops the
 * results of the block before, then filters by length and channel and treats a message as the
 * pedal's controller or as a note. A note gets its lane and articulation from the note map, unless
 * the rules fix the lane.
 */
#include "processor/midi/MidiInput.h"

#include "midi/ChannelMessage.h"

namespace bt6 {

namespace {

// Bytes above the largest data value are capped, so the result stays within 0..1.
float unitValue(std::uint8_t dataByte) noexcept
{
    return static_cast<float>(std::min(dataByte, midi::kLargestDataByte)) / midi::kLargestDataByte;
}

std::span<const std::uint8_t> articulationNotes(const midi::NoteMap& map, int lane) noexcept
{
    if (lane == core::Lane::Toms && map.tomAuto)
        return map.tomNotes;
    if (lane == core::Lane::Hat && map.hatAuto)
        return map.hatNotes;
    return {};
}

/// Fills in the lane and the articulation of the trigger's note; false when the map does not know it.
bool lookUp(engine::MidiTrigger& trigger, int channel, const midi::NoteMap& map) noexcept
{
    // Lanes are tried in ascending order, so the lowest one wins when two share a channel and a
    // note. The trigger's lane is written before a match is certain; after a false return it must
    // be discarded.
    for (std::uint8_t lane = 0; lane < core::laneCount; ++lane) {
        if (map.lanes[lane].channel != channel)
            continue;
        trigger.lane = lane;
        const auto notes = articulationNotes(map, lane);
        if (const auto found = std::ranges::find(notes, trigger.note); found != notes.end()) {
            // The zone is the note's position in the list: a match with the third entry gives 2. A
            // match with the lane's main note below leaves the zone untouched.
            trigger.zone = static_cast<std::int8_t>(found - notes.begin());
            return true;
        }
        if (map.lanes[lane].note == trigger.note)
            return true;
    }
    return false;
}

} // namespace

void MidiInput::read(const juce::MidiBuffer& messages, const Rules& rules, const midi::NoteMap& map) noexcept
{
    triggers.clear();
    hatOpenness.reset();

    for (const auto event : messages) {
        // Also guarantees that the two data bytes read below exist.
        if (event.numBytes != 3)
            continue;
        // A status byte of 0x99 splits into kind 0x90 and channel 10.
        const int kind = event.data[0] & 0xF0, channel = (event.data[0] & 0x0F) + 1;
        const std::uint8_t number = event.data[1], value = event.data[2];
        if (rules.channel != 0 && rules.channel != channel)
            continue;

        if (kind == midi::ChannelMessage::Controller && channel == map.lanes[core::Lane::Hat].channel &&
            number == map.hatCc) {
            // The last pedal message of the block wins, and it counts even while triggers are off.
            hatOpenness = unitValue(value);
        } else if (kind == midi::ChannelMessage::NoteOn && value > 0 && rules.triggersOn) {
            // A note-on with velocity 0 is a note-off in MIDI, hence the test above. Lane 0 is a
            // placeholder until lookUp sets the real one.
            engine::MidiTrigger trigger{.lane = static_cast<std::uint8_t>(rules.onlyLane.value_or(0)),
                                        .offset = event.samplePosition,
                                        .velocity = unitValue(value),
                                        .note = number};
            if (rules.onlyLane || lookUp(trigger, channel, map))
                triggers.push(trigger);
        }
    }
}

} // namespace bt6
