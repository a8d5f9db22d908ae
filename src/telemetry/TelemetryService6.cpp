/*
 * Runs a worker thread that wakes about once a second, or earlier on a signal, to sample the
 * message thread, refresh the session marker, sweep for dead sessions and send queued envelopes.
 * Other threads leave work for it behind two locks and some atomics: configLock covers the
 * configuration and the ping function, queueLock the error notices. An event is written as an
 * envelope, put into the outbox and uploaded from there. The configuration and the outbox must be
 * in place before the thread starts, and both the destructor and the exit handler stop it through
 * stopThreadWithin().
 */
#include "telemetry/TelemetryService6.h"

#include "core/log/Log.h"
#include "core/log/Trace.h"
#include "telemetry/events/EventRecord.h"
#include "telemetry/session/ExitMarkerGuard.h"
#include "telemetry/session/SessionFacts.h"
#include "telemetry/NoticeErrorCode.h"

#include <cstdlib>
#include <vector>

namespace bt6::telem {
namespace {

// Bounds how late timed work can start while the worker is idle, and is the usual step in which a
// stall is measured.
constexpr int turnWaitMs = 1000;
constexpr std::int64_t earlyMarkerGapMs = 2000;
// After a longer gap between two samples the worker itself was held up, so the gap proves nothing
// about the message thread.
constexpr std::int64_t longestCountedStallStepMs = 5000;
constexpr int mostErrorDialogs = 8;
constexpr std::uint16_t envelopeSubmittedTrace = 0x0A40;
/// An exiting process waits no longer than this for the thread; an upload in flight is cancelled first.
constexpr int exitStopTimeoutMs = 5000;

// These numbers go into the trace line of each submitted envelope, so renumbering changes the
// meaning of logged values.
enum Destination : int { ToEndpoint = 0, ToOverride = 1, SendingOff = 2, NoAddress = 3 };

// Unsigned subtraction stays right when the 32-bit millisecond count wraps, after about 49.7 days:
// now 5 and since 0xFFFFFFFB give 10.
std::uint32_t elapsed(std::uint32_t now, std::uint32_t since) noexcept
{
    return now - since;
}

// Keeps a failing step from ending the worker loop or reaching the host. Steps wrapped one by one
// fail one by one.
template <typename Step>
void dropExceptions(Step&& step) noexcept
{
    try {
        step();
    } catch (...) {
    }
}

/// The services whose threads may still run, for the handler that stops them when the process exits.
class RunningServices {
public:
    void add(TelemetryService6* service)
    {
        const std::lock_guard guard(lock);
        services.push_back(service);
    }

    // Does nothing for a service that was never added, which the destructor relies on when start()
    // was not called.
    void remove(TelemetryService6* service)
    {
        const std::lock_guard guard(lock);
        std::erase(services, service);
    }

    template <typename Stop>
    void stopAll(Stop stop)
    {
        // Held while the services stop, so a destructor on another thread waits in remove() and
        // cannot free a service that is being stopped. The callback must not call add() or
        // remove(), as the mutex is not recursive.
        const std::lock_guard guard(lock);
        for (auto* service : services)
            stop(*service);
        services.clear();
    }

private:
    std::mutex lock;
    std::vector<TelemetryService6*> services;
};

/// Never destroyed, as the exit handler may run after other statics have gone.
RunningServices& runningServices()
{
    static auto& services = *new RunningServices;
    return services;
}

} // namespace

void MainThreadPing::answer(std::int64_t wallMillis) noexcept
{
    lastAnswerMs = wallMillis;
    // Counted before inFlight falls: accountForStall() reads the flag first and the count second,
    // so when it sees the flag down it also sees this answer.
    ++answers;
    inFlight = false;
}

MainThreadPing& mainThreadPing()
{
    static MainThreadPing ping;
    return ping;
}

TelemetryService6::TelemetryService6()
    : TelemetryService6(Env{.endpoint = Endpoint::fromSettings(), .crashFolders = CrashFolders::ofUser()})
{}

// The members are built in the order of their declaration: env comes first because clock and sweep
// read from it, and the argument is already moved from by then. The sweep's callbacks hold `this`
// and run later, on the thread that calls sweepDeadSessions().
TelemetryService6::TelemetryService6(Env environment)
    : juce::Thread("bt6-telemetry"), env(std::move(environment)), clock(env.clock), session(clock),
      sweep({clock, env.crashFolders,
             [this](const auto& id, const auto& event, const auto& attachments, int code) {
                 return submitEvent(id, event, attachments, code);
             },
             [this] { return threadShouldExit(); }, [this](const juce::String& line) { writeLog(line); }})
{}

TelemetryService6::~TelemetryService6()
{
    // Leaves the registry first, so the exit handler cannot reach a half-destroyed service. The
    // join then waits without a limit, since the worker uses the members, and the session's files
    // go last, when it can no longer write them again.
    runningServices().remove(this);
    stopThreadWithin(-1);
    exitMarkerGuard().clearExitMarker();
    session.removeFiles();
}

void TelemetryService6::stopThreadWithin(int timeoutMs)
{
    // The thread is joined, never killed: a killed thread would unwind through the loop's catch-alls.
    signalThreadShouldExit();
    // The exit flag is already up, so the loop leaves when it wakes. The cancel ends an upload
    // that would otherwise hold up the join.
    wake.signal();
    poster.cancel();
    waitForThreadToExit(timeoutMs);
}

void TelemetryService6::stopBeforeStaticsGo()
{
    // A host may call exit() with the service alive, and JUCE's statics then go while the thread still uses them.
    // Handlers and statics go in the reverse order of their making, so JUCE's registry of threads, which the first
    // thread to start would make, is made here, before the handler that stops ours.
    juce::Thread::getCurrentThread();
    // A static, so the handler is registered once per process however many services start.
    [[maybe_unused]] static const bool registered = std::atexit(&TelemetryService6::stopAllAtExit) == 0;
    runningServices().add(this);
}

// std::atexit takes a plain function without arguments, so the services are found through the
// registry.
void TelemetryService6::stopAllAtExit()
{
    runningServices().stopAll([](TelemetryService6& service) { service.stopThreadWithin(exitStopTimeoutMs); });
}

void TelemetryService6::start(const TelemetryConfig& startConfig, const juce::File& telemetryFolder)
{
    dropExceptions([&] {
        // Comes before `started` is set, so an excluded host does not use up the one start.
        if (isExcludedHost(startConfig.hostPath.toStdString()))
            return;
        const std::lock_guard guard(configLock);
        if (started)
            return;
        started = true;
        config = startConfig;
        folder = telemetryFolder;
        // Made before the thread starts, because the worker reads this pointer without a lock.
        outbox = std::make_unique<Outbox>(folder, clock);
        stopBeforeStaticsGo();
        startThread();
    });
}

void TelemetryService6::configureForTest(const TelemetryConfig& testConfig, const juce::File& telemetryFolder)
{
    const std::lock_guard guard(configLock);
    config = testConfig;
    folder = telemetryFolder;
    outbox = std::make_unique<Outbox>(folder, clock);
}

void TelemetryService6::setMainThreadPing(bool (*ping)())
{
    const std::lock_guard guard(configLock);
    // The worker reads the pointer anew each turn, so a ping may also be installed after start().
    if (mainThreadPingFunction == nullptr)
        mainThreadPingFunction = ping;
}

void TelemetryService6::markTeardown(bool begin)
{
    if (begin) {
        // Teardowns may overlap: the first to begin sets the time and the last to end clears it.
        // If A and B begin and A ends, the time is still that of A's beginning.
        if (teardowns.fetch_add(1) == 0)
            teardownStartMs = clock.wallMillis();
    } else if (teardowns.fetch_sub(1) == 1) {
        teardownStartMs = 0;
    }
    // Has the marker written in the next turn instead of at the next interval; set before the
    // signal so the woken worker finds it.
    forceMarker = true;
    wake.signal();
}

bool TelemetryService6::reportErrorDialog(const juce::String& title, const juce::String& body,
                                          const juce::StringPairArray& tags)
{
    // Title and body are searched as one text, so a code in the title wins. True tells that the
    // notice has a code, even if the queue then drops it.
    const int code = errorCodeInText(title + " " + body);
    if (code < 1)
        return false;
    queueErrorDialog(code, title, body, tags);
    return true;
}

void TelemetryService6::queueErrorDialog(int code, const juce::String& title, const juce::String& body,
                                         const juce::StringPairArray& tags)
{
    {
        const std::lock_guard guard(queueLock);
        // Neither the count nor the codes shrink when a notice is taken, so both limits hold for
        // the service's whole life: a code already sent is not queued again.
        if (queuedCount >= mostErrorDialogs || queuedCodes.contains(code))
            return;
        queuedCodes.add(code);
        ++queuedCount;
        ErrorDialogRecord record{code, title, body, juce::StringPairArray(true)};
        // Copied into an array that ignores the case of keys, so "Host" and "host" become one tag.
        record.tags.addArray(tags);
        errorDialogs.push_back(std::move(record));
    }
    // Signalled after the lock is released, so the woken worker does not run into it.
    wake.signal();
}

std::optional<ErrorDialogRecord> TelemetryService6::takeErrorDialog()
{
    const std::lock_guard guard(queueLock);
    if (errorDialogs.empty())
        return std::nullopt;
    auto record = std::move(errorDialogs.front());
    errorDialogs.pop_front();
    return record;
}

juce::String TelemetryService6::ingestUrl() const
{
    return env.endpoint.ingestUrl();
}

void TelemetryService6::writeLog(const juce::String& line) const
{
    if (env.log)
        env.log(line);
    else
        log::write(line);
}

// Takes configLock itself, so callers must have released it; startSession() and
// writeSessionMarker() therefore copy the configuration in a block of its own. The teardown time
// is 0 unless a teardown is open.
SessionMarker::Pulse TelemetryService6::pulse() const
{
    bool pingInstalled = false;
    {
        const std::lock_guard guard(configLock);
        pingInstalled = mainThreadPingFunction != nullptr;
    }
    return {pingInstalled, mainThreadPing().lastAnswerMs.load(), accumulatedStallMs.load(),
            teardowns.load() > 0 ? teardownStartMs.load() : 0};
}

void TelemetryService6::startSession()
{
    TelemetryConfig copy;
    juce::File telemetryFolder;
    {
        const std::lock_guard guard(configLock);
        copy = config;
        telemetryFolder = folder;
    }
    session.startSession(telemetryFolder, copy, pulse());
    notableAtLastMarker = log::notableLineCount();
}

void TelemetryService6::writeSessionMarker()
{
    TelemetryConfig copy;
    {
        const std::lock_guard guard(configLock);
        copy = config;
    }
    // Read before the marker is written: a notable line logged during the write then still differs
    // from this count and brings another marker.
    notableAtLastMarker = log::notableLineCount();
    session.writeSessionMarker(copy, pulse());
}

// The folder, files and install id come from the session, so startSession() has to run first.
void TelemetryService6::sweepDeadSessions(const ScheduleLimits& limits)
{
    DeadSessionSweep::Session own;
    {
        const std::lock_guard guard(configLock);
        own.osName = config.osName;
    }
    own.folder = session.folder();
    own.markerFile = session.markerFile();
    own.logFile = session.logFile();
    own.installId = session.installId();
    sweep.sweepDeadSessions(own, limits);
}

int TelemetryService6::post(const juce::String& address, const juce::String& headers, const juce::MemoryBlock& body)
{
    // Gives 0 without a request once the thread is told to stop, so no new upload delays the join.
    if (threadShouldExit())
        return 0;
    return poster.post(address, headers, body);
}

void TelemetryService6::sendOutbox(const ScheduleLimits& limits)
{
    // Null until start() or configureForTest() has run.
    if (outbox == nullptr)
        return;
    Outbox::Upload upload{ingestUrl(), env.endpoint.publicKey, env.sender};
    if (!upload.sender)
        upload.sender = [this](const auto& address, const auto& headers, const auto& body) {
            return post(address, headers, body);
        };
    outbox->sendOutbox(limits, upload, [this] { return threadShouldExit(); },
                       [this](const juce::String& line) { writeLog(line); });
}

// True means that the envelope is in the outbox, not that it was uploaded. In run(), sendOutbox()
// follows both the sweep and each error notice and does the sending.
bool TelemetryService6::submitEvent(const juce::String& eventId, const juce::var& event,
                                    const Attachments& attachments, int submitCode)
{
    const auto sentAt = isoTimeText(clock.wallMillis());
    const auto envelope = writeEnvelope(eventId, sentAt, event, attachments);
    const auto address = ingestUrl();
    const bool overridden = env.endpoint.baseOverride.isNotEmpty();
    // An empty address has two causes, told apart by uploadOn: uploads are switched off, or they
    // are on and no address is known.
    const int destination = address.isNotEmpty() ? (overridden ? ToOverride : ToEndpoint)
                                                 : (env.endpoint.uploadOn ? NoAddress : SendingOff);

    diag::TraceArgs args{submitCode, destination, static_cast<std::int64_t>(envelope.getSize()), attachments.size()};
    for (const auto& attachment : attachments)
        args.add(static_cast<std::int64_t>(attachment.data.getSize()));
    writeLog(juce::String::fromUTF8(core::formatTraceLine(envelopeSubmittedTrace, args, eventId.toStdString()).c_str()));

    // The trace line is already written here, so the log also shows envelopes that are not queued.
    if (address.isEmpty() || outbox == nullptr || !outbox->queueEnvelope(eventId, envelope))
        return false;
    wake.signal();
    return true;
}

void TelemetryService6::submitErrorDialogEvent(const ErrorDialogRecord& record)
{
    const auto eventId = newEventId();
    TelemetryConfig copy;
    {
        const std::lock_guard guard(configLock);
        copy = config;
    }
    auto event = buildErrorDialogEvent(record, eventId, isoTimeText(clock.wallMillis()), copy, session.installId());
    addHostExeTag(event, copy.hostPath);
    addSourceCommitTag(event, copy.sourceCommit);
    // The latest log text travels with the event as its attachment.
    const auto recent = log::recentText();
    Attachments attachments;
    attachments.add(logTextAttachment(juce::String::fromUTF8(recent.data(), static_cast<int>(recent.size()))));
    submitEvent(eventId, event, attachments, 0);
}

// Adds up how long a ping has stayed unanswered. With one-second turns and the default limit of
// 10000 ms, the tenth counted step reaches the limit and forces a marker; a new answer sets the
// sum back to 0.
void TelemetryService6::accountForStall(const ScheduleLimits& limits, bool (*ping)())
{
    auto& shared = mainThreadPing();
    const bool wasStalled = accumulatedStallMs >= limits.mainThreadStallMs;
    const bool inFlight = shared.inFlight.load();
    const auto answers = shared.answers.load();
    const auto t = static_cast<std::int64_t>(clock.nowMillis());
    // The first sample has no predecessor and counts as 0.
    const auto delta = lastStallSampleMs > 0 ? t - lastStallSampleMs : 0;
    if (answers != answersSeen) {
        answersSeen = answers;
        accumulatedStallMs = 0;
    } else if (inFlight && delta >= 1 && delta <= longestCountedStallStepMs) {
        accumulatedStallMs += delta;
    }
    lastStallSampleMs = t;
    // Forces a marker on both edges, when a stall begins and when it ends.
    if ((accumulatedStallMs >= limits.mainThreadStallMs) != wasStalled)
        forceMarker = true;
    // The exchange keeps one ping in flight for the whole process, so a blocked message thread
    // does not collect a queue of them. When ping() returns false the flag is cleared and the next
    // turn tries again.
    if (!shared.inFlight.exchange(true))
        dropExceptions([&] {
            if (!ping())
                shared.inFlight = false;
        });
}

void TelemetryService6::run()
{
    // A ping left unanswered by an earlier service would otherwise keep this thread from sending
    // its first one.
    mainThreadPing().inFlight = false;
    dropExceptions([this] { startSession(); });
    std::uint32_t lastMarker = 0, lastSweep = 0;
    const auto loopStart = static_cast<std::uint32_t>(clock.nowMillis());
    bool markerWritten = false;
    while (!threadShouldExit()) {
        wake.wait(turnWaitMs);
        // The wait also ends when a stop is signalled, and no more work may begin then.
        if (threadShouldExit())
            return;
        const auto now = static_cast<std::uint32_t>(clock.nowMillis());
        ScheduleLimits limits;
        bool (*ping)() = nullptr;
        {
            const std::lock_guard guard(configLock);
            limits = env.limits;
            ping = mainThreadPingFunction;
        }
        if (ping != nullptr && !exitMarkerGuard().isExiting())
            accountForStall(limits, ping);

        // The first turn writes a marker in any case. Later ones come at the interval, on request,
        // or after new notable log lines, the last at least two seconds after the previous marker.
        if (!markerWritten || elapsed(now, lastMarker) >= limits.markerIntervalMs || forceMarker.exchange(false)
            || (log::notableLineCount() != notableAtLastMarker && elapsed(now, lastMarker) >= earlyMarkerGapMs)) {
            markerWritten = true;
            lastMarker = now;
            dropExceptions([this] { writeSessionMarker(); });
        }
        if (elapsed(now, loopStart) >= limits.firstSweepDelayMs
            && (lastSweep == 0 || elapsed(now, lastSweep) >= limits.sweepIntervalMs)) {
            // 0 stands for "no sweep yet", so a clock reading of 0 is stored as 1. By default the
            // first sweep comes 20 s after the loop starts and the next ones at least 60 s apart.
            lastSweep = now == 0 ? 1 : now;
            dropExceptions([&] { sweepDeadSessions(limits); });
            // Comes after the sweep, so its events go out in the same turn, and runs even if the
            // sweep threw.
            dropExceptions([&] { sendOutbox(limits); });
        }
        // Empties the queue in one turn and sends after each notice instead of waiting for the
        // next sweep. A stop request leaves the rest unsent.
        while (auto record = takeErrorDialog()) {
            if (threadShouldExit())
                return;
            dropExceptions([&] { submitErrorDialogEvent(*record); });
            dropExceptions([&] { sendOutbox(limits); });
        }
    }
}

std::shared_ptr<TelemetryService6> acquireTelemetryService()
{
    auto holder = std::make_shared<juce::SharedResourcePointer<TelemetryService6>>();
    // The returned pointer points at the service but owns the holder, whose reference keeps the
    // shared object alive. Dropping the last one destroys the service, which joins its thread.
    return {holder, &holder->get()};
}

} // namespace bt6::telem
