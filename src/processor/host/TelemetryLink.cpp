/*
 * Connects one processor instance to the telemetry service, if its context holds one. Construction
 * gathers the facts about product, host and process, adds crash reporting in the standalone
 * program, and starts the service. Teardown is marked at most once and unmarked by the destructor,
 * while pings travel through the message queue to be answered on the message thread.
 */
#include "processor/host/TelemetryLink.h"

#include "core/Paths.h"
#include "core/log/Log.h"
#include "telemetry/TelemetryService6.h"
#include "telemetry/crash/CrashReporting.h"
#include "telemetry/session/SessionFacts.h"

namespace bt6 {
namespace {

constexpr char productVersion[] = BT6_VERSION;

class MainThreadAnswer final : public juce::CallbackMessage {
public:
    // The time is taken when the message is delivered, so a busy message thread answers late.
    void messageCallback() override { telem::mainThreadPing().answer(juce::Time::currentTimeMillis()); }
};

telem::TelemetryConfig configOf(const ProcessorContext& context)
{
    const auto identity = telem::processIdentity();
    return {.version = productVersion,
            .format = juce::AudioProcessor::getWrapperTypeDescription(context.host.wrapper),
            .host = context.host.description,
            .hostPath = context.host.programPath,
            .osName = juce::SystemStats::getOperatingSystemName(),
            .processId = identity.pid,
            .launchMs = identity.launchMs,
            .sourceCommit = telem::buildSourceCommit()};
}

/// The standalone program's session id and crash reports, which carry this session's log.
void startCrashReports(telem::TelemetryConfig& config, const juce::File& telemetryFolder)
{
    // The id must be set before the settings below are built, because the log's file name contains
    // it.
    config.sessionId = telem::makeSessionId(juce::Time::currentTimeMillis());
    const telem::CrashReportSettings settings{
        .version = config.version,
        .databasePath = paths::appDataFolder().getChildFile("SentryDB").getFullPathName(),
        .handlerPath = telem::crashpadHandlerPath().getFullPathName(),
        .development = false,
        .installId = telem::readInstallId(telemetryFolder),
        .logFile = telemetryFolder.getChildFile("log-" + config.sessionId + ".txt").getFullPathName(),
        .sourceCommit = config.sourceCommit};
    config.crashSdkActive = core::runOnceHook(settings);
}

} // namespace

TelemetryLink::TelemetryLink(const ProcessorContext& owner) : context(owner)
{
    const auto& service = context.extensions.telemetry;
    if (!service)
        return;
    const auto folder = paths::appDataFolder().getChildFile("telemetry");
    auto config = configOf(context);
    // This has to come before `start`, as it fills in the session id and `crashSdkActive` in the
    // config handed over there.
    if (context.host.isStandalone())
        startCrashReports(config, folder);
    service->setMainThreadPing(&TelemetryLink::postMainThreadPing);
    service->start(config, folder);
}

TelemetryLink::~TelemetryLink()
{
    // The flag is set only after the service was found, so no null check is needed here. An
    // instance that never noted a teardown has no mark to take back.
    if (teardownNoted)
        context.extensions.telemetry->markTeardown(false);
}

void TelemetryLink::teardownBegins()
{
    const auto& service = context.extensions.telemetry;
    if (!service || teardownNoted)
        return;
    teardownNoted = true;
    service->markTeardown(true);
    if (context.host.isStandalone())
        if (const auto* hooks = telem::installedCrashReportHooks().load(); hooks != nullptr && hooks->stop != nullptr)
            hooks->stop();
}

bool TelemetryLink::postMainThreadPing()
{
    // The message is reference-counted and JUCE's queue releases it after delivery, so nothing
    // here deletes it. False means that it could not be posted.
    return (new MainThreadAnswer)->post();
}

} // namespace bt6
