#pragma once

#include "dsp/strip/BlockLevel.h"
#include "engine/StereoSpan.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace bt6 {

/// The input of the latest blocks that the kit path parked while its stems were on their way: the separator hears it
/// once it runs, so that the strokes whose stems are still due within the latency are not lost to the model's start.
/// It hears it a share at a time, and the blocks that come meanwhile queue up behind it.
///
/// The separator works in hops counted from the start of what it hears, so it first hears as much silence as puts the
/// oldest frame kept where it falls among the hops of a play that the separator heard from its first block: the
/// strokes that it parked come out as they would have come had the models been ready.
class ParkedInput {
public:
    /// Not the audio thread. Holds up to `frames`, and hands on silence in pieces of up to `piece`; forgets what it
    /// held.
    void prepare(int frames, int piece)
    {
        ring.resize(std::max(frames, 0));
        capacity = std::max(frames, 0);
        quietFrames = std::max(piece, 0);
        quiet.resize(quietFrames);
        clear();
    }

    /// @name Audio thread.
    /// @{
    void clear() noexcept { held = end = lead = silence = 0; }
    /// The frames kept, without the silence before them.
    int frames() const noexcept { return held; }
    int capacityFrames() const noexcept { return capacity; }
    /// What `drain` hands on: the silence that leads in, then the frames kept.
    int owed() const noexcept { return silence + held; }

    /// Before the first `drain`: the separator is to hear the frames kept where they fall among hops of `hopFrames`
    /// counted from the first block kept or left out.
    void leadInto(int hopFrames) noexcept
    {
        silence = held > 0 && hopFrames > 0 && quietFrames > 0 ? static_cast<int>(lead % hopFrames) : 0;
    }

    /// The oldest frames give way once it is full. Silence before the first sound is left out: its stems are silence
    /// either way, and the separator has that much less to catch up on; what it needs of it to keep its hops is led
    /// in.
    void keep(engine::ConstStereoSpan input) noexcept
    {
        const int frames = input.frames();
        if (capacity == 0)
            return;
        if (held == 0 && dsp::isPositiveZero(input.left) && dsp::isPositiveZero(input.right)) {
            lead += frames;
            return;
        }
        const int skipped = std::max(frames - capacity, 0);
        lead += std::max(held + frames - capacity, 0);
        for (int done = skipped; done < frames;) {
            const int run = std::min(frames - done, capacity - end);
            ring.first(capacity).slice(end, run).copyFrom(input.slice(done, run));
            done += run;
            end = (end + run) % capacity;
        }
        held = std::min(held + frames, capacity);
    }

    /// All of it, oldest first, in pieces of at most `most` frames, and keeps it.
    template <class Take>
    void replay(int most, const Take& take) const noexcept
    {
        for (int done = 0; done < held && most > 0;) {
            const int start = (end - held + done + capacity) % capacity;
            const int run = std::min({held - done, capacity - start, most});
            take(std::as_const(ring).first(capacity).slice(start, run));
            done += run;
        }
    }

    /// Hands on up to `most` frames, oldest first, in pieces of at most `piece`, and forgets those that `take` took.
    /// `take` returns false to stop; the piece it refused stays.
    template <class Take>
    void drain(int most, int piece, const Take& take) noexcept
    {
        while (silence > 0 && most > 0 && piece > 0) {
            const int run = std::min({silence, most, piece, quietFrames});
            if (!take(std::as_const(quiet).first(run)))
                return;
            silence -= run;
            most -= run;
        }
        while (held > 0 && most > 0 && piece > 0) {
            const int start = (end - held + capacity) % capacity;
            const int run = std::min({held, capacity - start, most, piece});
            if (!take(std::as_const(ring).first(capacity).slice(start, run)))
                return;
            held -= run;
            most -= run;
        }
    }
    /// @}

private:
    engine::StereoBuffer ring;
    engine::StereoBuffer quiet; ///< silence, never written
    int quietFrames = 0;
    int capacity = 0;
    int held = 0;
    int end = 0; ///< where the next frame goes
    std::int64_t lead = 0; ///< frames before the oldest one kept, since the first block kept or left out
    int silence = 0;       ///< still to lead in
};

} // namespace bt6
