#include "models/weights/WeightStore.h"

#include "models/ShuffleStream.h"

#include <algorithm>

namespace bt6::kitsense {

bool relocateEqualTensors(WeightStore& store) noexcept
{
    std::vector<TensorView*> views;
    try {
        for (auto& [id, view] : store.tensors)
            views.push_back(&view);
    } catch (const std::bad_alloc&) {
        return false;
    }
    std::ranges::sort(views, {}, &TensorView::count);

    ShuffleStream random;
    bool exchanged = false;
    for (auto run = views.begin(); random.seeded() && run != views.end();) {
        const auto runEnd = std::ranges::upper_bound(views, (*run)->count, {}, &TensorView::count);
        // Sattolo's algorithm: one cycle through the run, so that every tensor moves.
        for (auto last = static_cast<std::uint32_t>(runEnd - run) - 1; last > 0; --last) {
            TensorView& a = *run[last];
            TensorView& b = *run[random.below(last)];
            std::ranges::swap_ranges(store.values(a), store.values(b));
            std::swap(a.offset, b.offset);
            exchanged = true;
        }
        run = runEnd;
    }
    return exchanged;
}

} // namespace bt6::kitsense
