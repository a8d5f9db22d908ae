/*
 * Builds the event for a dead session that left a crash record. `buildCrashEvent` makes the basic
 * event from the session marker alone, and `addCrashRecordDetails` extends it with what the record
 * tells. For an `OsIps` report without a minidump, `addIpsAnalysis` then adds the parsed exception
 * and decides whether another module is to blame. The order matters: the later steps look up
 * "tags" and "extra" in the event and skip what they do not find.
 */
#include "telemetry/events/EventRecord.h"

#include "core/Utf8.h"
#include "telemetry/Scrub.h"
#include "telemetry/records/IpsJson.h"

namespace bt6::telem {
namespace {

juce::var stringArray(std::initializer_list<juce::String> texts)
{
    juce::Array<juce::var> items;
    for (const auto& text : texts)
        items.add(text);
    return items;
}

// The two minidump kinds count as naming the product without a look at the text. For the others
// the search is case-sensitive.
bool recordNamesProduct(const FoundRecord& record)
{
    if (record.kind == HostMinidump || record.kind == StandaloneSdkMinidump)
        return true;
    return record.text.contains("Brontal 6") || record.text.contains("brontal6");
}

juce::var parsedJson(const JsonNode& node)
{
    return juce::JSON::parse(juce::String::fromUTF8(node.toJson().c_str()));
}

// Expects an event whose fingerprint the caller has already dropped. It sets a new one only when
// another module is blamed; otherwise the event leaves without any.
void addIpsAnalysis(juce::DynamicObject& event, const juce::var& marker, const IpsReport& report)
{
    event.setProperty("exception", parsedJson(buildIpsException(report)));
    event.setProperty("debug_meta", parsedJson(buildIpsDebugMeta(report)));

    const auto info = crashedThreadInfo(report);
    if (auto* tags = event.getProperty("tags").getDynamicObject()) {
        const int ownFrames = countOwnFrames(report);
        tags->setProperty("brontal_frames", juce::String(ownFrames));
        const auto threadClass = classifyThreadName(info, readThreadIds(marker, "audioThreads"),
                                                    readThreadIds(marker, "ownThreads"));
        tags->setProperty("crashed_thread", core::utf8(threadClass));
        // One sign is enough to count the crash as our own: the thread's class, an own frame in
        // the crashed thread, or one in the last exception. Only with none of them is another
        // module looked for, so that module is never blamed for a crash that runs through our
        // code.
        const bool ownCrash =
            threadClass == "brontal-thread" || ownFrames >= 1 || countOwnLastExceptionFrames(report) >= 1;
        if (!ownCrash)
            if (const auto module = findBlamedModule(report); !module.empty()) {
                tags->setProperty("crashing_module", core::utf8(module));
                // Overwriting a member keeps its old place in the object, while removing it first
                // moves it to the end.
                event.removeProperty("fingerprint");
                event.setProperty("fingerprint", stringArray({"third-party-crash", core::utf8(module)}));
            }
    }
    if (auto* extra = event.getProperty("extra").getDynamicObject()) {
        extra->setProperty("crashed_thread_name", scrubText(core::utf8(info.name)));
        extra->setProperty("crashed_thread_queue", scrubText(core::utf8(info.queue)));
    }
}

} // namespace

// A missing member, or one that is no array, gives an empty list. Entries that do not convert to a
// positive number are dropped: [259, 0, "x", -1] gives [259].
std::vector<std::int64_t> readThreadIds(const juce::var& marker, const char* member)
{
    std::vector<std::int64_t> ids;
    if (const auto* items = marker.isObject() ? marker.getProperty(member, juce::var()).getArray() : nullptr)
        for (const auto& item : *items)
            if (const auto id = static_cast<juce::int64>(item); id > 0)
                ids.push_back(id);
    return ids;
}

juce::var buildCrashEvent(const juce::var& marker, bool productNamed, const juce::String& eventId,
                          const juce::String& timestamp, const juce::String& osName, const juce::String& installId)
{
    const bool standalone = isStandaloneMarker(marker);
    const auto host = markerText(marker, "host");
    auto* event = new juce::DynamicObject();
    // Takes ownership at once; `event` is only a second way to reach the same object and is valid
    // as long as `result` lives.
    const juce::var result(event);
    event->setProperty("event_id", eventId);
    event->setProperty("timestamp", timestamp);
    event->setProperty("platform", "c");
    event->setProperty("level", "fatal");
    // The release comes from the marker, not from the running build, because the program may have
    // been updated since the crash.
    event->setProperty("release", releaseFromMarker(marker));
    event->setProperty("environment", "production");
    event->setProperty("message", standalone ? juce::String("the Brontal 6 standalone app crashed")
                                             : "host crashed while Brontal 6 was loaded: " + host
                                                   + (productNamed ? " (Brontal 6 present in OS crash report)"
                                                                   : " (Brontal 6 NOT named in OS crash report)"));
    auto* tags = new juce::DynamicObject();
    tags->setProperty("kind", standalone ? "standalone-crash" : "host-crash-sentinel");
    tags->setProperty("host", host);
    tags->setProperty("plugin_format", markerText(marker, "format"));
    if (!standalone)
        tags->setProperty("brontal_in_report", productNamed ? "yes" : "no");
    tags->setProperty("os", osName);
    event->setProperty("tags", juce::var(tags));
    event->setProperty("user", eventUser(installId));
    // Host crashes are grouped by host and by whether the report names the product, so one host
    // can form two groups. Standalone crashes are grouped by system only.
    event->setProperty("fingerprint", standalone ? stringArray({"standalone-crash", osName})
                                                 : stringArray({"host-crash", host,
                                                                productNamed ? "with-brontal" : "without-brontal"}));
    return result;
}

juce::var addCrashRecordDetails(const juce::var& marker, const FoundRecord& record, const juce::String& eventId,
                                const juce::String& timestamp, const juce::String& osName,
                                const juce::String& installId)
{
    auto event = buildCrashEvent(marker, recordNamesProduct(record), eventId, timestamp, osName, installId);
    // Objects inside a `juce::var` are shared by reference, so changes made through this pointer
    // show in `event`.
    auto* object = event.getDynamicObject();
    if (auto* tags = object->getProperty("tags").getDynamicObject()) {
        tags->setProperty("crash_record", recordKindName(record.kind));
        addMainThreadTags(*tags, marker);
        constexpr const char* blameTags[] = {"host_blamed_module", "host_blamed_plugin", "host_blamed_plugin_id",
                                             "host_blamed_plugin_version"};
        // The record keeps module, id, name, version; the tags go module, name, id, version.
        constexpr int blameOrder[] = {0, 2, 1, 3};
        // At i = 1, "host_blamed_plugin" takes `blame[2]`, the name; at i = 2,
        // "host_blamed_plugin_id" takes `blame[1]`. Empty entries set no tag.
        for (int i = 0; i < 4; ++i)
            if (const auto& text = record.blame[static_cast<std::size_t>(blameOrder[i])]; !text.empty())
                tags->setProperty(blameTags[i], core::utf8(text));
    }
    // Must come before `addIpsAnalysis`, which adds the thread's name and queue to this object.
    object->setProperty("extra", addSessionExtras(marker, record));
    addHostExeTag(event, markerText(marker, "hostPath"));
    // These records carry a stack, and a fixed fingerprint would override grouping by it. An
    // `OsIps` text that fails to parse below still loses its fingerprint here.
    if (!record.minidump.empty() || record.kind == OsIps) {
        object->setProperty("platform", "native");
        object->removeProperty("fingerprint");
    }
    // With a minidump present the report text is not analysed, so the event gets no "exception"
    // from it.
    if (record.kind == OsIps && record.minidump.empty())
        if (const auto report = parseIpsReport(record.text.toStdString()); report.valid)
            addIpsAnalysis(*object, marker, report);
    return event;
}

} // namespace bt6::telem
