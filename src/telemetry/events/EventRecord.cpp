/*
 * Holds the pieces that the event builders share: release, user, common tags, log facts and
 * session times. Most read a session marker, the `juce::var` that a session left behind, and
 * either return a value or add to an event already under construction. The functions that take a
 * whole event find its "tags" or "extra" by name and do nothing when the member is absent, so
 * those objects must be attached to the event first. An absent stall time is kept apart from a
 * stall of zero.
 */
#include "telemetry/events/EventRecord.h"

#include "core/Utf8.h"
#include "telemetry/Scrub.h"
#include "telemetry/session/SessionFacts.h"

namespace bt6::telem {
namespace {

// Inclusive: a stall of exactly this length already counts as stalled.
constexpr std::int64_t stalledMainThreadMs = 10000;

// The pointer belongs to `value` and shares its object, so writing through it changes the event.
// It is null when `value` is no object or the member is missing or no object.
juce::DynamicObject* membersOf(const juce::var& value, const char* name)
{
    return value.isObject() ? value.getProperty(name, juce::var()).getDynamicObject() : nullptr;
}

} // namespace

juce::String releaseFromMarker(const juce::var& marker)
{
    const auto version = markerText(marker, "version").toStdString();
    const auto prefix = markerText(marker, "releasePrefix").toStdString();
    return core::utf8(releaseName(prefix, version, releasePrefix));
}

juce::var eventUser(const juce::String& installId)
{
    auto* user = new juce::DynamicObject();
    user->setProperty("id", installId);
    return juce::var(user);
}

// The comparison is case-sensitive. The answer selects the message of dead-session events and, for
// crashes, also the kind and the fingerprint.
bool isStandaloneMarker(const juce::var& marker)
{
    return markerText(marker, "format") == "Standalone";
}

juce::String hostExeName(const juce::String& path)
{
    const auto bytes = path.toStdString();
    return core::utf8(cleanTagValue(fileNameOfPath(bytes)));
}

void addHostExeTag(juce::var& event, const juce::String& path)
{
    // An empty name sets no tag, so a marker without a host path leaves the event as it was.
    if (auto* tags = membersOf(event, "tags"))
        if (const auto name = hostExeName(path); name.isNotEmpty())
            tags->setProperty("host_exe", name);
}

void addSourceCommitTag(juce::var& event, const juce::String& commit)
{
    if (auto* tags = membersOf(event, "tags"))
        tags->setProperty("source_commit", core::utf8(normalizeSourceCommit(commit.toStdString())));
}

juce::String markerSourceCommit(const juce::var& marker)
{
    return markerText(marker, "sourceCommit");
}

// The tag and the extras are added independently. An event without "extra", such as the one from
// `buildErrorDialogEvent`, gets only the "log_tail" tag.
void addLogTail(juce::var& event, const LogTailFacts& facts)
{
    if (!event.isObject())
        return;
    if (auto* tags = membersOf(event, "tags")) {
        const char* state = facts.state == LogTailFacts::Present ? "present"
                            : facts.state == LogTailFacts::Empty ? "empty"
                            : facts.state == LogTailFacts::Stale ? "stale"
                                                                 : "missing";
        tags->setProperty("log_tail", state);
    }
    if (auto* extra = membersOf(event, "extra")) {
        extra->setProperty("log_tail_bytes", static_cast<juce::int64>(facts.bytes));
        // Whole seconds, rounded towards zero: an age of 1999 ms is sent as 1.
        extra->setProperty("log_tail_age_seconds", static_cast<juce::int64>(facts.ageMs / 1000));
    }
}

std::int64_t markerTeardownMs(const juce::var& marker)
{
    return markerInt(marker, "teardownMs");
}

juce::var addSessionExtras(const juce::var& marker, const FoundRecord& record)
{
    auto* extra = new juce::DynamicObject();
    const juce::var result(extra);
    const auto start = markerInt(marker, "startMs"), beat = markerInt(marker, "beatMs");
    extra->setProperty("session_start", isoTimeText(start));
    extra->setProperty("last_heartbeat", isoTimeText(beat));
    // Counts up to the last heartbeat, not to the crash, so the session may have lasted longer. A
    // start of 1000 and a beat of 61999 give 60999 / 1000 = 60.
    extra->setProperty("session_seconds", static_cast<juce::int64>((beat - start) / 1000));
    extra->setProperty("plugin_format", markerText(marker, "format"));
    extra->setProperty("host", markerText(marker, "host"));
    extra->setProperty("crash_sdk", marker.isObject() && static_cast<bool>(marker.getProperty("crashSdk", false)));
    extra->setProperty("crash_record", recordKindName(record.kind));
    if (record.file.isNotEmpty())
        extra->setProperty("crash_record_file", scrubText(record.file));
    // Facts that are not known are left out from here on, rather than sent as a zero time.
    if (record.timeMs > 0)
        extra->setProperty("crash_time", isoTimeText(record.timeMs));
    if (record.kind != NoRecord)
        extra->setProperty("crash_record_match", matchGradeName(record.match));
    if (const auto teardown = markerTeardownMs(marker); teardown > 0)
        extra->setProperty("teardown_started", isoTimeText(teardown));
    // The member is looked up by pointer to tell absent from zero: a stored 0 is sent as 0
    // seconds, while an absent, void or undefined value sends nothing.
    if (const auto* stall = marker.isObject() ? marker.getDynamicObject()->getProperties().getVarPointer("mainThreadStallMs")
                                              : nullptr;
        stall != nullptr && !stall->isVoid() && !stall->isUndefined())
        extra->setProperty("main_thread_stalled_seconds", static_cast<juce::int64>(static_cast<juce::int64>(*stall) / 1000));
    if (const auto mainThread = markerInt(marker, "mainThreadMs"); mainThread > 0)
        extra->setProperty("main_thread_last_ran", isoTimeText(mainThread));
    return result;
}

// Tells three cases apart. Without a stall time the answer is "unknown" and no seconds are tagged;
// 9999 ms gives "9" and "no"; 10000 ms gives "10" and "yes".
void addMainThreadTags(juce::DynamicObject& tags, const juce::var& marker)
{
    const auto* stall =
        marker.isObject() ? marker.getDynamicObject()->getProperties().getVarPointer("mainThreadStallMs") : nullptr;
    if (stall == nullptr || stall->isVoid() || stall->isUndefined()) {
        tags.setProperty("telemetry_outlived_main_thread", "unknown");
        return;
    }
    const auto stallMs = static_cast<juce::int64>(*stall);
    tags.setProperty("main_thread_stalled_s", juce::String(stallMs / 1000));
    tags.setProperty("telemetry_outlived_main_thread", stallMs >= stalledMainThreadMs ? "yes" : "no");
}

} // namespace bt6::telem
