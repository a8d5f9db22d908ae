#pragma once

#include "telemetry/records/CrashRecord.h"

#include <juce_core/juce_core.h>

#include <string>
#include <vector>

/// The envelope in which every event leaves: a header line, the event line, then each attachment's header line and
/// bytes, all lines ended by LF. Pure.
namespace bt6::telem {

struct Attachment {
    juce::String filename;
    juce::MemoryBlock data;
    juce::String attachmentType; ///< "event.attachment", "event.minidump" or "event.applecrashreport"
    juce::String contentType;    ///< "text/plain" or "application/octet-stream"
};

using Attachments = juce::Array<Attachment>;

inline constexpr std::size_t sessionLogCapBytes = 163840;
inline constexpr std::size_t reportTextCapBytes = 524288;

juce::MemoryBlock writeEnvelope(const juce::String& eventId, const juce::String& sentAt, const juce::var& event,
                                const Attachments& attachments);

/// A crash event's: the masked minidump, the report text by kind, and the session log when the file exists.
/// Not the audio thread. It reads the log.
Attachments crashAttachments(const FoundRecord& record, const juce::String& logPath);

/// The scrubbed report text, and its crash-report copy unless the file is a ".wer".
Attachments reportAttachments(const juce::String& text, const juce::String& fileName);

/// The log file's text, filtered and scrubbed, as "brontal6_log.txt".
Attachment sessionLogAttachment(const juce::String& logPath);

/// The same made from a text in hand, such as the running session's log.
Attachment logTextAttachment(const juce::String& text);

Attachment minidumpAttachment(std::string bytes, const std::vector<std::string>& maskTexts,
                              const juce::String& fileName);

/// One line of JUCE's single-line JSON, non-ASCII written as UTF-8.
juce::String singleLineJson(const juce::var& value);

} // namespace bt6::telem
