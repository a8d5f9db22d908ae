#pragma once

namespace bt6::engine {

/// How a hit of another instance lowers this one's signals.
struct DuckParams {
    float length = 6000.0f; ///< of the hold, in frames at 44.1 hz
    float gain = 0.0f;
    float threshold = 0.0f; ///< the lowest level of a hit that ducks
};

} // namespace bt6::engine
