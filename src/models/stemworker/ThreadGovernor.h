#pragma once

#include <array>
#include <optional>

namespace bt6::kitsense {

/// Finds the fewest threads with which the separator keeps up. A load is the processor time that a hop took on the
/// thread that runs the separator, over the hop's duration. It remembers what each count achieved, since more threads
/// do not always help.
class ThreadGovernor {
public:
    explicit ThreadGovernor(int maxThreads) noexcept;

    /// After each hop; returns the count for the next.
    int update(double load, double elapsedSeconds) noexcept;
    int threads() const noexcept { return current; }

private:
    static constexpr int mostThreads = 8;

    enum class Move { None, Up, TrialDown, Down };

    struct Measurement {
        double load = -1.0;
        double ageSeconds = 0.0;
    };

    std::optional<double> measuredLoad(int threadCount) const noexcept;
    double loadWithOneFewer() const noexcept { return current * smoothed / (current - 1); }
    int respondToHighLoad(bool settled) noexcept;
    int switchTo(int threadCount, Move move, double load) noexcept;

    int max;
    int current;
    int previous = 0;
    Move lastMove = Move::None;
    double smoothed = -1.0;
    double sinceSwitchSeconds = 0.0;
    double hotSeconds = 0.0;
    std::array<Measurement, mostThreads + 1> table;
};

} // namespace bt6::kitsense
