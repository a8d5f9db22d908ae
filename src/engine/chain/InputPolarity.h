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
        return now == State::Undecided || now == State::Anew ? std::nullopt : std::optional(now == State::Inverted);
    }

    bool isInverted() const noexcept { return decision() == true; }

    /// For the chain's own finding. One that overrules a doubted decision keeps that decision aside.
    void decide(bool inverted) noexcept
    {
        const State found = inverted ? State::Inverted : State::Upright;
        if (doubted.exchange(false) && state.load() != found) {
            aside = state.load();
            overruled = true;
        }
        state = found;
    }

    /// The input has begun to differ from the recording that the decision was made on, not yet for long enough to be
    /// told apart from it: a take's first stroke can come first. The next stroke is judged as on other audio, unless
    /// `trust` comes before it. The decision still holds meanwhile.
    void doubt() noexcept { doubted = decision().has_value(); }

    /// The input proved the recording after all: a decision that a stroke of the doubted stretch overruled comes back.
    void trust() noexcept
    {
        doubted = false;
        if (overruled.exchange(false)) {
            ++changes;
            state = aside.load();
        }
    }

    /// Whether the next stroke is to be judged, as by an undecided chain.
    bool isDoubted() const noexcept { return doubted; }

    /// For a decision from elsewhere, or for none.
    void publish(std::optional<bool> inverted) noexcept
    {
        ++changes;
        aside = State::Undecided;
        doubted = overruled = judgingOther = false;
        state = stateOf(inverted);
    }

    /// For a decision that was kept for the chain's set: taken only while the chain is undecided and is not judging
    /// other audio afresh (see `setAside`). True when taken.
    bool takeKept(bool inverted) noexcept
    {
        State undecided = State::Undecided;
        if (!state.compare_exchange_strong(undecided, stateOf(inverted)))
            return false;
        ++changes;
        return true;
    }

    /// The input is audio other than the recording that the decision was made on: the chain judges it afresh, and
    /// keeps the recording's decision aside for `resume`.
    void setAside() noexcept
    {
        ++changes;
        doubted = false;
        judgingOther = true;
        // A stroke of the other audio that overruled a doubted decision decided on its own.
        if (overruled.exchange(false))
            return;
        aside = state.load();
        state = State::Anew;
    }

    /// The recording that the decision set aside was made on is heard again. Its decision comes back unless the other
    /// audio decided one: two takes can sound alike for a while, as in their silences, so the one that decided on its
    /// own strokes keeps its decision. A decision published since `setAside` set aside none.
    void resume() noexcept
    {
        judgingOther = false;
        State anew = State::Anew;
        if (state.compare_exchange_strong(anew, aside.load()))
            ++changes;
    }

    /// The other audio was a stretch within the recording that the decision set aside was made on, as a patch of
    /// another take in it is, and has ended: the recording's decision comes back, whatever the other audio decided. A
    /// decision published since `setAside` set aside none.
    void takeBack() noexcept
    {
        if (!judgingOther.exchange(false))
            return;
        ++changes;
        doubted = overruled = false;
        state = aside.load();
    }

    /// Rises with every change but the chain's own finding.
    std::uint32_t revision() const noexcept { return changes; }

    /// Off where the track map decides, by a vote over the whole track.
    std::atomic<bool> probeEnabled{true};

private:
    /// `Anew`: undecided, on audio other than the recording of the decision set aside.
    enum class State : std::uint8_t { Undecided, Upright, Inverted, Anew };

    static State stateOf(std::optional<bool> inverted) noexcept
    {
        return !inverted ? State::Undecided : *inverted ? State::Inverted : State::Upright;
    }

    std::atomic<State> state{State::Undecided};
    std::atomic<State> aside{State::Undecided};
    std::atomic<std::uint32_t> changes{0};
    std::atomic<bool> doubted{false};
    std::atomic<bool> overruled{false};    ///< `aside` holds the doubted decision that a stroke overruled
    std::atomic<bool> judgingOther{false}; ///< since `setAside`, with nothing published
};

} // namespace bt6::engine
