/*
 * Works on a running count of samples, so that a note can begin in one block and end in a later
 * one. Each block gathers its new hits and the delayed ones that have come due into one list by
 * time, then plays them in turn, writing the earlier note-offs before each. What lies past the
 * block's end waits in `carried` or `pendingOffs`. The count moves on once the hits are played,
 * while event times are given relative to the block's start.
 */
#include "midi/HitMidiScheduler.h"

#include <algorithm>

namespace bt6::midi {
namespace {

/// False when the list is full.
bool schedule(auto& list, std::int64_t time, const auto& payload) noexcept
{
    return list.insertSorted({time, payload}, [](const auto& entry) { return entry.time; });
}

bool hasEntryBefore(const auto& list, std::int64_t time) noexcept
{
    return !list.empty() && list.front().time < time;
}

auto take(auto& list, const auto* entry) noexcept
{
    const auto taken = *entry;
    list.erase(entry);
    return taken;
}

} // namespace

/// The caller's buffer, written with running times.
class HitMidiScheduler::Output {
public:
    Output(std::span<MidiEvent> buffer, std::int64_t blockStart) noexcept : events(buffer), start(blockStart) {}

    bool isFull() const noexcept { return count == events.size(); }
    std::size_t size() const noexcept { return count; }

    bool write(std::int64_t time, ChannelMessage message) noexcept
    {
        if (isFull())
            return false;
        events[count++] = {static_cast<int>(std::max<std::int64_t>(time - start, 0)), message};
        return true;
    }

private:
    std::span<MidiEvent> events;
    std::int64_t start;
    std::size_t count = 0;
};

void HitMidiScheduler::prepare(double sampleRate) noexcept
{
    constexpr double fallbackRate = 44100.0;
    blockStart = 0;
    // At 48000 Hz this is 960 samples. A rate that is zero, negative or NaN counts as 44100 Hz,
    // which gives 882.
    defaultLength = static_cast<std::int64_t>(kDefaultNoteSeconds * (sampleRate > 0.0 ? sampleRate : fallbackRate));
    // With no value remembered, the next hi-hat hit sends its openness again.
    lastControllerValue = {};
    flush();
}

std::size_t HitMidiScheduler::writeBlock(std::span<const MidiHit> hits, const NoteMap& map,
                                         const core::PerLane<float>& velocityOffset, int numSamples,
                                         std::span<MidiEvent> buffer) noexcept
{
    if (flushRequested)
        flush();
    collect(hits, numSamples);

    // Takes a copy of the block's start, so that event times stay relative to it after
    // `blockStart` moves on below.
    Output output(buffer, blockStart);
    for (const auto& hit : due) {
        endNotesBefore(hit.time, output);
        play(hit, map, velocityOffset[hit.payload.lane], output);
    }
    blockStart += std::max(numSamples, 0);
    // A note-off exactly at the block's end is not before it, so it waits and falls on sample 0 of
    // the next block.
    endNotesBefore(blockStart, output);
    return output.size();
}

/// Makes every note-off overdue, so that it comes first in the next block.
void HitMidiScheduler::flush() noexcept
{
    // One sample before the block, so that even a hit on its first sample finds them overdue;
    // `write` raises the negative offset to 0.
    for (auto& off : pendingOffs)
        off.time = blockStart - 1;
    carried.clear();
    flushRequested = false;
}

void HitMidiScheduler::collect(std::span<const MidiHit> hits, int numSamples) noexcept
{
    const auto blockEnd = blockStart + numSamples;
    due.clear();
    // Carried hits go in first, so that at equal times they play before the new ones.
    while (hasEntryBefore(carried, blockEnd)) {
        const auto [time, hit] = take(carried, carried.begin());
        makeDue(time, hit);
    }

    for (const auto& hit : hits) {
        if (!core::isLane(hit.lane) || hit.offset < 0 || hit.offset >= numSamples)
            continue;
        // In a block of 512 samples that starts at 1000, offset 500 with a delay of 30 gives 1530.
        // That is past the end at 1512, so the hit is carried and sounds 18 samples into the next
        // block.
        const auto time = blockStart + hit.offset + std::max(hit.delaySamples, 0);
        if (time < blockEnd) {
            makeDue(time, hit);
        } else if (!schedule(carried, time, hit)) {
            ++overflowCount;
            // With no room to carry it, the hit plays early, on the block's last sample.
            makeDue(blockEnd - 1, hit);
        }
    }
}

void HitMidiScheduler::makeDue(std::int64_t time, const MidiHit& hit) noexcept
{
    if (!schedule(due, time, hit))
        ++droppedCount;
}

void HitMidiScheduler::endNotesBefore(std::int64_t time, Output& output) noexcept
{
    // Room is checked before an entry is taken: one that was taken but not written would leave its
    // note sounding.
    while (hasEntryBefore(pendingOffs, time) && !output.isFull()) {
        const auto off = take(pendingOffs, pendingOffs.begin());
        output.write(off.time, off.payload);
    }
}

/// Ends the same note if it still sounds; otherwise, when no further note-off could be kept, the one that is due first.
void HitMidiScheduler::endNoteInTheWay(std::int64_t time, ChannelMessage noteOff, Output& output) noexcept
{
    // If it stayed in the list, the old note-off would later cut short the new note on the same
    // channel and number.
    const auto same = std::ranges::find(pendingOffs, noteOff, &Timed<ChannelMessage>::payload);
    if (same != pendingOffs.end())
        output.write(time, take(pendingOffs, same).payload);
    else if (pendingOffs.full())
        output.write(time, take(pendingOffs, pendingOffs.begin()).payload);
}

void HitMidiScheduler::sendOpenness(const Timed<MidiHit>& hit, const NoteMap& map, Output& output) noexcept
{
    const auto target = map.lanes[core::Lane::Hat];
    const auto value = map.hatControllerValue(hit.payload.articulationValue, hit.payload.articulation);
    auto& last = lastControllerValue[channelIndex(target)];
    // `last` changes only after a successful write, so a value that found no room is tried again
    // with the next hit.
    if (value && value != last && output.write(hit.time, ChannelMessage::controller(target, map.hatCc, *value)))
        last = value;
}

void HitMidiScheduler::play(const Timed<MidiHit>& timed, const NoteMap& map, float velocityOffset,
                            Output& output) noexcept
{
    // `endNoteInTheWay` removes a note-off before writing it, so there must be at least one free
    // slot here.
    if (output.isFull())
        return;
    const auto& [time, hit] = timed;
    const auto target = map.noteFor(hit.lane, hit.articulationValue, hit.articulation);
    const auto noteOff = ChannelMessage::noteOff(target);

    endNoteInTheWay(time, noteOff, output);
    if (hit.lane == core::Lane::Hat)
        sendOpenness(timed, map, output);
    // A note-on that found no room gets no note-off. For one that was written, `endNoteInTheWay`
    // has made sure that `pendingOffs` has a free place.
    if (output.write(time, ChannelMessage::noteOn(target, hit.velocity, velocityOffset)))
        schedule(pendingOffs, time + (hit.lengthSamples > 0 ? hit.lengthSamples : defaultLength), noteOff);
}

} // namespace bt6::midi
