/*
 * Works out the constants that one run pushes to the layer kernels, and the state of the ring
 * after it. The ring comes in by value and goes out in `after`, so the caller can adopt the new
 * state once the run has succeeded and keep the old one if it fails.
 */
#include "models/gpu/RunConstants.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace bt6::gpu {

RunConstants planRun(const Geometry& geometry, int frames, RingState before) noexcept
{
    const int capacity = geometry.ringFrames;
    const int past = std::min(before.fill, capacity);
    RunConstants run;
    auto& c = run.values;
    c[0] = static_cast<std::uint32_t>(frames * geometry.bands);
    c[1] = static_cast<std::uint32_t>(geometry.width);
    c[2] = static_cast<std::uint32_t>(frames);
    c[3] = static_cast<std::uint32_t>(geometry.bands);
    c[4] = static_cast<std::uint32_t>(geometry.heads);
    c[5] = static_cast<std::uint32_t>(geometry.headSize);
    c[6] = static_cast<std::uint32_t>(frames + past);
    c[7] = static_cast<std::uint32_t>(past);
    c[8] = static_cast<std::uint32_t>(geometry.context);
    c[9] = static_cast<std::uint32_t>(capacity);
    c[10] = before.start;
    // The array holds unsigned words, so the attention scale travels as the bits of a float: a
    // head size of 16 gives 0.25f.
    c[11] = std::bit_cast<std::uint32_t>(1.0f / std::sqrt(static_cast<float>(geometry.headSize)));

    RingState ring = before;
    // A context of one frame keeps no past frames, so every new frame is dropped after its run.
    const int slots = std::min(frames, RunConstants::count - RunConstants::firstSlot);
    // With a capacity of 4, a ring of fill 3 and start 0, and three new frames, the slots are 3, 0
    // and 1, and the ring ends with fill 4 and start 2.
    for (int n = 0; n < slots && capacity > 0; ++n) {
        std::uint32_t slot = 0;
        if (ring.fill < capacity) {
            slot = (ring.start + static_cast<std::uint32_t>(ring.fill)) % static_cast<std::uint32_t>(capacity);
            ++ring.fill;
        } else {
            slot = ring.start;
            ring.start = (ring.start + 1) % static_cast<std::uint32_t>(capacity);
        }
        c[static_cast<std::size_t>(RunConstants::firstSlot + n)] = slot;
    }
    run.after = ring;
    return run;
}

} // namespace bt6::gpu
