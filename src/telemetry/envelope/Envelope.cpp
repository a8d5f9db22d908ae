/*
 * Serialises an event and its attachments into one block of bytes, and builds those attachments
 * from a crash record and the session log. `crashAttachments` picks the parts by record kind and
 * leaves the work to the smaller builders. Text is scrubbed or reduced first and capped
 * afterwards, while minidump bytes are masked in a copy. `writeEnvelope` changes nothing in what
 * it is given, so all masking must be done before an attachment reaches it.
 */
#include "telemetry/envelope/Envelope.h"

#include "telemetry/Scrub.h"
#include "telemetry/records/IpsJson.h"
#include "telemetry/session/SessionLog.h"

namespace bt6::telem {
namespace {

constexpr char eventItemHeader[] = R"({"type":"event"})";
constexpr int largestDecimalPlaces = 15;

// The text must hold no raw line feed, because the one written here is what ends the line. The
// byte count leaves out the terminating zero.
void writeLine(juce::MemoryOutputStream& out, const juce::String& json)
{
    out.write(json.toRawUTF8(), json.getNumBytesAsUTF8());
    out.writeByte('\n');
}

juce::var object(std::initializer_list<std::pair<const char*, juce::var>> members)
{
    auto* made = new juce::DynamicObject();
    for (const auto& [name, value] : members)
        made->setProperty(name, value);
    return juce::var(made);
}

Attachment textAttachment(const juce::String& fileName, juce::MemoryBlock data, const char* type)
{
    return {fileName, std::move(data), type, "text/plain"};
}

} // namespace

juce::String singleLineJson(const juce::var& value)
{
    return juce::JSON::toString(value, juce::JSON::FormatOptions{}
                                           .withSpacing(juce::JSON::Spacing::singleLine)
                                           .withEncoding(juce::JSON::Encoding::utf8)
                                           .withMaxDecimalPlaces(largestDecimalPlaces));
}

// The event's item header states no length, so the event must stay on a single line. An attachment
// may hold any bytes, as its header gives the length: 5 bytes of data are written as length 5, the
// 5 bytes, then a line feed that is not counted. An empty attachment still gets its header and an
// empty line.
juce::MemoryBlock writeEnvelope(const juce::String& eventId, const juce::String& sentAt, const juce::var& event,
                                const Attachments& attachments)
{
    juce::MemoryOutputStream out(256);
    writeLine(out, singleLineJson(object({{"event_id", eventId}, {"sent_at", sentAt}})));
    writeLine(out, eventItemHeader);
    writeLine(out, singleLineJson(event));
    for (const auto& attachment : attachments) {
        writeLine(out, singleLineJson(object({{"type", "attachment"},
                                              {"length", static_cast<juce::int64>(attachment.data.getSize())},
                                              {"filename", attachment.filename},
                                              {"attachment_type", attachment.attachmentType},
                                              {"content_type", attachment.contentType}})));
        if (attachment.data.getSize() > 0)
            out.write(attachment.data.getData(), attachment.data.getSize());
        out.writeByte('\n');
    }
    return {out.getData(), out.getDataSize()};
}

Attachments crashAttachments(const FoundRecord& record, const juce::String& logPath)
{
    Attachments attachments;
    // For `WindowsErrorReport`, `record.file` names the report text attached further down, so the
    // dump takes a fixed name instead.
    if (!record.minidump.empty())
        attachments.add(minidumpAttachment(record.minidump, record.maskTexts,
                                           record.kind == WindowsErrorReport ? juce::String("minidump.dmp") : record.file));
    if (record.kind == OsIps) {
        const auto report = parseIpsReport(record.text.toStdString());
        // A report that does not parse is still sent, as its scrubbed raw text.
        const auto text = report.valid ? juce::String::fromUTF8(reducedIpsText(report).c_str()) : scrubText(record.text);
        attachments.add(textAttachment(record.file, cappedUtf8Bytes(text, reportTextCapBytes), "event.attachment"));
    } else if (record.kind == OsCrashReport || record.kind == WindowsErrorReport) {
        attachments.addArray(reportAttachments(record.text, record.file));
    }
    // Without this check `sessionLogAttachment` would add an empty log for a missing file.
    if (logPath.isNotEmpty() && juce::File(logPath).existsAsFile())
        attachments.add(sessionLogAttachment(logPath));
    return attachments;
}

Attachments reportAttachments(const juce::String& text, const juce::String& fileName)
{
    Attachments attachments;
    // Scrubbing comes before the cap, so that the cut cannot split a path before the scrubber has
    // seen it whole. The cap holds for each copy, so a report attached twice can take up to 2 x
    // 524288 bytes.
    auto data = cappedUtf8Bytes(scrubText(text), reportTextCapBytes);
    attachments.add(textAttachment(fileName, data, "event.attachment"));
    if (!fileName.endsWithIgnoreCase(".wer"))
        attachments.add(textAttachment(fileName, std::move(data), "event.applecrashreport"));
    return attachments;
}

Attachment sessionLogAttachment(const juce::String& logPath)
{
    const juce::File file(logPath);
    return logTextAttachment(file.existsAsFile() ? file.loadFileAsString() : juce::String());
}

Attachment logTextAttachment(const juce::String& text)
{
    return textAttachment("brontal6_log.txt", cappedUtf8Bytes(scrubText(filterLogText(text)), sessionLogCapBytes),
                          "event.attachment");
}

// `bytes` is taken by value because both masks change it in place; the caller's record keeps its
// original dump.
Attachment minidumpAttachment(std::string bytes, const std::vector<std::string>& maskTexts,
                              const juce::String& fileName)
{
    maskUserPathsInBytes(bytes);
    maskTextsInBytes(bytes, maskTexts);
    return {fileName.isNotEmpty() ? fileName : juce::String("minidump.dmp"), juce::MemoryBlock(bytes.data(), bytes.size()),
            "event.minidump", "application/octet-stream"};
}

} // namespace bt6::telem
