#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace bt6::map {

/// Brings snippets to 44.1 kHz on a grid that is fixed to the track, so that a hit gives the same samples wherever its
/// snippet was cut.
class SnippetResampler {
public:
    static constexpr int outputRate = 44100;

    void configure(int sourceRate);

    /// The origins are the track positions of the first samples, each at its own rate.
    /// False when the snippet is not finite or does not reach far enough.
    bool render(std::span<const float> snippet, std::int64_t inputOrigin, std::int64_t outputOrigin,
                std::span<float> output) const noexcept;

private:
    std::int64_t up = 1;
    std::int64_t down = 1;
    std::int64_t half = 0;
    std::vector<float> taps;
};

} // namespace bt6::map
