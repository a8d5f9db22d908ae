#include "midi/HitMidiScheduler.h"

#include <algorithm>

namespace bt6::midi {

template <typename Payload, std::size_t Capacity>
bool HitMidiScheduler::Agenda<Payload, Capacity>::insert(std::int64_t time, const Payload& payload) noexcept
{
    if (isFull())
        return false;
    auto at = count++;
    for (; at > 0 && slots[at - 1].time > time; --at)
        slots[at] = slots[at - 1];
    slots[at] = {time, payload};
    return true;
}

template <typename Payload, std::size_t Capacity>
auto HitMidiScheduler::Agenda<Payload, Capacity>::take(std::size_t index) noexcept -> Timed<Payload>
{
    const auto taken = slots[index];
    std::shift_left(slots.begin() + index, slots.begin() + count--, 1);
    return taken;
}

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
    defaultLength = static_cast<std::int64_t>(kDefaultNoteSeconds * (sampleRate > 0.0 ? sampleRate : fallbackRate));
    lastControllerValue = {};
    flush();
}

std::size_t HitMidiScheduler::writeBlock(std::span<const MidiHit> hits, const NoteMap& map,
                                         const PerLane<float>& velocityOffset, int numSamples,
                                         std::span<MidiEvent> buffer) noexcept
{
    if (flushRequested)
        flush();
    collect(hits, numSamples);

    Output output(buffer, blockStart);
    for (const auto& hit : due.entries()) {
        endNotesBefore(hit.time, output);
        play(hit, map, velocityOffset[hit.payload.lane], output);
    }
    blockStart += std::max(numSamples, 0);
    endNotesBefore(blockStart, output);
    return output.size();
}

/// Makes every note-off overdue, so that it comes first in the next block.
void HitMidiScheduler::flush() noexcept
{
    for (auto& off : pendingOffs.entries())
        off.time = blockStart - 1;
    carried.clear();
    flushRequested = false;
}

void HitMidiScheduler::collect(std::span<const MidiHit> hits, int numSamples) noexcept
{
    const auto blockEnd = blockStart + numSamples;
    due.clear();
    while (carried.hasEntryBefore(blockEnd)) {
        const auto [time, hit] = carried.take(0);
        makeDue(time, hit);
    }

    for (const auto& hit : hits) {
        if (!isLane(hit.lane) || hit.offset < 0 || hit.offset >= numSamples)
            continue;
        const auto time = blockStart + hit.offset + std::max(hit.delaySamples, 0);
        if (time < blockEnd) {
            makeDue(time, hit);
        } else if (!carried.insert(time, hit)) {
            ++overflowCount;
            makeDue(blockEnd - 1, hit);
        }
    }
}

void HitMidiScheduler::makeDue(std::int64_t time, const MidiHit& hit) noexcept
{
    if (!due.insert(time, hit))
        ++droppedCount;
}

void HitMidiScheduler::endNotesBefore(std::int64_t time, Output& output) noexcept
{
    while (pendingOffs.hasEntryBefore(time) && !output.isFull()) {
        const auto off = pendingOffs.take(0);
        output.write(off.time, off.payload);
    }
}

/// Ends the same note if it still sounds; otherwise, when no further note-off could be kept, the one that is due first.
void HitMidiScheduler::endNoteInTheWay(std::int64_t time, ChannelMessage noteOff, Output& output) noexcept
{
    const auto sounding = pendingOffs.entries();
    const auto same = std::ranges::find(sounding, noteOff, &Timed<ChannelMessage>::payload);
    if (same != sounding.end())
        output.write(time, pendingOffs.take(static_cast<std::size_t>(same - sounding.begin())).payload);
    else if (pendingOffs.isFull())
        output.write(time, pendingOffs.take(0).payload);
}

void HitMidiScheduler::sendOpenness(const Timed<MidiHit>& hit, const NoteMap& map, Output& output) noexcept
{
    const auto target = map.lanes[Lane::Hat];
    const auto value = map.hatControllerValue(hit.payload.articulationValue, hit.payload.articulation);
    auto& last = lastControllerValue[channelIndex(target)];
    if (value && value != last && output.write(hit.time, ChannelMessage::controller(target, map.hatCc, *value)))
        last = value;
}

void HitMidiScheduler::play(const Timed<MidiHit>& timed, const NoteMap& map, float velocityOffset,
                            Output& output) noexcept
{
    if (output.isFull())
        return;
    const auto& [time, hit] = timed;
    const auto target = map.noteFor(hit.lane, hit.articulationValue, hit.articulation);
    const auto noteOff = ChannelMessage::noteOff(target);

    endNoteInTheWay(time, noteOff, output);
    if (hit.lane == Lane::Hat)
        sendOpenness(timed, map, output);
    if (output.write(time, ChannelMessage::noteOn(target, hit.velocity, velocityOffset)))
        pendingOffs.insert(time + (hit.lengthSamples > 0 ? hit.lengthSamples : defaultLength), noteOff);
}

} // namespace bt6::midi
