#include "telemetry/session/SessionMarker.h"

#include "core/log/Log.h"
#include "telemetry/Scrub.h"
#include "telemetry/session/SessionFacts.h"
#include "telemetry/session/SessionLog.h"

namespace bt6::telem {
namespace {

constexpr int largestDecimalPlaces = 15;

} // namespace

juce::String markerLine(const juce::var& marker)
{
    return juce::JSON::toString(marker, juce::JSON::FormatOptions{}
                                            .withSpacing(juce::JSON::Spacing::singleLine)
                                            .withMaxDecimalPlaces(largestDecimalPlaces));
}

void SessionMarker::startSession(const juce::File& folder, const TelemetryConfig& config, const Pulse& pulse)
{
    folder.createDirectory();
    const auto id = readInstallId(folder);
    const auto sessionId = isValidSessionId(config.sessionId) ? config.sessionId : makeSessionId(time.wallMillis());
    telemetryFolder = folder;
    install = id;
    marker = folder.getChildFile("marker-" + sessionId + ".json");
    log = folder.getChildFile("log-" + sessionId + ".txt");
    sessionStartMs = time.wallMillis();
    writeSessionMarker(config, pulse);
    guard.setExitMarker(marker.getFullPathName() + ".exit");
}

juce::var SessionMarker::markerObject(const TelemetryConfig& config, const Pulse& pulse, std::int64_t beatMs) const
{
    auto* object = new juce::DynamicObject();
    const juce::var result(object);
    object->setProperty("hostPath", config.hostPath);
    object->setProperty("host", config.host);
    object->setProperty("format", config.format);
    object->setProperty("version", config.version);
    object->setProperty("releasePrefix", juce::String(releasePrefix.data()));
    object->setProperty("startMs", static_cast<juce::int64>(sessionStartMs));
    object->setProperty("beatMs", static_cast<juce::int64>(beatMs));
    object->setProperty("logFile", log.getFullPathName());
    object->setProperty("crashSdk", config.crashSdkActive);
    object->setProperty("sourceCommit", juce::String(normalizeSourceCommit(config.sourceCommit.toStdString())));
    if (config.processId > 0)
        object->setProperty("pid", static_cast<juce::int64>(config.processId));
    if (config.launchMs > 0)
        object->setProperty("launchMs", static_cast<juce::int64>(config.launchMs));
    if (pulse.pingInstalled && pulse.mainThreadMs > 0)
        object->setProperty("mainThreadMs", static_cast<juce::int64>(pulse.mainThreadMs));
    if (pulse.pingInstalled)
        object->setProperty("mainThreadStallMs", static_cast<juce::int64>(pulse.stallMs));
    if (pulse.teardownMs > 0)
        object->setProperty("teardownMs", static_cast<juce::int64>(pulse.teardownMs));
    return result;
}

void SessionMarker::writeSessionMarker(const TelemetryConfig& config, const Pulse& pulse)
{
    if (marker == juce::File() || guard.isExiting())
        return;
    marker.replaceWithText(markerLine(markerObject(config, pulse, time.wallMillis())), false, false, "\r\n");
    const auto recent = log::recentText();
    const auto text = scrubText(filterLogText(juce::String::fromUTF8(recent.data(), static_cast<int>(recent.size()))));
    log.replaceWithText(text, false, false, "\r\n");
}

void SessionMarker::removeFiles() const
{
    if (marker != juce::File() && marker.existsAsFile())
        marker.deleteFile();
    if (log != juce::File() && log.existsAsFile())
        log.deleteFile();
}

} // namespace bt6::telem
