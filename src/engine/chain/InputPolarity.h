#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <utility>

namespace bt6::engine {

/// Whether a chain's input is upside down against its samples. The chain finds out on its first hit, unless it is
/// told. Any thread: each call reads and changes the whole state in one step, so that a decision published from
/// another thread while the chain takes one back is neither lost nor overwritten by the one set aside before it.
class InputPolarity {
public:
    /// None while undecided.
    std::optional<bool> decision() const noexcept { return decisionOf(load().state); }

    bool isInverted() const noexcept { return decision() == true; }

    /// For the chain's own finding. One that overrules a doubted decision keeps that decision aside. Returns the
    /// revision that the finding holds in: a later one means that a change from elsewhere came after it.
    std::uint32_t decide(bool inverted) noexcept
    {
        const State found = inverted ? State::Inverted : State::Upright;
        std::uint32_t holdsIn = 0;
        update([found, &holdsIn](Word& now) {
            if (std::exchange(now.doubted, false) && now.state != found) {
                now.aside = now.state;
                now.overruled = true;
            }
            now.state = found;
            holdsIn = now.changes;
            return true;
        });
        return holdsIn;
    }

    /// The input has begun to differ from the recording that the decision was made on, not yet for long enough to be
    /// told apart from it: a take's first stroke can come first. The next stroke is judged as on other audio, unless
    /// `trust` comes before it. The decision still holds meanwhile.
    void doubt() noexcept
    {
        update([](Word& now) {
            now.doubted = decisionOf(now.state).has_value();
            return true;
        });
    }

    /// The input proved the recording after all: a decision that a stroke of the doubted stretch overruled comes back.
    void trust() noexcept
    {
        update([](Word& now) {
            now.doubted = false;
            if (std::exchange(now.overruled, false)) {
                ++now.changes;
                now.state = now.aside;
            }
            return true;
        });
    }

    /// Whether the next stroke is to be judged, as by an undecided chain.
    bool isDoubted() const noexcept { return load().doubted; }

    /// For a decision from elsewhere, or for none. Returns the revision that it holds in.
    std::uint32_t publish(std::optional<bool> inverted) noexcept
    {
        std::uint32_t holdsIn = 0;
        update([inverted, &holdsIn](Word& now) {
            now = {.state = stateOf(inverted), .changes = now.changes + 1};
            holdsIn = now.changes;
            return true;
        });
        return holdsIn;
    }

    /// The same, only while nothing but the chain's own findings has changed the polarity since `revision`: a
    /// decision published from elsewhere meanwhile stays. Returns the revision that the publication holds in, or none.
    std::optional<std::uint32_t> publishUnlessChangedSince(std::uint32_t revision,
                                                           std::optional<bool> inverted) noexcept
    {
        std::uint32_t holdsIn = 0;
        const bool published = update([revision, inverted, &holdsIn](Word& now) {
            if (now.changes != revision)
                return false;
            now = {.state = stateOf(inverted), .changes = now.changes + 1};
            holdsIn = now.changes;
            return true;
        });
        return published ? std::optional(holdsIn) : std::nullopt;
    }

    /// The decision with the revision that it holds in, read together.
    struct Reading {
        std::optional<bool> decision;
        std::uint32_t revision = 0;
    };
    Reading read() const noexcept
    {
        const Word now = load();
        return {decisionOf(now.state), now.changes};
    }

    /// For a decision that was kept for the chain's set: taken only while the chain is undecided and is not judging
    /// other audio afresh (see `setAside`). True when taken.
    bool takeKept(bool inverted) noexcept
    {
        return update([inverted](Word& now) {
            if (now.state != State::Undecided)
                return false;
            now.state = stateOf(inverted);
            ++now.changes;
            return true;
        });
    }

    /// The input is audio other than the recording that the decision was made on: the chain judges it afresh, and
    /// keeps the recording's decision aside for `resume`.
    void setAside() noexcept
    {
        update([](Word& now) {
            ++now.changes;
            now.doubted = false;
            now.judgingOther = true;
            // A stroke of the other audio that overruled a doubted decision decided on its own.
            if (!std::exchange(now.overruled, false)) {
                now.aside = now.state;
                now.state = State::Anew;
            }
            return true;
        });
    }

    /// The recording that the decision set aside was made on is heard again. Its decision comes back unless the other
    /// audio decided one: two takes can sound alike for a while, as in their silences, so the one that decided on its
    /// own strokes keeps its decision. A decision published since `setAside` set aside none.
    void resume() noexcept
    {
        update([](Word& now) {
            now.judgingOther = false;
            if (now.state == State::Anew) {
                now.state = now.aside;
                ++now.changes;
            }
            return true;
        });
    }

    /// The other audio was a stretch within the recording that the decision set aside was made on, as a patch of
    /// another take in it is, and has ended: the recording's decision comes back, whatever the other audio decided. A
    /// decision published since `setAside` set aside none.
    void takeBack() noexcept
    {
        update([](Word& now) {
            if (!now.judgingOther)
                return false;
            ++now.changes;
            now.judgingOther = now.doubted = now.overruled = false;
            now.state = now.aside;
            return true;
        });
    }

    /// Rises with every change but the chain's own finding.
    std::uint32_t revision() const noexcept { return load().changes; }

    /// Off where the track map decides, by a vote over the whole track.
    std::atomic<bool> probeEnabled{true};

private:
    /// `Anew`: undecided, on audio other than the recording of the decision set aside.
    enum class State : std::uint8_t { Undecided, Upright, Inverted, Anew };

    struct Word {
        State state = State::Undecided;
        State aside = State::Undecided;
        bool doubted = false;
        bool overruled = false;    ///< `aside` holds the doubted decision that a stroke overruled
        bool judgingOther = false; ///< since `setAside`, with nothing published
        std::uint32_t changes = 0;
    };

    static State stateOf(std::optional<bool> inverted) noexcept
    {
        return !inverted ? State::Undecided : *inverted ? State::Inverted : State::Upright;
    }

    static std::optional<bool> decisionOf(State state) noexcept
    {
        return state == State::Undecided || state == State::Anew ? std::nullopt
                                                                 : std::optional(state == State::Inverted);
    }

    static std::uint64_t pack(const Word& word) noexcept
    {
        return std::uint64_t{static_cast<std::uint8_t>(word.state)} |
               std::uint64_t{static_cast<std::uint8_t>(word.aside)} << stateBits |
               std::uint64_t{word.doubted} << 2 * stateBits | std::uint64_t{word.overruled} << (2 * stateBits + 1) |
               std::uint64_t{word.judgingOther} << (2 * stateBits + 2) | std::uint64_t{word.changes} << 32;
    }

    static Word unpack(std::uint64_t bits) noexcept
    {
        constexpr std::uint64_t stateMask = (1u << stateBits) - 1;
        return {.state = static_cast<State>(bits & stateMask),
                .aside = static_cast<State>(bits >> stateBits & stateMask),
                .doubted = (bits >> 2 * stateBits & 1u) != 0,
                .overruled = (bits >> (2 * stateBits + 1) & 1u) != 0,
                .judgingOther = (bits >> (2 * stateBits + 2) & 1u) != 0,
                .changes = static_cast<std::uint32_t>(bits >> 32)};
    }

    Word load() const noexcept { return unpack(bits.load()); }

    /// Applies `change` to the state as one step; a change that returns false leaves the state as it was.
    bool update(const auto& change) noexcept
    {
        auto seen = bits.load();
        for (;;) {
            Word next = unpack(seen);
            if (!change(next))
                return false;
            if (bits.compare_exchange_weak(seen, pack(next)))
                return true;
        }
    }

    static constexpr int stateBits = 2;
    std::atomic<std::uint64_t> bits{0};
};

} // namespace bt6::engine
