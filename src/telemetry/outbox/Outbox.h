#pragma once

#include "core/Clock.h"
#include "telemetry/FileStamp.h"
#include "telemetry/TelemetryConfig.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

/// The shared folder of envelopes waiting to be sent, "outbox" in the telemetry folder. Every change of a file's
/// state is a rename under an exclusive lock file, so processes that share the folder send each envelope once.
namespace bt6::telem {

/// "<time>-<event id>.<attempt>.env".
struct EnvelopeName {
    std::int64_t timeMs = 0;
    std::string name;
    int attempt = 0;
};

std::string envelopeFileName(const EnvelopeName& name);
std::optional<EnvelopeName> parseEnvelopeFileName(std::string_view fileName);

/// Renames under the lock file target + ".lock"; never replaces an existing target. Not the audio thread.
bool lockedRename(const juce::File& source, const juce::File& target);


/// Posts one envelope: address, header lines, body; answers the HTTP status, 0 for none.
using EnvelopeSender = std::function<int(const juce::String&, const juce::String&, const juce::MemoryBlock&)>;

/// Takes one finished log line, such as `log::write`.
using LogLine = std::function<void(const juce::String&)>;

/// "D 0x0A41 outcome status attempt | name".
juce::String uploadOutcomeLine(int outcome, int status, int attempt, std::string_view name);

/// Worker thread (bt6-telemetry).
class Outbox {
public:
    enum Outcome : int { Sent = 0, KeptForRetry = 1, Rejected = 2, Expired = 3, Dropped = 4 };

    struct Upload {
        juce::String address; ///< empty: nothing is sent
        juce::String publicKey;
        EnvelopeSender sender;
    };

    Outbox(juce::File telemetryFolder, const core::Clock& clock) : folder(std::move(telemetryFolder)), time(clock) {}

    juce::File outboxFolder() const { return folder.getChildFile("outbox"); }

    /// Writes the envelope under a fresh name with attempt 0. False, leaving nothing, when it cannot.
    bool queueEnvelope(const juce::String& eventId, const juce::MemoryBlock& bytes);

    /// Cleans and trims the outbox, then sends at most four envelopes that are due. `stop` ends the pass early.
    void sendOutbox(const ScheduleLimits& limits, const Upload& upload, const std::function<bool()>& stop,
                    const LogLine& log);

private:
    struct Entry {
        juce::File file;
        EnvelopeName name;
        juce::int64 size = 0;
    };

    void returnAbandonedUploads(std::int64_t now);
    std::vector<Entry> trimmedEntries(std::int64_t now, const LogLine& log);
    std::int64_t ageMs(const juce::File& file, std::int64_t now) const;

    juce::File folder;
    const core::Clock& time;
};

} // namespace bt6::telem
