/*
 * Builds the two events that need no crash record: an error dialog of the running session, and a
 * past session that ended without a clean shutdown. The first takes its facts from the record and
 * the current configuration, the second from the marker of the dead session. Both fill a fresh
 * object that the returned `juce::var` owns, and both set their own fingerprint, so grouping does
 * not depend on the message text.
 */
#include "telemetry/events/EventRecord.h"

#include "telemetry/Scrub.h"
#include "telemetry/session/SessionFacts.h"

namespace bt6::telem {
juce::var buildErrorDialogEvent(const ErrorDialogRecord& record, const juce::String& eventId,
                                const juce::String& timestamp, const TelemetryConfig& config,
                                const juce::String& installId)
{
    auto* event = new juce::DynamicObject();
    const juce::var result(event);
    event->setProperty("event_id", eventId);
    event->setProperty("timestamp", timestamp);
    event->setProperty("platform", "c");
    event->setProperty("level", "error");
    // This session's own version and the built-in prefix; there is no marker to read, unlike for
    // dead sessions.
    event->setProperty("release", juce::String(releasePrefix.data()) + config.version);
    event->setProperty("environment", "production");
    // Scrubbed as a whole, because title and body are free text that may contain user paths.
    event->setProperty("message", scrubText("error dialog (error " + juce::String(record.code) + "): " + record.title
                                            + " - " + record.body));
    auto* tags = new juce::DynamicObject();
    tags->setProperty("kind", "error-dialog");
    tags->setProperty("error_code", juce::String(record.code));
    tags->setProperty("host", config.host);
    tags->setProperty("plugin_format", config.format);
    tags->setProperty("os", config.osName);
    for (const auto& key : record.tags.getAllKeys()) {
        // The tags set above win: a record tag named "host" is skipped and cannot replace the real
        // host. An empty key is skipped because a `juce::Identifier` must not be empty.
        if (key.isEmpty() || tags->hasProperty(key))
            continue;
        const auto cleaned = cleanTagValue(record.tags[key].toStdString());
        tags->setProperty(key, juce::String::fromUTF8(cleaned.data(), static_cast<int>(cleaned.size())));
    }
    event->setProperty("tags", juce::var(tags));
    event->setProperty("user", eventUser(installId));
    juce::Array<juce::var> fingerprint;
    // Only the code counts: two dialogs with code 512 and different texts both give
    // "error-code-512" and fall into one group.
    fingerprint.add("error-code-" + juce::String(record.code));
    event->setProperty("fingerprint", fingerprint);
    return result;
}

juce::var buildUncleanExitEvent(const juce::var& marker, const juce::String& eventId, const juce::String& timestamp,
                                const juce::String& osName, const juce::String& installId)
{
    const auto host = markerText(marker, "host");
    auto* event = new juce::DynamicObject();
    // Not const, unlike in the other builder, because `addHostExeTag` takes the event by non-const
    // reference.
    juce::var result(event);
    event->setProperty("event_id", eventId);
    event->setProperty("timestamp", timestamp);
    event->setProperty("platform", "c");
    event->setProperty("level", "error");
    event->setProperty("release", releaseFromMarker(marker));
    event->setProperty("environment", "production");
    event->setProperty("message",
                       isStandaloneMarker(marker)
                           ? juce::String("the Brontal 6 standalone app ended without a clean shutdown (no crash record found)")
                           : "host ended without a clean shutdown while Brontal 6 was loaded: " + host
                                 + " (no crash record found)");
    auto* tags = new juce::DynamicObject();
    tags->setProperty("kind", "unclean-exit");
    // A positive teardown time means that the shutdown had begun but did not finish.
    tags->setProperty("during_teardown", markerTeardownMs(marker) > 0 ? "yes" : "no");
    tags->setProperty("host", host);
    tags->setProperty("plugin_format", markerText(marker, "format"));
    tags->setProperty("crash_record", "none");
    tags->setProperty("os", osName);
    addMainThreadTags(*tags, marker);
    // Has to be attached before `addHostExeTag` below, which looks for "tags" in the event and
    // would otherwise add nothing.
    event->setProperty("tags", juce::var(tags));
    event->setProperty("user", eventUser(installId));
    // The empty record stands for no crash found, so these extras come from the marker.
    event->setProperty("extra", addSessionExtras(marker, FoundRecord{}));
    addHostExeTag(result, markerText(marker, "hostPath"));
    juce::Array<juce::var> fingerprint;
    fingerprint.add("unclean-exit");
    // One group for each host, whether or not teardown had begun.
    fingerprint.add(host);
    event->setProperty("fingerprint", fingerprint);
    return result;
}

} // namespace bt6::telem
