/*
 * Appends log text to a file once the user's opt-in folder has been found. Until then each call
 * may probe for the folder, at a limited rate; a non-empty `logFile` is what marks logging as on,
 * and nothing clears it again. The file is opened anew for each write and is not held open in
 * between, so it can be renamed before the next one.
 */
#include "core/log/DiagLog.h"

#include "platform/Files.h"

#include <juce_core/juce_core.h>

namespace bt6::log {
namespace {

constexpr double probeIntervalMs = 5000.0;
constexpr std::int64_t rotateAboveBytes = 10 * 1024 * 1024;

enum class HourStyle { Twelve, TwentyFour };

std::string timestamp(std::int64_t wallMillis, HourStyle style)
{
    return juce::Time(wallMillis).toString(true, true, true, style == HourStyle::TwentyFour).toStdString();
}

std::string withCrLf(std::string_view text)
{
    // Looks at the output so far, so an existing CRLF is kept and only a bare line feed gains a
    // carriage return: "a\nb" becomes "a\r\nb".
    std::string converted;
    for (const char c : text) {
        if (c == '\n' && !converted.ends_with('\r'))
            converted += '\r';
        converted += c;
    }
    return converted;
}

} // namespace

std::string stampLine(std::int64_t wallMillis, std::string_view text)
{
    return timestamp(wallMillis, HourStyle::TwentyFour).append("  ").append(text).append("\n");
}

DiagLog::DiagLog(std::function<std::string()> findDesktop, const core::Clock& clock)
    : desktopFolder(std::move(findDesktop)), time(clock)
{}

bool DiagLog::isEnabled()
{
    // With no earlier probe the first call looks at once; after a miss, calls within the next 5000
    // ms answer false without touching the disk.
    if (logFile.empty() && (!lastProbeMs || time.nowMillis() - *lastProbeMs >= probeIntervalMs))
        probeFolder();
    return !logFile.empty();
}

void DiagLog::append(std::string_view text)
{
    if (!isEnabled())
        return;
    rotateIfLarge();
    writeToFile(text);
}

void DiagLog::probeFolder()
{
    // Must be read before the next line sets `lastProbeMs`, or the header could never report a
    // start.
    const bool atStart = !lastProbeMs;
    lastProbeMs = time.nowMillis();

    const auto folder = fs::joinPath(desktopFolder(), "brontal");
    if (!fs::stat(folder).isDirectory)
        return;

    // From here on logging counts as enabled, even if writing the header fails.
    logFile = fs::joinPath(folder, "brontal.log");
    const std::string header =
        atStart ? "===== Application started at " : "===== Logging enabled (opt-in folder found) at ";
    writeToFile(header + timestamp(time.wallMillis(), HourStyle::Twelve) + " =====\n");
}

// The calls below are the ones that leave the thread's file-error record alone: it belongs to whoever is logging.

void DiagLog::writeToFile(std::string_view text) const
{
    const auto bytes = withCrLf(text);
    // Binary append mode keeps the C library on Windows from turning the "\n" of each CRLF into a
    // second CRLF.
    if (const auto file = fs::openUtf8(logFile, "ab"))
        std::fwrite(bytes.data(), 1, bytes.size(), file.get());
}

void DiagLog::rotateIfLarge() const
{
    // The size is checked before the new text is written, so the file can pass the limit by the
    // length of one text.
    if (fs::stat(logFile).size <= rotateAboveBytes)
        return;

    // Of several processes that share the file, only one wins the move to a name of its own.
    const auto rotated = logFile + ".rot-" + juce::Uuid().toDashedString().toStdString();
    // When the move fails, the text still goes to `logFile`, and the next append tries again if
    // the file is still too large.
    if (std::rename(logFile.c_str(), rotated.c_str()) != 0)
        return;
    if (std::rename(rotated.c_str(), (logFile + ".old").c_str()) != 0)
        fs::removeFile(rotated);
}

} // namespace bt6::log
