#include "telemetry/session/SessionFacts.h"

#include "platform/PathText.h"
#include "platform/ProcessFacts.h"
#include "platform/System.h"

#include <mutex>

namespace bt6::telem {
namespace {

constexpr int installIdLength = 32;
constexpr int longestSessionId = 32;
constexpr int sessionRandomDigits = 8;
constexpr std::size_t shortestCommit = 7, longestCommit = 40, shownCommitDigits = 12;
constexpr std::string_view dirtySuffix = "-dirty";

std::mutex& installIdLock()
{
    static std::mutex lock;
    return lock;
}

juce::String freshInstallId()
{
    juce::Random random;
    std::uint8_t bytes[16];
    for (auto& byte : bytes)
        byte = static_cast<std::uint8_t>(random.nextInt(256));
    bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40);
    bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);
    return juce::String::toHexString(bytes, static_cast<int>(sizeof bytes), 0).toLowerCase();
}

bool startsWithFolded(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() && fs::asciiLower(text.substr(0, prefix.size())) == fs::asciiLower(prefix);
}

} // namespace

juce::String readInstallId(const juce::File& telemetryFolder)
{
    const std::lock_guard guard(installIdLock());
    const auto file = telemetryFolder.getChildFile("install-id");
    juce::String id;
    if (telemetryFolder.getFullPathName().isNotEmpty() && file.existsAsFile())
        id = file.loadFileAsString().trim();
    if (id.length() == installIdLength)
        return id;
    id = freshInstallId();
    telemetryFolder.createDirectory();
    file.replaceWithText(id);
    return id;
}

juce::String makeSessionId(std::int64_t wallMillis)
{
    const auto clockPart = juce::String::toHexString(static_cast<juce::int64>(wallMillis & 0xFFFFFF)).toLowerCase();
    const auto randomPart = juce::String::toHexString(juce::Random::getSystemRandom().nextInt64()).toLowerCase();
    return clockPart + "-" + randomPart.substring(0, sessionRandomDigits);
}

bool isValidSessionId(const juce::String& id)
{
    return id.isNotEmpty() && id.length() <= longestSessionId && id.containsOnly("0123456789abcdef-");
}

std::string releaseName(std::string_view candidatePrefix, std::string_view version, std::string_view defaultPrefix)
{
    return std::string(candidatePrefix == releasePrefix ? candidatePrefix : defaultPrefix) + std::string(version);
}

std::string normalizeSourceCommit(std::string_view commit)
{
    bool dirty = false;
    if (commit.size() >= shortestCommit && commit.ends_with(dirtySuffix)) {
        commit.remove_suffix(dirtySuffix.size());
        dirty = true;
    }
    if (commit.size() < shortestCommit || commit.size() > longestCommit
        || commit.find_first_not_of("0123456789abcdef") != std::string_view::npos)
        return "unknown";
    return std::string(commit.substr(0, shownCommitDigits)) + (dirty ? std::string(dirtySuffix) : std::string());
}

std::string_view fileNameOfPath(std::string_view path) noexcept
{
    const auto slash = path.find_last_of("/\\");
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

bool isExcludedHost(std::string_view hostPath)
{
    const auto name = fileNameOfPath(hostPath);
    return startsWithFolded(name, "bt6") || startsWithFolded(name, "araprobe");
}

RecordIdentity processIdentity()
{
    return {platform::processId(), platform::processLaunchMs(), 0};
}

juce::String hostProgramPath()
{
    return juce::String::fromUTF8(platform::executablePath().c_str());
}

juce::String buildSourceCommit()
{
    return BT6_SOURCE_COMMIT;
}

juce::String newEventId()
{
    return juce::Uuid().toString();
}

juce::String isoTimeText(std::int64_t wallMillis)
{
    return juce::Time(wallMillis).toISO8601(true);
}

} // namespace bt6::telem
