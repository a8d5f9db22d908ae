#pragma once

#include "core/threads/SpscRing.h"
#include "engine/StereoSpan.h"

#include <memory>

namespace bt6 {

/// Records the input, in mono, while the sample-set editor captures hits. What does not fit is lost.
class LiveCaptureRing {
public:
    /// @name Message thread.
    /// @{

    /// Arming forgets what was not drained.
    void setArmed(bool on)
    {
        if (on && !ring)
            ring = std::make_unique<Ring>();
        if (on)
            ring->clear();
        armed = on;
    }

    void drainInto(std::vector<float>& samples)
    {
        if (ring)
            ring->drain([&](float sample) { samples.push_back(sample); });
    }
    /// @}

    /// Audio thread.
    void write(engine::ConstStereoSpan input) noexcept
    {
        if (!armed)
            return;
        for (std::size_t i = 0; i < input.size(); ++i)
            ring->push((input.left[i] + input.right[i]) * 0.5f);
    }

private:
    using Ring = core::SpscRing<float, 1 << 20>;

    std::unique_ptr<Ring> ring;
    std::atomic<bool> armed{false};
};

} // namespace bt6
