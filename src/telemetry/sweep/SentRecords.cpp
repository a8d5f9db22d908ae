/*
 * Keeps the list of keys already reported, as plain text that callers read, test, extend and write
 * back whole. The list functions work on text alone; only the read and write functions touch the
 * file. Nothing here locks between a read and the following write.
 */
#include "telemetry/sweep/SentRecords.h"

#include <deque>

namespace bt6::telem {
namespace {

// With the appended key this makes 256 lines.
constexpr std::size_t keptOldLines = 255;
constexpr char listName[] = "sent-records.txt";

// Visits blank lines too, as empty views, but no extra line after a final LF: "a\r\n\nb" gives
// "a", "" and "b".
template <typename Visit>
void forEachLine(std::string_view list, Visit visit)
{
    std::size_t start = 0;
    while (start < list.size()) {
        auto end = list.find('\n', start);
        if (end == std::string_view::npos)
            end = list.size();
        auto line = list.substr(start, end - start);
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        visit(line);
        start = end + 1;
    }
}

} // namespace

bool sentListContains(std::string_view list, std::string_view key)
{
    bool found = false;
    forEachLine(list, [&](std::string_view line) { found = found || line == key; });
    return found;
}

std::string sentListAppend(std::string_view list, std::string_view key)
{
    // The views point into list, which must stay alive until text has been built.
    std::deque<std::string_view> lines;
    forEachLine(list, [&](std::string_view line) {
        if (line.empty())
            return;
        lines.push_back(line);
        // Dropping from the front keeps the newest lines. A key already present is not looked for,
        // so it would be listed twice.
        if (lines.size() > keptOldLines)
            lines.pop_front();
    });
    std::string text;
    for (const auto line : lines)
        text.append(line).push_back('\n');
    text.append(key).push_back('\n');
    return text;
}

std::string sessionSentKey(std::string_view markerName, std::int64_t startMs)
{
    // With the start time in the key, the same marker name with another start counts as a
    // different session.
    return "session " + std::string(markerName) + " " + std::to_string(startMs);
}

std::string readSentRecords(const juce::File& telemetryFolder)
{
    const auto file = telemetryFolder.getChildFile(listName);
    return file.existsAsFile() ? file.loadFileAsString().toStdString() : std::string();
}

void writeSentRecords(const juce::File& telemetryFolder, std::string_view text)
{
    std::string bytes;
    bytes.reserve(text.size());
    for (const char c : text)
        if (c != '\r')
            bytes.push_back(c);
    juce::TemporaryFile temporary(telemetryFolder.getChildFile(listName), juce::TemporaryFile::useHiddenFile);
    {
        // The inner scope closes the stream before the temporary file replaces the list. If
        // opening or writing fails, the old list stays as it was.
        juce::FileOutputStream out(temporary.getFile(), 16384);
        if (!out.openedOk() || !out.write(bytes.data(), bytes.size()))
            return;
    }
    temporary.overwriteTargetFileWithTemporary();
}

} // namespace bt6::telem
