#pragma once

#include "engine/StereoSpan.h"

#include <algorithm>
#include <utility>

namespace bt6 {

/// The input of the latest blocks that the kit path parked while its stems were on their way: the separator hears it
/// once it runs, so that the strokes whose stems are still due within the latency are not lost to the model's start.
/// It hears it a share at a time, and the blocks that come meanwhile queue up behind it.
class ParkedInput {
public:
    /// Not the audio thread. Holds up to `frames`, and forgets what it held.
    void prepare(int frames)
    {
        ring.resize(std::max(frames, 0));
        capacity = std::max(frames, 0);
        clear();
    }

    /// @name Audio thread.
    /// @{
    void clear() noexcept { held = end = 0; }
    int frames() const noexcept { return held; }
    int capacityFrames() const noexcept { return capacity; }

    /// The oldest frames give way once it is full. Silence before the first sound is kept: a separator whose stream
    /// begins just before a stroke places it late and soft.
    void keep(engine::ConstStereoSpan input) noexcept
    {
        const int frames = input.frames();
        if (capacity == 0)
            return;
        const int skipped = std::max(frames - capacity, 0);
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
    int capacity = 0;
    int held = 0;
    int end = 0; ///< where the next frame goes
};

} // namespace bt6
