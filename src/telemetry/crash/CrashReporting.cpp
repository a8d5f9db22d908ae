/*
 * Starts and stops a native crash client and feeds it tags and log lines. The program entry can
 * install the hook table. `runOnceHook` then reaches `startCrashReporting` through it, which
 * checks the handler and the address, starts the client, sets `active` and only then observes the
 * log. From there each log line passes `addLogBreadcrumb`, which filters and scrubs it before the
 * client sees it. Client, test address and `active` live in one process-wide state, and
 * `stopCrashReporting` undoes the start in reverse.
 */
#include "telemetry/crash/CrashReporting.h"

#include "core/log/Log.h"
#include "core/log/RecentLog.h"
#include "telemetry/Scrub.h"
#include "telemetry/outbox/Endpoint.h"
#include "telemetry/session/SessionFacts.h"

#include <chrono>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <thread>

namespace bt6::telem {
namespace {

// Codes for `log::trace`. `InitFailed` covers both an empty address and a client that refuses to
// start, so 2563 alone does not tell which one happened.
enum TraceCode : std::uint16_t {
    NoHookTable = 2561,
    HandlerMissing = 2562,
    InitFailed = 2563,
    Started = 2564,
    TestCrashArmed = 2565,
};

constexpr int maxBreadcrumbs = 200;
constexpr auto testCrashDelay = std::chrono::seconds(3);
constexpr char testCrashVariable[] = "BT6_SENTRY_TEST_CRASH";

// Its `init` answers false, so with this client `startCrashReporting` ends at the `InitFailed`
// trace and `active` stays false.
class UnavailableCrashClient final : public CrashClient {
public:
    bool init(const Options&) override { return false; }
    void close() override {}
    void setTransaction(const juce::String&) override {}
    void setTag(const juce::String&, const juce::String&) override {}
    void setUser(const juce::String&) override {}
    void addBreadcrumb(const juce::String&, const juce::String&, const juce::String&) override {}
};

// `client` must not be null, because starting and stopping dereference it unchecked. `testDsn`
// differs from an empty address: once it is set, even to an empty text, the settings are no longer
// read.
struct CrashReportingState {
    std::unique_ptr<CrashClient> client = makeBuiltInCrashClient();
    std::optional<juce::String> testDsn;
    std::atomic<bool> active{false};
};

CrashReportingState& state()
{
    // Never deleted, so a log line or tag that arrives during static destruction still finds a
    // live state.
    static auto& instance = *new CrashReportingState;
    return instance;
}

juce::String dsnOfSettings()
{
    if (state().testDsn)
        return *state().testDsn;
    return Endpoint::fromSettings().dsn();
}

// The delay lets `startCrashReporting` return before the process dies. The pointer is to volatile
// so that the write is not optimised away, and `abort` ends the process should the write not
// fault.
[[noreturn]] void syntheticCrashThread()
{
    std::this_thread::sleep_for(testCrashDelay);
    volatile int* nowhere = nullptr;
    *nowhere = 1;
    std::abort();
}

void armTestCrash(CrashClient& client, const char* kind)
{
    client.setTag("synthetic_test", "brontal6");
    client.setTag("test_kind", juce::String::fromUTF8(kind));
    client.setTag("test_platform", "linux");
    log::trace(TestCrashArmed);
    std::thread(syntheticCrashThread).detach();
}

} // namespace

std::unique_ptr<CrashClient> makeBuiltInCrashClient()
{
    return std::make_unique<UnavailableCrashClient>();
}

const CrashReportHooks& crashReportHookTable()
{
    static constexpr CrashReportHooks table{&startCrashReporting, &stopCrashReporting, &crashReportingActive,
                                            &setCrashReportTag};
    return table;
}

std::atomic<const CrashReportHooks*>& installedCrashReportHooks()
{
    static std::atomic<const CrashReportHooks*> hooks{nullptr};
    return hooks;
}

juce::File crashpadHandlerPath()
{
    const auto program = hostProgramPath();
    return program.isEmpty() ? juce::File() : juce::File(program).getSiblingFile("crashpad_handler");
}

// To be called before the start: `startCrashReporting` holds a reference to the current client
// while it runs, and this call destroys that client.
void useCrashClientForTest(std::unique_ptr<CrashClient> client, const juce::String& dsn)
{
    state().client = std::move(client);
    state().testDsn = dsn;
}

bool startCrashReporting(const CrashReportSettings& settings)
{
    const juce::File handler(settings.handlerPath);
    // A relative path is refused because it would depend on the working directory. This check
    // comes before any side effect, so a missing handler leaves no database directory behind.
    if (settings.handlerPath.isEmpty() || !juce::File::isAbsolutePath(settings.handlerPath) || !handler.existsAsFile()) {
        log::trace(HandlerMissing, {}, settings.handlerPath);
        return false;
    }
    juce::File(settings.databasePath).createDirectory();

    // With a part of the address missing, reports would go to a made-up host: the client is not started.
    const auto dsn = dsnOfSettings();
    if (dsn.isEmpty()) {
        log::trace(InitFailed, {}, settings.handlerPath);
        return false;
    }
    CrashClient::Options options;
    options.dsn = dsn;
    options.databasePath = settings.databasePath;
    options.handlerPath = settings.handlerPath;
    options.release = juce::String(releasePrefix.data()) + settings.version;
    options.environment = settings.development ? "development" : "production";
    options.maxBreadcrumbs = maxBreadcrumbs;
    if (settings.logFile.isNotEmpty() && juce::File(settings.logFile).existsAsFile())
        options.attachment = settings.logFile;

    auto& client = *state().client;
    if (!client.init(options)) {
        log::trace(InitFailed, {}, settings.handlerPath);
        return false;
    }
    // Set before the observer is installed, since `addLogBreadcrumb` drops every line while this
    // is false.
    state().active = true;
    log::setLineObserver([](std::string_view line) {
        addLogBreadcrumb(juce::String::fromUTF8(line.data(), static_cast<int>(line.size())));
    });
    client.setTransaction("init");
    client.setTag("source_commit", juce::String(normalizeSourceCommit(settings.sourceCommit.toStdString())));
    if (settings.installId.isNotEmpty())
        client.setUser(settings.installId);
    log::trace(Started, {settings.development ? 1 : 0}, options.release + " ; " + settings.handlerPath);
    // The variable's presence is enough, and its value becomes the "test_kind" tag. This comes
    // last, so the synthetic report carries the transaction, commit and user set above.
    if (const char* kind = std::getenv(testCrashVariable))
        armTestCrash(client, kind);
    return true;
}

void stopCrashReporting()
{
    if (!state().active)
        return;
    // The observer goes first, so that lines logged during the shutdown are no longer handed to a
    // client that is closing.
    log::setLineObserver({});
    state().active = false;
    state().client->close();
}

bool crashReportingActive()
{
    return state().active;
}

void setCrashReportTag(const char* key, const char* value)
{
    if (state().active && key != nullptr && value != nullptr)
        state().client->setTag(juce::String::fromUTF8(key), juce::String::fromUTF8(value));
}

// The message is what follows the first double space, or the whole line without one. For "12:00  L
// 0x1f" the gap is at 5, the message is "L 0x1f", and the answer is false.
bool isBreadcrumbText(const juce::String& line)
{
    const int gap = line.indexOf("  ");
    const auto message = gap < 0 ? line : line.substring(gap + 2);
    return !message.startsWith("L 0x") && !message.startsWith("W 0x");
}

// Must not write to the log itself, as the log's lock is held. The flag is tested first because it
// is the cheapest check.
void addLogBreadcrumb(const juce::String& line)
{
    if (!state().active || !isBreadcrumbText(line) || !log::isNotableLine(line.toStdString()))
        return;
    const auto text = scrubUserPaths(line.trimEnd().toStdString());
    state().client->addBreadcrumb("default", juce::String::fromUTF8(text.data(), static_cast<int>(text.size())),
                                  juce::Time::getCurrentTime().toISO8601(true));
}

} // namespace bt6::telem

namespace bt6::core {

bool runOnceHook(const telem::CrashReportSettings& settings)
{
    static std::once_flag once;
    static bool answer = false;
    // Concurrent first callers wait here until the answer is stored. A false answer is kept too,
    // so a table installed after the first call has no effect, and neither do later settings.
    std::call_once(once, [&settings] {
        const auto* hooks = telem::installedCrashReportHooks().load();
        if (hooks != nullptr && hooks->start != nullptr)
            answer = hooks->start(settings);
        else
            log::trace(telem::NoHookTable);
    });
    return answer;
}

} // namespace bt6::core
