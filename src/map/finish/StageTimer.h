#pragma once

#include "core/Clock.h"

#include <array>
#include <atomic>

namespace bt6::map::finish {

enum class Stage : int { Read, Analyse };
inline constexpr std::array stages{Stage::Read, Stage::Analyse};

/// Fwk6, the stage timer of a long job: how much audio it has read and analysed, and how long each took.
/// Any thread. The job's thread writes it; the others may read it meanwhile, for an estimate of the time left.
class Fwk6 {
public:
    struct Counter {
        std::atomic<std::int64_t> total{0}; ///< samples expected; set by whoever plans the work
        std::atomic<std::int64_t> samples{0};
        std::atomic<double> seconds{0.0};

        // The two after the first mark, which carries the cost of starting up.
        std::atomic<std::int64_t> firstSamples{0};
        std::atomic<double> firstSeconds{0.0};
        std::atomic<bool> firstSet{false};

        std::atomic<double> lastMark{0.0};

        std::int64_t remaining() const noexcept;

        /// Samples per second over all marks, or over those after the first; 0 when there is too little to tell.
        double throughput() const noexcept;
        double steadyThroughput() const noexcept;
    };

    explicit Fwk6(const core::Clock& timeSource = core::systemClock()) noexcept : clock(timeSource) {}

    /// Starts an interval; the time since the last mark is not counted.
    void begin(Stage stage) noexcept;

    /// Ends an interval in which `count` samples were done, and starts the next.
    void mark(Stage stage, std::int64_t count) noexcept;

    Counter& operator[](Stage stage) noexcept { return counters[static_cast<std::size_t>(stage)]; }
    const Counter& operator[](Stage stage) const noexcept { return counters[static_cast<std::size_t>(stage)]; }

private:
    const core::Clock& clock;
    std::array<Counter, stages.size()> counters;
};

} // namespace bt6::map::finish
