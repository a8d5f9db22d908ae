#include "telemetry/records/CrashRecord.h"

#include "core/text/HexDigits.h"

#include "telemetry/json/JsonNode.h"

#include <cstdlib>

namespace bt6::telem {
namespace {

constexpr std::int64_t launchToleranceMs = 2000;
constexpr std::uint64_t windowsEpochTicks = 116444736000000000ULL;
constexpr std::uint64_t ticksPerMs = 10000;

bool readDigits(std::string_view text, std::size_t& at, int count, int& value) noexcept
{
    value = 0;
    for (int i = 0; i < count; ++i, ++at) {
        if (at >= text.size() || text[at] < '0' || text[at] > '9')
            return false;
        value = value * 10 + (text[at] - '0');
    }
    return true;
}

bool expect(std::string_view text, std::size_t& at, char c) noexcept
{
    if (at >= text.size() || text[at] != c)
        return false;
    ++at;
    return true;
}

/// Days from 1970-01-01 to a proleptic Gregorian date.
std::int64_t daysFromCivil(std::int64_t y, int m, int d) noexcept
{
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = y - era * 400;
    const auto doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const auto doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

} // namespace

const char* recordKindName(int kind) noexcept
{
    switch (kind) {
    case OsIps: return "os-ips";
    case OsCrashReport: return "os-crash-report";
    case WindowsErrorReport: return "windows-error-report";
    case HostMinidump: return "host-minidump";
    case StandaloneSdkMinidump: return "standalone-sdk-minidump";
    default: return "none";
    }
}

const char* matchGradeName(int grade) noexcept
{
    switch (grade) {
    case PidMatch: return "pid";
    case LaunchMatch: return "launch";
    case TimeMatch: return "time";
    default: return "none";
    }
}

int matchRecordToSession(const RecordIdentity& record, const RecordIdentity& session) noexcept
{
    if (session.timeMs > 0) {
        if (record.timeMs > 0 && record.timeMs < session.timeMs - launchToleranceMs)
            return NoMatch;
        if (record.launchMs > 0 && session.launchMs <= 0 && record.launchMs > session.timeMs + launchToleranceMs)
            return NoMatch;
    }
    bool pidMatch = false, launchMatch = false;
    if (record.pid > 0 && session.pid > 0) {
        if (record.pid != session.pid)
            return NoMatch;
        pidMatch = true;
    }
    if (record.launchMs > 0 && session.launchMs > 0) {
        if (std::llabs(record.launchMs - session.launchMs) > launchToleranceMs)
            return NoMatch;
        launchMatch = true;
    }
    if (pidMatch)
        return PidMatch;
    if (launchMatch)
        return LaunchMatch;
    return session.timeMs > 0 ? TimeMatch : NoMatch;
}

std::string recordKey(std::string_view fileName, std::int64_t timeMs)
{
    return std::string(fileName) + "|0|" + std::to_string(timeMs);
}

std::pair<std::int64_t, std::int64_t> readAppSessionGuid(std::string_view text)
{
    constexpr std::string_view key = "AppSessionGuid=";
    constexpr std::size_t guidLength = 36;
    const auto at = text.find(key);
    if (at == std::string_view::npos || text.size() - at - key.size() < guidLength)
        return {0, 0};
    const auto value = text.substr(at + key.size(), guidLength);
    for (const std::size_t dash : {8, 13, 18, 23})
        if (value[dash] != '-')
            return {0, 0};

    std::int64_t pid = 0;
    for (std::size_t i = 0; i < 8; ++i) {
        const int digit = core::hexDigitValue(value[i]);
        if (digit < 0)
            return {0, 0};
        pid = pid << 4 | digit;
    }
    std::uint64_t fileTime = 0;
    int byteIndex = 0;
    for (const std::size_t offset : {19, 21, 24, 26, 28, 30, 32, 34}) {
        const int high = core::hexDigitValue(value[offset]), low = core::hexDigitValue(value[offset + 1]);
        if (high < 0 || low < 0)
            return {0, 0};
        fileTime |= static_cast<std::uint64_t>(high << 4 | low) << (8 * byteIndex++);
    }
    const std::int64_t launchMs =
        fileTime > windowsEpochTicks ? static_cast<std::int64_t>((fileTime - windowsEpochTicks) / ticksPerMs) : 0;
    return {pid, launchMs};
}

std::int64_t readProcessLinePid(std::string_view text)
{
    const auto at = text.find("Process:");
    if (at == std::string_view::npos)
        return 0;
    auto line = text.substr(at);
    line = line.substr(0, line.find('\n'));
    const auto open = line.rfind('['), close = line.rfind(']');
    if (open == std::string_view::npos || close == std::string_view::npos || close <= open)
        return 0;
    const auto digits = line.substr(open + 1, close - open - 1);
    if (digits.empty() || digits.size() > 11)
        return 0;
    std::int64_t pid = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9')
            return 0;
        pid = pid * 10 + (c - '0');
    }
    return pid;
}

std::int64_t parseReportTime(std::string_view text)
{
    std::size_t at = 0;
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    if (!readDigits(text, at, 4, year) || !expect(text, at, '-') || !readDigits(text, at, 2, month)
        || !expect(text, at, '-') || !readDigits(text, at, 2, day) || !expect(text, at, ' ')
        || !readDigits(text, at, 2, hour) || !expect(text, at, ':') || !readDigits(text, at, 2, minute)
        || !expect(text, at, ':') || !readDigits(text, at, 2, second))
        return 0;

    int millis = 0;
    if (at < text.size() && text[at] == '.') {
        ++at;
        int weight = 100;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
            millis += (text[at] - '0') * weight;
            weight /= 10;
            ++at;
        }
    }
    if (!expect(text, at, ' ') || at >= text.size() || (text[at] != '+' && text[at] != '-'))
        return 0;
    const int sign = text[at++] == '-' ? -1 : 1;
    int offsetHours = 0, offsetMinutes = 0;
    if (!readDigits(text, at, 2, offsetHours) || !readDigits(text, at, 2, offsetMinutes))
        return 0;
    if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 60)
        return 0;

    const std::int64_t seconds = daysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second
                                 - sign * (offsetHours * 3600 + offsetMinutes * 60);
    return seconds * 1000 + millis;
}

} // namespace bt6::telem
