#pragma once

#include "models/selftest/GpuProfile.h"

#include <memory>
#include <optional>
#include <string>

namespace juce {
class InterProcessLock;
}

namespace bt6::kitsense {

/// Where a stem worker keeps its GPU verdict, and the lock that lets one self-test run at a time on the machine.
/// A verdict belongs to the program's version, the adapter, its driver and the worker's hop width.
///
/// Worker thread (stem worker).
class GpuProfileStore {
public:
    /// An empty folder or version leaves the store unusable, and the GPU unused. `machineLockName` is JUCE's
    /// inter-process lock name; an absolute path puts the lock there instead, which keeps a test's lock its own.
    GpuProfileStore(std::string folder, std::string version, int hopUnits,
                    const std::string& machineLockName = lockName);
    ~GpuProfileStore();
    GpuProfileStore(const GpuProfileStore&) = delete;
    GpuProfileStore& operator=(const GpuProfileStore&) = delete;

    bool usable() const noexcept { return !folder.empty() && !version.empty(); }
    /// "rt_gpu.f", the hop units, ".profile", in the folder.
    std::string file() const;

    /// The adapter that the verdicts are for.
    void setAdapter(std::string name, std::string driver);
    /// A record for this worker with nothing measured.
    GpuProfile fresh() const;
    bool matches(const GpuProfile& profile) const noexcept;

    /// False when the file is missing, longer than a profile may be, or breaks a rule of the format.
    bool read(GpuProfile& profile) const;
    /// Through a temporary file that then takes the profile's place. Creates the folder when needed.
    void write(const GpuProfile& profile) const;
    /// The file's text, when there is one.
    std::optional<std::string> text() const;
    /// Puts back what `text` gave; without a text the file goes.
    void restore(const std::optional<std::string>& previous) const;

    /// The machine-wide self-test lock, waiting up to `timeoutMs`.
    bool lock(int timeoutMs);
    void unlock() noexcept;
    bool locked() const noexcept { return held; }

    /// A failed check while the lock was elsewhere: "suspect" is written as soon as the lock is free.
    void markSuspect() noexcept { suspectPending = true; }
    /// Writes a waiting "suspect" if the lock can be had at once.
    void recordPendingSuspect();

    static constexpr const char* lockName = "Brontal6GpuGauntlet";

private:
    bool writeText(const std::string& content) const;

    std::string folder;
    std::string version;
    int units;
    std::string adapter;
    std::string driver;
    std::unique_ptr<juce::InterProcessLock> machineLock;
    bool held = false;
    bool suspectPending = false;
};

/// Seconds since 1970.
std::int64_t secondsSinceEpoch() noexcept;

} // namespace bt6::kitsense
