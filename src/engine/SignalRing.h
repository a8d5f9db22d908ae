#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace bt6::engine {

/// The latest samples of a mono signal, addressed by their index in it. Only `setCapacity` allocates.
class SignalRing {
public:
    /// Forgets the signal.
    void setCapacity(std::int64_t samples);
    void clear() noexcept { runStart = endIndex; }

    /// Samples that do not follow the last ones begin a new run, and what came before reads as silence.
    void append(std::int64_t firstIndex, std::span<const float> samples) noexcept;
    /// `append` of `count` samples of +0. Once every slot holds +0 it only moves the end on.
    void appendSilence(std::int64_t firstIndex, std::int64_t count) noexcept;

    /// The oldest sample of the present run that is still held.
    std::int64_t begin() const noexcept { return std::max(runStart, horizon()); }
    std::int64_t end() const noexcept { return endIndex; }
    /// Samples before this one are lost, whether or not they belonged to the present run.
    std::int64_t horizon() const noexcept { return endIndex - std::ssize(ring); }

    bool holds(std::int64_t first, std::int64_t count) const noexcept
    {
        return first >= begin() && first + count <= end();
    }

    /// Gives silence for the samples that it does not hold.
    void read(std::int64_t first, std::span<float> out) const noexcept;

private:
    std::size_t placeOf(std::int64_t index) const noexcept;

    std::vector<float> ring = std::vector<float>(1);
    std::int64_t runStart = 0;
    std::int64_t endIndex = 0;
    std::int64_t silentSince = -1; ///< the slots of the samples from here to the end hold +0
};

} // namespace bt6::engine
