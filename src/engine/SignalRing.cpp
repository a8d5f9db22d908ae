/*
 * Stores a signal in a circular buffer where a sample's slot is its index modulo the length.
 * `append` and `appendSilence` extend the current run or start another at a jump, and `read` fills
 * in silence outside it. `silentSince` lets long silence skip the writing.
 */
#include "engine/SignalRing.h"

#include "core/RangeSet.h"
#include "dsp/math/Rounding.h"

#include <algorithm>

namespace bt6::engine {

void SignalRing::setCapacity(std::int64_t samples)
{
    ring.assign(static_cast<std::size_t>(samples), 0.0f);
    runStart = endIndex = 0;
    silentSince = -std::ssize(ring);
}

std::size_t SignalRing::placeOf(std::int64_t index) const noexcept
{
    // Floored, so negative indices work too: in a ring of 8, index -1 lands in slot 7.
    return static_cast<std::size_t>(dsp::floorModulo(index, std::ssize(ring)));
}

void SignalRing::append(std::int64_t firstIndex, std::span<const float> samples) noexcept
{
    if (firstIndex != endIndex)
        runStart = endIndex = firstIndex;
    while (!samples.empty()) {
        // The room ends at the buffer's end: with 8 slots, 5 samples from index 6 go in as 2, then
        // 3 from slot 0.
        const auto room = std::span(ring).subspan(placeOf(endIndex));
        const auto piece = samples.first(std::min(samples.size(), room.size()));
        std::copy(piece.begin(), piece.end(), room.begin()); // one memmove, where the ranges form is a loop
        endIndex += std::ssize(piece);
        samples = samples.subspan(piece.size());
    }
    silentSince = endIndex;
}

void SignalRing::appendSilence(std::int64_t firstIndex, std::int64_t count) noexcept
{
    if (firstIndex != endIndex)
        runStart = endIndex = silentSince = firstIndex;
    // With 8 slots, silence from 100 to 108 has covered them all, and further silence writes
    // nothing.
    if (endIndex - silentSince < std::ssize(ring)) {
        for (std::int64_t left = count; left > 0;) {
            const auto room = std::span(ring).subspan(placeOf(endIndex + count - left));
            const auto piece = std::min<std::int64_t>(left, std::ssize(room));
            std::fill_n(room.begin(), piece, 0.0f);
            left -= piece;
        }
    }
    endIndex += count;
}

void SignalRing::read(std::int64_t first, std::span<float> out) const noexcept
{
    // Clipping to the run also hides stale samples that an earlier run left in the slots.
    auto held = core::Range{first, first + std::ssize(out)}.intersection({begin(), end()});
    if (held.empty()) {
        std::ranges::fill(out, 0.0f);
        return;
    }
    // Only what the ring does not hold is cleared, so each sample of a window is written once.
    std::fill(out.begin(), out.begin() + (held.start - first), 0.0f);
    std::fill(out.begin() + (held.end - first), out.end(), 0.0f);
    while (!held.empty()) {
        const auto stored = std::span(ring).subspan(placeOf(held.start));
        const auto count = std::min(held.length(), std::ssize(stored));
        std::copy_n(stored.begin(), count, out.begin() + (held.start - first));
        held.start += count;
    }
}

} // namespace bt6::engine
