/*
 * Keeps one GPU verdict per hop width in a small text file and guards it with a lock shared
 * between processes. `setAdapter` has to come before `fresh` and `matches`, which use its name and
 * driver. Reading and writing do not take the lock themselves, except in `recordPendingSuspect`;
 * callers hold it around their own sequence.
 */
#include "models/stemworker/GpuProfileStore.h"

#include "platform/FileReplace.h"

#include <juce_core/juce_core.h>

#include <chrono>
#include <filesystem>

namespace bt6::kitsense {

std::int64_t secondsSinceEpoch() noexcept
{
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

GpuProfileStore::GpuProfileStore(std::string profileFolder, std::string programVersion, int hopUnits,
                                 const std::string& machineLockName)
    : folder(std::move(profileFolder)), version(std::move(programVersion)), units(hopUnits),
      machineLock(std::make_unique<juce::InterProcessLock>(juce::String::fromUTF8(machineLockName.c_str())))
{}

GpuProfileStore::~GpuProfileStore()
{
    unlock();
}

// The units are part of the name, so workers of different hop widths do not overwrite each other:
// 4 units give "rt_gpu.f4.profile".
std::string GpuProfileStore::file() const
{
    return folder + "/rt_gpu.f" + std::to_string(units) + ".profile";
}

void GpuProfileStore::setAdapter(std::string name, std::string driverText)
{
    adapter = std::move(name);
    driver = std::move(driverText);
}

GpuProfile GpuProfileStore::fresh() const
{
    GpuProfile profile;
    profile.version = version;
    profile.adapter = adapter;
    profile.driver = driver;
    profile.width = units;
    return profile;
}

bool GpuProfileStore::matches(const GpuProfile& profile) const noexcept
{
    return profile.matches(version, adapter, driver, units);
}

// The size is checked before reading, so that an oversized file is not loaded, and again
// afterwards because the file may have grown in between.
std::optional<std::string> GpuProfileStore::text() const
{
    const auto status = fs::stat(file());
    if (!status.exists || status.isDirectory || status.size > static_cast<std::int64_t>(maxGpuProfileBytes))
        return std::nullopt;
    std::vector<std::uint8_t> bytes;
    if (!fs::readWholeFile(file(), bytes) || bytes.size() > maxGpuProfileBytes)
        return std::nullopt;
    return std::string(bytes.begin(), bytes.end());
}

bool GpuProfileStore::read(GpuProfile& profile) const
{
    const auto content = text();
    return content && parseGpuProfileText(*content, profile);
}

bool GpuProfileStore::writeText(const std::string& content) const
{
    std::error_code error;
    if (!fs::stat(folder).isDirectory && !std::filesystem::create_directories(folder, error))
        return false;
    // Carriage returns are dropped, so text put back by `restore` can differ from the original in
    // its line endings.
    std::string plain;
    for (const char c : content)
        if (c != '\r')
            plain += c;
    return fs::replaceContent(file(), std::span(reinterpret_cast<const std::uint8_t*>(plain.data()), plain.size()));
}

void GpuProfileStore::write(const GpuProfile& profile) const
{
    writeText(writeGpuProfileText(profile));
}

void GpuProfileStore::restore(const std::optional<std::string>& previous) const
{
    if (previous)
        writeText(*previous);
    else
        fs::removeFile(file());
}

// JUCE's lock counts its entries. Entering only when not yet held means that a single `unlock`
// releases it, however often `lock` was called.
bool GpuProfileStore::lock(int timeoutMs)
{
    if (!held)
        held = machineLock->enter(timeoutMs);
    return held;
}

void GpuProfileStore::unlock() noexcept
{
    if (held)
        machineLock->exit();
    held = false;
}

// Does not wait: if the lock is taken, the mark stays pending for a later call. The file is read
// again under the lock because another process may have changed it, and a profile that does not
// match is replaced by a fresh one. The lock is released at the end even if the caller already
// held it, so do not call this where it is still needed.
void GpuProfileStore::recordPendingSuspect()
{
    if (!suspectPending || !lock(0))
        return;
    GpuProfile profile;
    if (!read(profile) || !matches(profile))
        profile = fresh();
    profile.state = "suspect";
    profile.at = secondsSinceEpoch();
    write(profile);
    unlock();
    suspectPending = false;
}

} // namespace bt6::kitsense
