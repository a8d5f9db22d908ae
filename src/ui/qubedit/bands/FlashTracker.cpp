/*
 * Keeps a start time and an active flag per entry, plus a list of the active indices so that
 * expiry need not scan them all. A trigger starts an entry, level reads its brightness without
 * changing it, and expire retires it.
 */
#include "ui/qubedit/bands/FlashTracker.h"

#include <algorithm>

namespace bt6::ui::qubedit {

void FlashTracker::resize(std::size_t size)
{
    startMs.resize(size, 0);
    active.resize(size, 0);
    // Stale indices must go, since expire reads startMs through this list unchecked.
    std::erase_if(activeList, [size](std::uint32_t index) { return index >= size; });
}

bool FlashTracker::trigger(std::int64_t position, std::uint32_t nowMs)
{
    if (position < 1 || position > static_cast<std::int64_t>(startMs.size()))
        return false;
    const auto index = static_cast<std::uint32_t>(position - 1);
    // Retriggering restarts the time without listing the index twice.
    if (active[index] == 0)
        activeList.push_back(index);
    active[index] = 1;
    startMs[index] = nowMs;
    return true;
}

float FlashTracker::level(std::int64_t index, std::uint32_t nowMs) const
{
    if (index < 0 || index >= static_cast<std::int64_t>(startMs.size()) || active[static_cast<std::size_t>(index)] == 0)
        return 0.0f;
    // Unsigned subtraction gives the right age even when the counter wrapped in between.
    const std::uint32_t age = nowMs - startMs[static_cast<std::size_t>(index)];
    if (age < riseMs)
        return static_cast<float>(age) / static_cast<float>(riseMs);
    if (age < holdUntilMs)
        return 1.0f;
    // At age 525 this is 1 - 175 / 350 = 0.5.
    if (age < endMs)
        return 1.0f - static_cast<float>(age - holdUntilMs) / static_cast<float>(endMs - holdUntilMs);
    return 0.0f;
}

void FlashTracker::expire(std::uint32_t nowMs)
{
    std::erase_if(activeList, [&](std::uint32_t index) {
        if (nowMs - startMs[index] < endMs)
            return false;
        active[index] = 0;
        return true;
    });
}

} // namespace bt6::ui::qubedit
