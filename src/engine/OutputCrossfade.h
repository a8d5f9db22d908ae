#pragma once

#include "dsp/strip/LinearRamp.h"

#include <span>

namespace bt6::engine {

/// Blends the hosted instrument into the main output at equal power. Position 0 is the main output alone and 1 the
/// hosted instrument alone. Audio thread.
class OutputCrossfade {
public:
    struct Gains {
        float main, hosted;
    };

    /// Exact at both ends, and beyond them.
    static Gains gainsAt(float position) noexcept;

    /// Glides to `target`; the same target again does not restart the glide.
    void setTarget(float target, int glideSamples) noexcept;
    void snapTo(float target) noexcept { position.snapTo(target); }

    void mixInto(std::span<float> mainLeft, std::span<float> mainRight, std::span<const float> hostedLeft,
                 std::span<const float> hostedRight) noexcept;

private:
    dsp::LinearRamp position{0.0f};
};

} // namespace bt6::engine
