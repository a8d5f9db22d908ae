#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <span>
#include <vector>

namespace bt6::dsp {

/// The recent past of a signal. Every sample is stored twice, so any stretch can be read as one unbroken span.
///
/// `clear` only marks the slots as unwritten: a read zeroes those it would see, so a clear costs nothing while a play
/// starts, and reads are as if every slot had been zeroed.
class SampleHistory {
public:
    /// Not the audio thread. Keeps at least `length` samples.
    void prepare(std::int64_t length)
    {
        capacity = static_cast<std::int64_t>(std::bit_ceil(static_cast<std::uint64_t>(length)));
        samples.resize(2 * capacity);
        staleEnd = capacity;
        pushed = 0;
    }

    void clear() noexcept
    {
        // What was written since the last clear joins what no read has zeroed yet.
        staleEnd = std::max(staleEnd, std::min(pushed, capacity));
        pushed = 0;
    }

    void push(float sample) noexcept
    {
        const std::int64_t slot = pushed++ & (capacity - 1);
        samples[slot] = samples[slot + capacity] = sample;
    }

    /// `push` of each sample in turn.
    void push(std::span<const float> run) noexcept
    {
        while (!run.empty()) {
            const std::int64_t slot = pushed & (capacity - 1);
            const auto part = static_cast<std::size_t>(std::min<std::int64_t>(std::ssize(run), capacity - slot));
            // Iterator pairs, which become a memmove each; GCC compiles the ranges form as a loop.
            const auto first = run.begin(), last = first + static_cast<std::ptrdiff_t>(part);
            std::copy(first, last, samples.begin() + slot);
            std::copy(first, last, samples.begin() + slot + capacity);
            pushed += static_cast<std::int64_t>(part);
            run = run.subspan(part);
        }
    }

    /// `push` of `count` samples of +0, for a history that already holds +0 in every slot: only the index moves on.
    void pushHeldSilence(std::int64_t count) noexcept { pushed += count; }

    /// How many of the newest samples it keeps; a run of +0 this long leaves every slot +0.
    std::int64_t length() const noexcept { return capacity; }

    /// The index of the newest sample, counted from `clear`.
    std::int64_t newestIndex() const noexcept { return pushed - 1; }

    /// The samples up to and including `lastIndex`, oldest first. Those before index 0 are silence. `lastIndex` is no
    /// newer than `newestIndex()`, and `length` at most `length()`.
    std::span<const float> endingAt(std::int64_t lastIndex, std::int64_t length) const noexcept
    {
        const std::int64_t first = (lastIndex + 1 - length) & (capacity - 1);
        // Only a read that reaches before index 0 sees unwritten slots, and those lie in the first copy, before the
        // second copy's written ones.
        if (first + length > pushed && first < staleEnd)
            zeroStale(first);
        return std::span(samples).subspan(first, length);
    }

    std::span<const float> newest(std::int64_t length) const noexcept { return endingAt(newestIndex(), length); }

private:
    /// Zeroes the unwritten slots from `from` on, so that what stays unwritten and unzeroed is again one run.
    void zeroStale(std::int64_t from) const noexcept
    {
        const std::int64_t begin = std::max(from, pushed);
        if (begin >= staleEnd)
            return;
        std::fill(samples.begin() + begin, samples.begin() + staleEnd, 0.0f);
        staleEnd = begin;
    }

    // A read zeroes stale slots in place: mutable, as a read sees them as +0 either way.
    mutable std::vector<float> samples;
    std::int64_t capacity = 0;
    std::int64_t pushed = 0;
    /// The first copy's slots from `pushed` up to this one have not been written since the last clear and may still
    /// hold what was there before it. The second copy's unwritten slots are never read: a read reaches them only
    /// past the newest sample.
    mutable std::int64_t staleEnd = 0;
};

} // namespace bt6::dsp
