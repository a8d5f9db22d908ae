/*
 * Writes a self-test record as key=value text, reads it back, and turns its state text into a next
 * step or a number. The writer strips the text fields and prints numbers in one fixed form; the
 * reader refuses the whole text at the first broken rule, so a caller gets either a complete
 * record or none. Writer, reader and key list must change together, since the reader wants exactly
 * the listed keys and a closing count. The planning and code functions look only at the state's
 * text, mostly by its prefix.
 */
#include "models/selftest/GpuProfile.h"

#include <array>
#include <charconv>
#include <cmath>
#include <map>
#include <vector>

namespace bt6::kitsense {

namespace {

constexpr std::string_view header = "bt6gpu v3";
constexpr std::size_t maxTextLength = 256;
constexpr std::size_t maxNumberLength = 32;
constexpr std::size_t maxBadStateLength = 128;
// Counts the key lines alone. With the header and the closing "lines" line the text has 13 + 2 =
// 15 lines.
constexpr int keyLines = 13;
constexpr double maxMs = 1'000'000.0;
constexpr double dbBound = 400.0;
constexpr double maxAt = 100'000'000'000.0;

// The reader looks keys up by name, so their order here is free.
constexpr std::array<std::string_view, keyLines> requiredKeys{
    "version", "adapter", "driver", "width", "state", "gpu_ms", "cpu_ms",
    "stride_ms", "null_db", "gpu_cpu_ms", "cpu_cpu_ms", "at", "busy_ms"};

bool startsWith(std::string_view text, std::string_view prefix) noexcept
{
    return text.substr(0, prefix.size()) == prefix;
}

// The views point into `text`, which must outlive them. There is at least one line even for empty
// text, and a final line feed yields a last empty line: "a\n" gives "a" and "".
std::vector<std::string_view> splitLines(std::string_view text)
{
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start <= text.size()) {
        const auto end = text.find('\n', start);
        auto line = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        // Text with CR LF line ends reads the same as text with plain line feeds.
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines.push_back(line);
        if (end == std::string_view::npos)
            break;
        start = end + 1;
    }
    return lines;
}

// The length limit counts the "bad:" prefix too, and a bare "bad:" is valid.
bool validState(std::string_view state) noexcept
{
    if (state == "good" || state == "suspect" || state == "pending")
        return true;
    return startsWith(state, "bad:") && state.size() <= maxBadStateLength;
}

} // namespace

std::string printableProfileText(std::string_view text)
{
    std::string kept;
    for (const char c : text) {
        // The limit counts kept characters, so dropped ones do not use it up. Line feeds are among
        // the dropped, which keeps a value from spilling into a second line of the profile.
        if (kept.size() == maxTextLength)
            break;
        const auto code = static_cast<unsigned char>(c);
        if (code >= 32 && code <= 126)
            kept.push_back(c);
    }
    return kept;
}

std::string formatProfileNumber(double value)
{
    if (!std::isfinite(value))
        value = 0.0;
    // The largest finite double has 309 digits before the point; with sign, point and six decimals
    // that is 317 characters, so the conversion cannot run out of room and its error code need not
    // be looked at.
    std::array<char, 400> digits{};
    const auto written = std::to_chars(digits.data(), digits.data() + digits.size(), value, std::chars_format::fixed, 6);
    return {digits.data(), written.ptr};
}

bool parseProfileNumber(std::string_view text, double low, double high, double& value)
{
    // Emptiness must be ruled out before `front()` below. `value` is written only on success.
    if (text.empty() || text.size() > maxNumberLength)
        return false;
    // The C conversion accepts a leading plus sign; the locale-free one does not.
    std::string_view digits = text;
    // "+5" is read as 5. "+-5" and a lone "+" keep their plus sign, and the conversion then
    // refuses them.
    if (digits.front() == '+' && digits.size() > 1 && digits[1] != '-')
        digits.remove_prefix(1);
    double parsed = 0.0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), parsed);
    // A number with anything after it, such as "12ms", stops the conversion early and is refused.
    if (error != std::errc{} || end != digits.data() + digits.size())
        return false;
    // The conversion also reads "inf" and "nan". A NaN would pass both range comparisons, so it
    // needs the finite check.
    if (!std::isfinite(parsed) || parsed < low || parsed > high)
        return false;
    value = parsed;
    return true;
}

std::string writeGpuProfileText(const GpuProfile& profile)
{
    std::string text;
    const auto line = [&](std::string_view key, const std::string& value) {
        text.append(key).append("=").append(value).append("\n");
    };
    text.append(header).append("\n");
    line("version", printableProfileText(profile.version));
    line("adapter", printableProfileText(profile.adapter));
    line("driver", printableProfileText(profile.driver));
    line("width", std::to_string(profile.width));
    line("state", printableProfileText(profile.state));
    line("gpu_ms", formatProfileNumber(profile.gpu_ms));
    line("cpu_ms", formatProfileNumber(profile.cpu_ms));
    line("stride_ms", formatProfileNumber(profile.stride_ms));
    line("null_db", formatProfileNumber(profile.null_db));
    line("gpu_cpu_ms", formatProfileNumber(profile.gpu_cpu_ms));
    line("cpu_cpu_ms", formatProfileNumber(profile.cpu_cpu_ms));
    line("busy_ms", formatProfileNumber(profile.busy_ms));
    line("at", std::to_string(profile.at));
    // This line has to come last, because the reader refuses any non-empty line after it. It also
    // reveals a cut-off text: one that ends in "lines=1" gives a count of 1 instead of 13.
    line("lines", std::to_string(keyLines));
    return text;
}

bool parseGpuProfileText(std::string_view text, GpuProfile& profile)
{
    if (text.empty() || text.size() > maxGpuProfileBytes)
        return false;
    const auto lines = splitLines(text);
    if (lines.front() != header)
        return false;

    // The transparent comparison lets the map be searched with string views, without building a
    // string for each lookup.
    std::map<std::string, std::string, std::less<>> pairs;
    bool linesSeen = false;
    int lineCount = 0;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::string_view line = lines[i];
        if (line.empty())
            continue;
        // Only the first equals sign separates, so a value may contain more of them. An empty key
        // is refused, an empty value is not refused here.
        const auto equals = line.find('=');
        if (equals == std::string_view::npos || equals == 0)
            return false;
        const auto key = line.substr(0, equals);
        const auto value = line.substr(equals + 1);
        // Also catches a second "lines" line.
        if (linesSeen)
            return false;
        if (key == "lines") {
            double count = 0.0;
            if (!parseProfileNumber(value, 0.0, 100.0, count))
                return false;
            linesSeen = true;
            lineCount = static_cast<int>(count);
            continue;
        }
        // A repeated key is refused rather than letting either value win.
        if (!pairs.emplace(std::string(key), std::string(value)).second)
            return false;
    }
    // Thirteen distinct keys, together with the check below that each required one is present,
    // leave no place for an unknown key.
    if (!linesSeen || lineCount != keyLines || pairs.size() != static_cast<std::size_t>(keyLines))
        return false;
    for (const auto key : requiredKeys)
        if (!pairs.contains(key))
            return false;

    // Everything is parsed into this local record, so that a failure further down leaves the
    // caller's profile as it was.
    GpuProfile read;
    read.version = pairs.find("version")->second;
    read.adapter = pairs.find("adapter")->second;
    read.driver = pairs.find("driver")->second;
    read.state = pairs.find("state")->second;
    if (read.version.empty() || read.version.size() > maxTextLength || read.adapter.empty() ||
        read.adapter.size() > maxTextLength || read.driver.size() > maxTextLength || !validState(read.state))
        return false;

    // Width is parsed as a floating-point number and must be whole: "4" passes, "4.5" does not.
    double width = 0.0;
    if (!parseProfileNumber(pairs.find("width")->second, 1.0, 16.0, width) || width != std::trunc(width))
        return false;
    read.width = static_cast<std::int32_t>(width);

    // The pointers refer to fields of `read`, so it must not be moved before the loop has filled
    // them. `null_db` is handled apart because it may be negative.
    const std::array<std::pair<std::string_view, double*>, 6> durations{{{"gpu_ms", &read.gpu_ms},
                                                                         {"cpu_ms", &read.cpu_ms},
                                                                         {"stride_ms", &read.stride_ms},
                                                                         {"gpu_cpu_ms", &read.gpu_cpu_ms},
                                                                         {"cpu_cpu_ms", &read.cpu_cpu_ms},
                                                                         {"busy_ms", &read.busy_ms}}};
    for (const auto& [key, field] : durations)
        if (!parseProfileNumber(pairs.find(key)->second, 0.0, maxMs, *field))
            return false;
    if (!parseProfileNumber(pairs.find("null_db")->second, -dbBound, dbBound, read.null_db))
        return false;
    double at = 0.0;
    if (!parseProfileNumber(pairs.find("at")->second, 0.0, maxAt, at))
        return false;
    // The upper bound lies far below 2^53, so a double holds each whole second in range exactly.
    read.at = static_cast<std::int64_t>(at);

    profile = std::move(read);
    return true;
}

// The order of the checks matters: a matching bad verdict is used even without the lock, while a
// full test needs it. The text to store is non-empty only when the lock is held. A matching
// "suspect" counts as no verdict and leads to a full test.
GauntletPlan planGauntlet(bool haveLock, bool profileMatches, std::string_view storedState)
{
    if (profileMatches && storedState == "good")
        return {GauntletKind::RecheckStored, haveLock ? "pending" : ""};
    if (profileMatches && startsWith(storedState, "bad:"))
        return {GauntletKind::UseStoredBad, ""};
    if (!haveLock)
        return {GauntletKind::NoTestNow, ""};
    // A matching "pending" was left by a run that stored no verdict. This attempt therefore starts
    // from "bad:interrupted"; if it dies as well, the next plan finds a bad verdict and does not
    // test again.
    return {GauntletKind::FullTest, profileMatches && storedState == "pending" ? "bad:interrupted" : "pending"};
}

std::int32_t gpuStateOf(std::string_view state) noexcept
{
    if (state == "good")
        return 1;
    // The named reasons must be tested before the bare "bad:", which would match them too:
    // "bad:slower" gives 2, "bad:init" falls through to 4.
    if (startsWith(state, "bad:slower"))
        return 2;
    if (startsWith(state, "bad:parity"))
        return 3;
    if (startsWith(state, "bad:"))
        return 4;
    if (state == "suspect")
        return 5;
    return 0;
}

std::int32_t verdictCodeOf(std::string_view state) noexcept
{
    // The first matching prefix wins, so "bad:" has to stay last. These codes differ from those of
    // `gpuStateOf`: "bad:slower" is 6 here and 2 there, and "suspect" gives 0 here.
    constexpr std::array<std::pair<std::string_view, std::int32_t>, 7> prefixes{{{"bad:init", 2},
                                                                                {"bad:canary", 3},
                                                                                {"bad:run", 4},
                                                                                {"bad:parity", 5},
                                                                                {"bad:slower", 6},
                                                                                {"bad:interrupted", 7},
                                                                                {"bad:", 8}}};
    if (state == "good")
        return 1;
    for (const auto& [prefix, code] : prefixes)
        if (startsWith(state, prefix))
            return code;
    return 0;
}

} // namespace bt6::kitsense
