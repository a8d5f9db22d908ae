#pragma once

#include <cstdint>
#include <string>
#include <string_view>

/// The stored verdict of the GPU self-test: whether the separator may run on this machine's GPU, and the figures that
/// decided it. It is valid for one program version, adapter, driver and hop width.
namespace bt6::kitsense {

struct GpuProfile {
    std::string version; ///< The program's version text.
    std::string adapter; ///< Adapter name with its vendor and device ids.
    std::string driver;
    std::string state; ///< "good", "suspect", "pending", or a text that starts with "bad:".
    std::int32_t width = 0; ///< Hop units of the worker.
    double gpu_ms = 0.0;     ///< Wall-clock per hop on the GPU, paced in real time under processor load.
    double cpu_ms = 0.0;     ///< Wall-clock per hop on the CPU, hops back to back.
    double stride_ms = 0.0;  ///< One hop's duration.
    double null_db = 0.0;    ///< Worst null depth between GPU and CPU output; -300 when not measured.
    double gpu_cpu_ms = 0.0; ///< Thread CPU time per hop during the GPU run.
    double cpu_cpu_ms = 0.0; ///< Thread CPU time per hop during the CPU run.
    double busy_ms = 0.0;    ///< Wall-clock per hop on the GPU, hops back to back under processor load.
    std::int64_t at = 0;     ///< Seconds since 1970-01-01 UTC when the record was written.

    bool matches(std::string_view otherVersion, std::string_view otherAdapter, std::string_view otherDriver,
                 std::int32_t otherWidth) const noexcept
    {
        return version == otherVersion && adapter == otherAdapter && driver == otherDriver && width == otherWidth;
    }
};

/// The longest profile text that is read.
inline constexpr std::size_t maxGpuProfileBytes = 8192;

/// The profile's text: fifteen lines, each ended by a line feed.
std::string writeGpuProfileText(const GpuProfile& profile);

/// Fills `profile` only when the text follows every rule of the format; leaves it untouched otherwise.
bool parseGpuProfileText(std::string_view text, GpuProfile& profile);

/// Keeps the characters 32 to 126, and of those the first 256.
std::string printableProfileText(std::string_view text);

/// Fixed notation with six digits after the point, in any locale; what is not finite is written as 0.
std::string formatProfileNumber(double value);

/// The whole text (1 to 32 characters) as a finite number within [low, high].
bool parseProfileNumber(std::string_view text, double low, double high, double& value);

/// What the self-test does next, given what is stored.
enum class GauntletKind : std::int32_t {
    RecheckStored = 0, ///< Use the stored good verdict after a quick re-check.
    UseStoredBad = 1,
    FullTest = 2,
    NoTestNow = 3, ///< Another process holds the test slot.
};

struct GauntletPlan {
    GauntletKind kind = GauntletKind::NoTestNow;
    std::string text; ///< The state to store before the work starts, so that a test that dies leaves it behind.
};

GauntletPlan planGauntlet(bool haveLock, bool profileMatches, std::string_view storedState);

/// 1 good, 2 slower, 3 parity, 4 any other "bad:", 5 suspect, 0 anything else.
std::int32_t gpuStateOf(std::string_view state) noexcept;

/// 1 good, 2 init, 3 canary, 4 run, 5 parity, 6 slower, 7 interrupted, 8 any other "bad:", 0 anything else.
std::int32_t verdictCodeOf(std::string_view state) noexcept;

} // namespace bt6::kitsense
