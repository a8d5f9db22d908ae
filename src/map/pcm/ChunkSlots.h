#pragma once

#include <cstdint>
#include <vector>

namespace bt6::map {

/// Which chunk of a source each slot of a cache holds, with the least recently used slot as the one to give up.
/// The slot used last is tested first, so reads inside one chunk cost no scan. One thread.
class ChunkSlots {
public:
    explicit ChunkSlots(std::size_t count) : slots(count) {}

    struct Lookup {
        bool hit = false;
        /// The slot that holds the chunk, or else the one to fill with it: the oldest, the first of equals.
        std::size_t slot = 0;
    };

    Lookup lookup(std::int64_t chunk) noexcept
    {
        if (slots[last].chunk == chunk) {
            slots[last].stamp = ++uses;
            return {true, last};
        }
        std::size_t victim = 0;
        for (std::size_t slot = 0; slot < slots.size(); ++slot) {
            if (slots[slot].chunk == chunk) {
                slots[slot].stamp = ++uses;
                last = slot;
                return {true, slot};
            }
            if (slots[slot].stamp < slots[victim].stamp)
                victim = slot;
        }
        return {false, victim};
    }

    void fill(std::size_t slot, std::int64_t chunk) noexcept
    {
        slots[slot] = {chunk, ++uses};
        last = slot;
    }

    void empty(std::size_t slot) noexcept { slots[slot].chunk = -1; }

    std::size_t size() const noexcept { return slots.size(); }

private:
    struct Slot {
        std::int64_t chunk = -1;
        std::int64_t stamp = 0;
    };

    std::vector<Slot> slots;
    std::size_t last = 0;
    std::int64_t uses = 0;
};

} // namespace bt6::map
