#include "telemetry/outbox/Outbox.h"

#include "core/log/Trace.h"
#include "platform/FileClaims.h"

#include <algorithm>

namespace bt6::telem {
namespace {

constexpr std::int64_t abandonedAfterMs = 3600000;
constexpr std::size_t mostEnvelopes = 32;
constexpr juce::int64 mostBytes = 67108864;
constexpr int mostUploadsPerPass = 4;
constexpr int mostAttempts = 24;
constexpr std::int64_t oldestEnvelopeMs = 2592000000LL;
constexpr std::int64_t longestRetryDelayMs = 21600000;
constexpr int longestAttemptDigits = 4;
constexpr std::size_t eventIdLength = 32;
constexpr std::uint16_t uploadOutcomeTrace = 0x0A41;

bool allDigits(std::string_view text)
{
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

std::int64_t retryDelayMs(std::int64_t base, int attempt)
{
    auto delay = base;
    for (int i = 1; i < attempt && delay < longestRetryDelayMs; ++i)
        delay *= 2;
    return std::min(delay, longestRetryDelayMs);
}

bool isRetried(int status)
{
    return status <= 0 || status == 408 || status == 429 || status >= 500;
}

juce::File withExtension(const juce::File& file, const char* extension)
{
    return file.withFileExtension(extension);
}

} // namespace

std::string envelopeFileName(const EnvelopeName& name)
{
    return std::to_string(name.timeMs) + "-" + name.name + "." + std::to_string(name.attempt) + ".env";
}

std::optional<EnvelopeName> parseEnvelopeFileName(std::string_view fileName)
{
    if (fileName.size() <= 7 || !fileName.ends_with(".env"))
        return std::nullopt;
    const auto stem = fileName.substr(0, fileName.size() - 4);
    const auto dash = stem.find('-'), dot = stem.rfind('.');
    if (dash == std::string_view::npos || dot == std::string_view::npos || dot < dash + 2)
        return std::nullopt;
    const auto timeText = stem.substr(0, dash), attemptText = stem.substr(dot + 1);
    if (!allDigits(timeText) || !allDigits(attemptText) || attemptText.size() > longestAttemptDigits)
        return std::nullopt;
    const auto name = stem.substr(dash + 1, dot - dash - 1);
    if (name.size() != eventIdLength || name.find_first_not_of("0123456789abcdef") != std::string_view::npos)
        return std::nullopt;
    return EnvelopeName{std::strtoll(std::string(timeText).c_str(), nullptr, 10), std::string(name),
                        std::atoi(std::string(attemptText).c_str())};
}

bool lockedRename(const juce::File& source, const juce::File& target)
{
    const platform::ExclusiveLockFile lock(target.getFullPathName().toStdString() + ".lock");
    if (!lock.isHeld())
        return false;
    return platform::renameNoReplace(source.getFullPathName().toStdString(), target.getFullPathName().toStdString());
}

juce::String uploadOutcomeLine(int outcome, int status, int attempt, std::string_view name)
{
    return juce::String::fromUTF8(core::formatTraceLine(uploadOutcomeTrace, {outcome, status, attempt}, name).c_str());
}

bool Outbox::queueEnvelope(const juce::String& eventId, const juce::MemoryBlock& bytes)
{
    if (folder.getFullPathName().isEmpty())
        return false;
    const auto outbox = outboxFolder();
    outbox.createDirectory();
    const auto target =
        outbox.getChildFile(envelopeFileName({time.wallMillis(), eventId.toStdString(), 0}));
    const auto temporary = outbox.getChildFile(target.getFileName() + ".tmp");
    if (bytes.isEmpty()) {
        temporary.deleteFile();
        return false;
    }
    temporary.deleteFile();
    {
        juce::FileOutputStream out(temporary);
        if (!out.openedOk() || !out.write(bytes.getData(), bytes.getSize()) || (out.flush(), out.getStatus().failed())) {
            temporary.deleteFile();
            return false;
        }
    }
    if (!temporary.moveFileTo(target)) {
        temporary.deleteFile();
        return false;
    }
    touchFile(target, time.wallMillis());
    return true;
}

std::int64_t Outbox::ageMs(const juce::File& file, std::int64_t now) const
{
    return now - lastWriteMs(file);
}

void Outbox::returnAbandonedUploads(std::int64_t now)
{
    const auto outbox = outboxFolder();
    for (const auto& sending : outbox.findChildFiles(juce::File::findFiles, false, "*.sending")) {
        if (ageMs(sending, now) <= abandonedAfterMs)
            continue;
        const auto waiting = withExtension(sending, "env");
        if (!lockedRename(sending, waiting) && waiting.existsAsFile() && sending.existsAsFile()
            && ageMs(sending, now) > abandonedAfterMs)
            sending.deleteFile();
    }
    for (const char* pattern : {"*.tmp", "*.lock"})
        for (const auto& leftover : outbox.findChildFiles(juce::File::findFiles, false, pattern))
            if (ageMs(leftover, now) > abandonedAfterMs)
                leftover.deleteFile();
}

std::vector<Outbox::Entry> Outbox::trimmedEntries(std::int64_t now, const LogLine& log)
{
    std::vector<Entry> entries;
    juce::int64 totalBytes = 0;
    for (const auto& file : outboxFolder().findChildFiles(juce::File::findFiles, false, "*.env")) {
        auto name = parseEnvelopeFileName(file.getFileName().toStdString());
        if (!name) {
            file.deleteFile();
            continue;
        }
        entries.push_back({file, std::move(*name), file.getSize()});
        totalBytes += entries.back().size;
    }
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& a, const Entry& b) { return a.name.timeMs < b.name.timeMs; });
    std::size_t first = 0;
    while (entries.size() - first > mostEnvelopes || totalBytes > mostBytes) {
        const auto& oldest = entries[first++];
        oldest.file.deleteFile();
        totalBytes -= oldest.size;
        if (log)
            log(uploadOutcomeLine(Dropped, 0, oldest.name.attempt, oldest.file.getFileName().toStdString()));
    }
    entries.erase(entries.begin(), entries.begin() + static_cast<std::ptrdiff_t>(first));
    (void) now;
    return entries;
}

void Outbox::sendOutbox(const ScheduleLimits& limits, const Upload& upload, const std::function<bool()>& stop,
                        const LogLine& log)
{
    if (folder.getFullPathName().isEmpty() || !outboxFolder().isDirectory())
        return;
    const auto now = time.wallMillis();
    returnAbandonedUploads(now);
    const auto entries = trimmedEntries(now, log);
    const auto logOutcome = [&log](int outcome, int status, int attempt, const juce::File& file) {
        if (log)
            log(uploadOutcomeLine(outcome, status, attempt, file.getFileName().toStdString()));
    };

    int sent = 0;
    for (const auto& entry : entries) {
        if ((stop && stop()) || sent >= mostUploadsPerPass)
            return;
        const auto& name = entry.name;
        if (name.attempt >= mostAttempts || now - name.timeMs > oldestEnvelopeMs) {
            entry.file.deleteFile();
            logOutcome(Expired, 0, name.attempt, entry.file);
            continue;
        }
        if (name.attempt > 0 && ageMs(entry.file, now) < retryDelayMs(limits.retryBaseMs, name.attempt))
            continue;
        if (upload.address.isEmpty() || !upload.sender)
            return;
        const auto sending = withExtension(entry.file, "sending");
        touchFile(entry.file, now);
        if (!lockedRename(entry.file, sending))
            continue;
        const auto retry = outboxFolder().getChildFile(envelopeFileName({name.timeMs, name.name, name.attempt + 1}));
        juce::MemoryBlock body;
        if (!sending.loadFileAsData(body)) {
            if (lockedRename(sending, retry))
                touchFile(retry, time.wallMillis());
            continue;
        }
        ++sent;
        const auto headers = "Content-Type: application/x-sentry-envelope\r\nX-Sentry-Auth: Sentry sentry_version=7, "
                             "sentry_client=brontal6-telemetry/1.0, sentry_key="
                             + upload.publicKey + "\r\n";
        int status = 0;
        try {
            status = upload.sender(upload.address, headers, body);
        } catch (...) {
            status = 0;
        }
        if (status >= 200 && status <= 299) {
            sending.deleteFile();
            logOutcome(Sent, status, name.attempt + 1, entry.file);
        } else if (isRetried(status)) {
            if (lockedRename(sending, retry))
                touchFile(retry, time.wallMillis());
            logOutcome(KeptForRetry, status, name.attempt + 1, entry.file);
        } else {
            sending.deleteFile();
            logOutcome(Rejected, status, name.attempt + 1, entry.file);
        }
    }
}

} // namespace bt6::telem
