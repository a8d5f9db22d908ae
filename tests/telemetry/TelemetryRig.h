#pragma once

#include "core/Clock.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>
#include <memory>

namespace bt6::test {

/// A clock whose wall and monotonic times the test sets and moves.
class SteppedClock final : public core::Clock {
public:
    explicit SteppedClock(std::int64_t wallStartMs) : wall(wallStartMs) {}

    void advanceMs(std::int64_t ms) noexcept
    {
        wall += ms;
        monotonic += ms * 1000;
    }

    std::int64_t nowMicros() const noexcept override { return monotonic; }
    std::int64_t wallMillis() const noexcept override { return wall; }

private:
    std::atomic<std::int64_t> wall;
    std::atomic<std::int64_t> monotonic{1'000'000'000};
};

/// The real clock, a hundred times as fast from the moment it is made.
class FastClock final : public core::Clock {
public:
    static constexpr std::int64_t speed = 100;

    std::int64_t nowMicros() const noexcept override { return (core::monotonicMicros() - startMicros) * speed + startMicros; }
    std::int64_t wallMillis() const noexcept override
    {
        return startWallMs + (core::monotonicMicros() - startMicros) * speed / 1000;
    }

private:
    const std::int64_t startMicros = core::monotonicMicros();
    const std::int64_t startWallMs = core::systemClock().wallMillis();
};

/// The loopback ingest endpoint of `loopback_ingest.py`, with the statuses it answers in turn.
class LoopbackIngest {
public:
    explicit LoopbackIngest(juce::StringArray statuses = {});
    ~LoopbackIngest();

    bool isRunning() const { return port > 0; }
    juce::String baseUrl() const { return "http://127.0.0.1:" + juce::String(port); }

    /// The envelopes received so far, as the server parsed them; waits up to 20 s for `count` of them.
    juce::Array<juce::var> waitForPosts(int count) const;
    juce::MemoryBlock body(int index) const;
    juce::String headers(int index) const;

private:
    juce::File folder;
    juce::ChildProcess server;
    int port = 0;
};

} // namespace bt6::test
