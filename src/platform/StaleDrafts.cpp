#include "platform/StaleDrafts.h"

#include "platform/Files.h"
#include "platform/System.h"

#include <chrono>
#include <filesystem>
#include <mutex>
#include <set>

namespace bt6::fs {
namespace {

namespace stdfs = std::filesystem;

constexpr std::string_view markerStart = ".bt6w-";
constexpr std::string_view draftEnd = ".tmp";

/// Taken when the library is loaded, which is never before the process began.
const stdfs::file_time_type loadedAt = stdfs::file_time_type::clock::now();

/// The writer's process id in a draft's name, or -1.
std::int64_t writerOf(const std::string& fileName)
{
    const auto at = fileName.rfind(markerStart);
    if (at == std::string::npos)
        return -1;
    std::int64_t id = 0;
    std::size_t digits = 0;
    for (auto i = at + markerStart.size(); i < fileName.size() && fileName[i] >= '0' && fileName[i] <= '9'; ++i) {
        id = id * 10 + (fileName[i] - '0');
        if (++digits > 10)
            return -1;
    }
    return digits > 0 ? id : -1;
}

} // namespace

std::string draftMarker()
{
    return std::string(markerStart) + std::to_string(platform::processId()) + '-';
}

bool isDraftName(const std::string& fileName)
{
    return fileName.ends_with(draftEnd) && writerOf(fileName) >= 0;
}

int removeStaleFiles(const std::string& folder, const std::function<bool(const std::string&)>& isOurs)
{
    std::error_code error;
    stdfs::directory_iterator entries(folder, error);
    int removed = 0;
    for (const auto end = stdfs::directory_iterator(); !error && entries != end; entries.increment(error)) {
        const auto name = entries->path().filename().string();
        if (!isOurs(name) || !entries->is_regular_file(error) || entries->is_symlink(error))
            continue;
        const auto writtenAt = entries->last_write_time(error);
        if (error || writtenAt >= loadedAt)
            continue;
        // A process that began before us may still be writing; an id that is ours again belongs to an earlier run.
        if (const auto writer = writerOf(name);
            writer >= 0 && writer != platform::processId() && platform::mayBeRunning(writer))
            continue;
        removed += removeFile(entries->path().string()) ? 1 : 0;
    }
    return removed;
}

void removeStaleDraftsOnce(const std::string& folder)
{
    static std::mutex mutex;
    static std::set<std::string> swept;
    {
        const std::scoped_lock lock(mutex);
        if (!swept.insert(folder).second)
            return;
    }
    removeStaleFiles(folder, isDraftName);
}

} // namespace bt6::fs
