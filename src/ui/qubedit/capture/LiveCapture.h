#pragma once

#include "core/threads/Worker.h"
#include "ui/qubedit/logic/HitFinder.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

// Live capture for the set editor: the lane's audio is gathered as it is played and cut into hits as it arrives.
namespace bt6::ui::qubedit {

/// Keeps the newest minute of captured mono audio and finds its hits. Finding them in a minute of audio takes longer
/// than a tick may, so one scan at a time runs on a worker over a copy of the buffer, and the hits it finds are handed
/// over on a later tick. Message thread, apart from the scan.
class LiveCapture {
public:
    struct Hooks {
        std::function<void(bool on)> arm;                   ///< starts or stops capturing the lane's audio
        std::function<void(std::vector<float>& out)> drain; ///< appends what was captured since the last call
    };

    /// Adds the hits that start at or after `from` and end by `to` (negative: by the end) as samples cut from
    /// `mono`, moving `lastHitEnd` past them; the count added.
    using AddHits = std::function<std::int32_t(std::span<const float> mono, std::int32_t sampleRate,
                                               std::span<const logic::FoundHit> hits, std::int64_t from,
                                               std::int64_t to, std::int64_t& lastHitEnd)>;

    static constexpr double keptSeconds = 60.0;
    static constexpr double slackSeconds = 5.0;
    static constexpr double leastSeconds = 1.0;
    static constexpr double ringingSeconds = 0.4; ///< the newest audio waits a tick, so a hit still ringing is whole

    LiveCapture();
    /// Disarms the capture and waits for a running scan.
    ~LiveCapture();
    LiveCapture(const LiveCapture&) = delete;
    LiveCapture& operator=(const LiveCapture&) = delete;

    /// Starts from an empty buffer and arms the capture; false, doing nothing, when a hook is missing. Starting
    /// while listening begins again without disarming in between.
    bool start(Hooks hooks, double sampleRate);

    /// Every 200 ms while `active`. Takes the new audio, keeps the newest minute, adds the hits of a finished scan
    /// and starts the next one. The count added.
    std::int32_t tick(const AddHits& add);

    /// Disarms the capture. The audio not yet taken is scanned up to its end and added by the next ticks, after
    /// which the capture is idle.
    void stop();

    /// Waits for a running scan; its hits are added by the next tick. For teardown, and for tests that step ticks.
    void finishScan();

    bool listening() const { return state == State::Listening; }
    /// Listening, or adding the rest after `stop`.
    bool active() const { return state != State::Idle; }

    const std::vector<float>& buffer() const { return audio; }
    std::int64_t lastHitEnd() const { return takenUpTo; }

private:
    enum class State { Idle, Listening, Finishing };

    /// One scan's input and result, shared with the worker.
    struct Scan {
        std::shared_ptr<const std::vector<float>> audio;
        double sampleRate = 0.0;
        std::int64_t droppedBefore = 0; ///< frames dropped from the buffer when the copy was made
        std::int64_t to = -1;
        bool last = false;
        std::vector<logic::FoundHit> hits;
        std::atomic<bool> done{false};
    };

    void dropOldest();
    void startScan(std::int64_t to, bool last);
    std::int32_t takeScan(const AddHits& add);
    void disarm();

    Hooks hooks;
    double rate = 0.0;
    State state = State::Idle;
    bool armed = false;
    std::vector<float> audio;
    std::int64_t takenUpTo = 0;
    std::int64_t dropped = 0; ///< frames dropped from the front since the capture started
    std::shared_ptr<Scan> scan;
    core::Worker scanner; ///< last, so that it stops first
};

} // namespace bt6::ui::qubedit
