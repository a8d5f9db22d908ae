#pragma once

#include "core/Clock.h"
#include "telemetry/TelemetryConfig.h"
#include "telemetry/outbox/Endpoint.h"
#include "telemetry/outbox/EnvelopePoster.h"
#include "telemetry/outbox/Outbox.h"
#include "telemetry/session/SessionMarker.h"
#include "telemetry/sweep/DeadSessionSweep.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>

namespace bt6::telem {

/// When the message thread last answered the main-thread ping, shared by every service of the process.
/// Any thread.
struct MainThreadPing {
    std::atomic<std::int64_t> lastAnswerMs{0};
    std::atomic<std::int32_t> answers{0};
    std::atomic<bool> inFlight{false};

    /// Message thread. What the ping's message does when it arrives.
    void answer(std::int64_t wallMillis) noexcept;
};

MainThreadPing& mainThreadPing();

/// The process's one telemetry service, shared by every processor instance: its thread "bt6-telemetry" keeps this
/// session's marker fresh, reports the sessions of earlier processes that died, turns error notices into events and
/// sends the outbox. A front over the marker, the sweep and the outbox.
class TelemetryService6 : private juce::Thread {
public:
    /// What a test hands in instead of the real world.
    struct Env {
        const core::Clock& clock = core::systemClock();
        Endpoint endpoint;
        EnvelopeSender sender; ///< empty: HTTP through `EnvelopePoster`
        CrashFolders crashFolders;
        ScheduleLimits limits;
        LogLine log; ///< empty: the diagnostic log
    };

    /// The real clock, folders and settings.
    TelemetryService6();
    explicit TelemetryService6(Env environment);
    ~TelemetryService6() override;

    /// @name Not the audio thread.
    /// @{
    /// The first configuration wins; a host named "bt6..." or "araprobe..." runs nothing.
    void start(const TelemetryConfig& config, const juce::File& telemetryFolder);
    /// Kept only when none is installed yet. The function posts a ping to the message thread.
    void setMainThreadPing(bool (*ping)());
    /// True when an instance's teardown begins, false when it ends.
    void markTeardown(bool begin);
    bool isRunning() const { return isThreadRunning(); }
    /// @}

    /// Message thread. Queues an error notice that carries an error code, at most eight codes and each once.
    bool reportErrorDialog(const juce::String& title, const juce::String& body, const juce::StringPairArray& tags);
    void queueErrorDialog(int code, const juce::String& title, const juce::String& body,
                          const juce::StringPairArray& tags);

    /// @name Worker thread (bt6-telemetry). A test may call them while the service is not started.
    /// @{
    void startSession();
    void writeSessionMarker();
    void sweepDeadSessions(const ScheduleLimits& limits);
    void sendOutbox(const ScheduleLimits& limits);
    bool submitEvent(const juce::String& eventId, const juce::var& event, const Attachments& attachments,
                     int submitCode);
    void submitErrorDialogEvent(const ErrorDialogRecord& record);
    /// Takes the oldest queued notice.
    std::optional<ErrorDialogRecord> takeErrorDialog();
    /// Configures without starting the thread, so a test can drive the steps itself.
    void configureForTest(const TelemetryConfig& config, const juce::File& telemetryFolder);
    /// @}

    /// Any thread.
    juce::String ingestUrl() const;
    const SessionMarker& marker() const noexcept { return session; }

private:
    void run() override;
    /// Not the audio thread. Never the service's own thread.
    void stopThreadWithin(int timeoutMs);
    /// Message thread. Called before the thread starts.
    void stopBeforeStaticsGo();
    static void stopAllAtExit();
    void turn(std::uint32_t now, std::uint32_t loopStart, std::uint32_t& lastMarker, std::uint32_t& lastSweep);
    void accountForStall(const ScheduleLimits& limits, bool (*ping)());
    SessionMarker::Pulse pulse() const;
    void writeLog(const juce::String& line) const;
    int post(const juce::String& address, const juce::String& headers, const juce::MemoryBlock& body);

    Env env;
    const core::Clock& clock;

    mutable std::mutex configLock;
    bool started = false;
    TelemetryConfig config;
    juce::File folder;
    bool (*mainThreadPingFunction)() = nullptr;

    std::mutex queueLock;
    std::deque<ErrorDialogRecord> errorDialogs;
    juce::Array<int> queuedCodes;
    int queuedCount = 0;

    juce::WaitableEvent wake;
    std::atomic<int> teardowns{0};
    std::atomic<std::int64_t> teardownStartMs{0};
    std::atomic<bool> forceMarker{false};

    std::atomic<std::uint64_t> notableAtLastMarker{0};
    std::int64_t lastStallSampleMs = 0;
    std::int32_t answersSeen = 0;
    std::atomic<std::int64_t> accumulatedStallMs{0};

    SessionMarker session;
    std::unique_ptr<Outbox> outbox;
    DeadSessionSweep sweep;
    EnvelopePoster poster;
};

/// The process's shared service, made by the first caller and destroyed with the last holder.
std::shared_ptr<TelemetryService6> acquireTelemetryService();

} // namespace bt6::telem
