#pragma once

#include <cstdint>
#include <vector>

namespace bt6::ui::qubedit {

/// How brightly each of a list of things flashes after it played: the level rises over 70 ms, stays full until
/// 350 ms and falls to nothing at 700 ms. Times are the message thread's millisecond counter, which wraps.
/// Message thread.
class FlashTracker {
public:
    static constexpr std::uint32_t riseMs = 70;
    static constexpr std::uint32_t holdUntilMs = 350;
    static constexpr std::uint32_t endMs = 700;

    /// New entries rest; active ones at or beyond `size` are forgotten.
    void resize(std::size_t size);

    /// Starts the flash of `position`, counted from 1. False when it lies outside the list.
    bool trigger(std::int64_t position, std::uint32_t nowMs);

    /// 0 to 1 for `index`, counted from 0; 0 outside the list or at rest.
    float level(std::int64_t index, std::uint32_t nowMs) const;

    /// Puts to rest every flash that has ended by `nowMs`.
    void expire(std::uint32_t nowMs);

    bool hasActive() const { return !activeList.empty(); }
    std::size_t size() const { return startMs.size(); }

private:
    std::vector<std::uint32_t> startMs;
    std::vector<std::uint8_t> active;
    std::vector<std::uint32_t> activeList;
};

} // namespace bt6::ui::qubedit
