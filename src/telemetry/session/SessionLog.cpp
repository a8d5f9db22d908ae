#include "telemetry/session/SessionLog.h"

#include "telemetry/FileStamp.h"

namespace bt6::telem {
namespace {

constexpr std::int64_t staleLogMs = 60000;

juce::String messageOf(const juce::String& line)
{
    const int gap = line.indexOf("  ");
    return gap < 0 ? line : line.substring(gap + 2);
}

} // namespace

juce::String filterLogText(const juce::String& text)
{
    if (!text.contains("L 0x") && !text.contains("W 0x"))
        return text;
    juce::StringArray lines;
    lines.addLines(text);
    juce::StringArray kept;
    for (const auto& line : lines) {
        const auto message = messageOf(line);
        if (!message.startsWith("L 0x") && !message.startsWith("W 0x"))
            kept.add(line);
    }
    return kept.joinIntoString("\n");
}

std::int64_t markerInt(const juce::var& marker, const char* name)
{
    if (!marker.isObject())
        return 0;
    return static_cast<juce::int64>(marker.getProperty(name, juce::var()));
}

juce::String markerText(const juce::var& marker, const char* name)
{
    return marker.isObject() ? marker.getProperty(name, juce::var()).toString() : juce::String();
}

LogTailFacts readLogTailFacts(const juce::var& marker, const juce::File& logFile)
{
    LogTailFacts facts;
    const auto beat = markerInt(marker, "beatMs");
    if (logFile.getFullPathName().isEmpty() || !logFile.existsAsFile())
        return facts;
    facts.bytes = static_cast<std::int64_t>(filterLogText(logFile.loadFileAsString()).trim().getNumBytesAsUTF8());
    const std::int64_t mtime = lastWriteMs(logFile);
    if (beat > 0 && mtime > 0 && beat - mtime >= 1)
        facts.ageMs = beat - mtime;
    if (facts.bytes == 0)
        facts.state = LogTailFacts::Empty;
    else if (beat >= 1 && mtime >= 1 && beat - mtime > staleLogMs)
        facts.state = LogTailFacts::Stale;
    else
        facts.state = LogTailFacts::Present;
    return facts;
}

RecordIdentity markerIdentity(const juce::var& marker)
{
    return {markerInt(marker, "pid"), markerInt(marker, "launchMs"), markerInt(marker, "startMs")};
}

} // namespace bt6::telem
