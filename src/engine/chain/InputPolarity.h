#pragma once

#include <atomic>
#include <cstdint>
#include <optional>

namespace bt6::engine {

/// Whether a chain's input is upside down against its samples. The chain finds out on its first hit, unless it is
/// told. Any thread.
class InputPolarity {
public:
    /// None while undecided.
    std::optional<bool> decision() const noexcept
    {
        const State now = state.load(std::memory_order_relaxed);
        return now == State::Undecided ? std::nullopt : std::optional(now == State::Inverted);
    }

    bool isInverted() const noexcept { return decision() == true; }

    /// For the chain's own finding.
    void decide(bool inverted) noexcept { state = inverted ? State::Inverted : State::Upright; }

    /// For a decision from elsewhere, or for none.
    void publish(std::optional<bool> inverted) noexcept
    {
        ++changes;
        state = !inverted ? State::Undecided : *inverted ? State::Inverted : State::Upright;
    }

    /// Rises with each `publish`.
    std::uint32_t revision() const noexcept { return changes; }

    /// Off where the track map decides, by a vote over the whole track.
    std::atomic<bool> probeEnabled{true};

private:
    enum class State : std::uint8_t { Undecided, Upright, Inverted };

    std::atomic<State> state{State::Undecided};
    std::atomic<std::uint32_t> changes{0};
};

} // namespace bt6::engine
