#pragma once

#include "core/FixedList.h"
#include "midi/ChannelMessage.h"

#include <span>

namespace bt6::midi {

/// A hit of the current block.
struct MidiHit {
    std::uint8_t lane = 0;
    std::uint8_t articulation = kNoArticulation;
    int offset = 0;                         ///< samples into the block
    float velocity = 0.0f;                  ///< 0..1
    float articulationValue = kNotMeasured; ///< hi-hat openness or tom pitch
    int lengthSamples = 0;                  ///< below 1 for the default length
    int delaySamples = 0;
};

struct MidiEvent {
    int time = 0; ///< samples into the block
    ChannelMessage message;

    bool operator==(const MidiEvent&) const = default;
};

/// Turns each block's hits into notes and the hi-hat's openness controller. It holds back note-offs and delayed hits
/// for the block in which they fall, and every note that it starts ends. Audio thread, except `prepare`.
class HitMidiScheduler {
public:
    /// The room for events that a caller should offer.
    static constexpr std::size_t outputCapacity = 384;

    HitMidiScheduler() noexcept { prepare(0.0); }

    /// While no block runs. Notes that still sound end at the start of the next block.
    void prepare(double sampleRate) noexcept;

    /// The next block begins with the note-offs of all sounding notes, and forgets the delayed hits.
    void requestFlush() noexcept { flushRequested = true; }

    /// Returns how many events it wrote to `output`, in time order. Hits for which there is no room are lost;
    /// note-offs wait for the next block.
    std::size_t writeBlock(std::span<const MidiHit> hits, const NoteMap& map,
                           const core::PerLane<float>& velocityOffset, int numSamples,
                           std::span<MidiEvent> output) noexcept;

    /// Hits that were lost because one block had too many.
    std::int64_t droppedHits() const noexcept { return droppedCount; }

private:
    template <typename Payload>
    struct Timed {
        std::int64_t time = 0; ///< on the running count of samples
        Payload payload;
    };

    class Output;

    void flush() noexcept;
    void collect(std::span<const MidiHit> hits, int numSamples) noexcept;
    void makeDue(std::int64_t time, const MidiHit& hit) noexcept;
    void endNotesBefore(std::int64_t time, Output& output) noexcept;
    void endNoteInTheWay(std::int64_t time, ChannelMessage noteOff, Output& output) noexcept;
    void sendOpenness(const Timed<MidiHit>& hit, const NoteMap& map, Output& output) noexcept;
    void play(const Timed<MidiHit>& hit, const NoteMap& map, float velocityOffset, Output& output) noexcept;

    std::int64_t blockStart = 0;
    std::int64_t defaultLength = 0;

    // Each in time order, and among equal times in order of arrival.
    core::FixedList<Timed<ChannelMessage>, 128> pendingOffs;
    core::FixedList<Timed<MidiHit>, 128> carried;
    core::FixedList<Timed<MidiHit>, 256> due;

    std::array<std::optional<std::uint8_t>, kChannelCount> lastControllerValue{};
    bool flushRequested = false;
    std::int64_t overflowCount = 0, droppedCount = 0;
};

} // namespace bt6::midi
