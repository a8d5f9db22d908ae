/*
 * Searches a folder tree breadth first in resumable slices. Each step drains the open directory
 * iterator, turning items into entries that add stores, and folders found on the way join the back
 * of the queue. The iterator, the queue and the counters persist between steps, so a slice can end
 * in the middle of a folder.
 */
#include "ui/library/browse/SubtreeWalk.h"

#include "platform/FileTimes.h"

#include <algorithm>
#include <array>
#include <chrono>

namespace bt6::ui::library::browse {
namespace {

namespace disk = std::filesystem;

/// Their entries are the kernel's, not the user's, and some never end.
bool isSystemTree(const std::string& path)
{
    // Only the tree's own path is matched, which is enough: a tree that is never queued has none
    // of its children reached.
    constexpr std::array<std::string_view, 3> trees{"/proc", "/sys", "/dev"};
    return std::ranges::find(trees, path) != trees.end();
}

bool isInside(const std::string& path, const std::string& folder)
{
    // The separator check keeps "/system" from counting as inside "/sys".
    return path == folder ||
           (path.size() > folder.size() && path.starts_with(folder) &&
            (path[folder.size()] == '/' || path[folder.size()] == '\\'));
}

std::int64_t millisecondsOf(disk::file_time_type time)
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(file_clock::to_sys(time).time_since_epoch()).count();
}

} // namespace

SubtreeWalk::SubtreeWalk(std::string rootFolder) : root(std::move(rootFolder))
{
    pending.push_back(root);
}

SubtreeWalk::~SubtreeWalk() = default;

void SubtreeWalk::step(const std::function<bool()>& timeLeft)
{
    while (hasWork() && !stopped) {
        if (!timeLeft())
            return;
        if (!folder) {
            inProgress = false;
            if (pending.empty())
                return;
            // Stopping leaves the queue filled, so hasWork can stay true; isActive and isFinished
            // take the flag into account.
            if (foldersVisited >= mostFolders || results.size() >= mostResults) {
                stopped = true;
                return;
            }
            openNextFolder();
        }
        do {
            std::error_code error;
            auto& reader = *folder;
            // An empty or unreadable folder is at its end as soon as it opens, and dereferencing
            // the end iterator is undefined.
            if (reader == disk::directory_iterator()) {
                closeFolder();
                break;
            }
            // An unreadable item is skipped, whereas a refused add means a limit was hit and ends
            // the folder.
            if (auto record = readEntry(*reader); record && !add(std::move(record->first), record->second)) {
                closeFolder();
                break;
            }
            reader.increment(error);
            if (error || reader == disk::directory_iterator()) {
                closeFolder();
                break;
            }
        } while (timeLeft());
    }
}

void SubtreeWalk::openNextFolder()
{
    const auto next = pending.front();
    pending.pop_front();
    ++foldersVisited;
    inProgress = true;
    std::error_code error;
    folder.emplace(disk::path(next), disk::directory_options::skip_permission_denied, error);
    if (error)
        folder.emplace(); // An unreadable folder reads as empty.
}

void SubtreeWalk::closeFolder()
{
    folder.reset();
    inProgress = false;
}

std::optional<std::pair<Entry, bool>> SubtreeWalk::readEntry(const disk::directory_entry& item) const
{
    std::error_code error;
    const bool isLink = item.is_symlink(error);
    const bool isDirectory = item.is_directory(error);
    // A dangling link does not exist by its target but is still listed.
    if (!item.exists(error) && !isLink)
        return std::nullopt;
    const auto path = item.path().string();
    ItemFacts facts{.isDirectory = isDirectory};
    if (!isDirectory) {
        const auto size = item.file_size(error);
        facts.size = error ? 0 : static_cast<std::int64_t>(size);
    }
    if (const auto time = item.last_write_time(error); !error)
        facts.modifiedMs = millisecondsOf(time);
    facts.createdMs = platform::birthTimeMs(path);
    auto entry = entryForDirectoryItem(item.path().filename().string(), path, facts);
    if (!entry)
        return std::nullopt;
    // The flag is set for links to folders only, since it serves to keep add from queueing them.
    return std::pair{std::move(*entry), isDirectory && isLink};
}

bool SubtreeWalk::add(Entry entry, bool isLink)
{
    if (stopped)
        return false;
    if (results.size() >= mostResults) {
        stopped = true;
        return false;
    }
    entry.subtitle = relativeFolder(root, entry.path);
    // The root was queued by the constructor without this test, so a search started at "/proc"
    // does read it, while one started at "/" lists "/proc" and goes no further.
    if (entry.isFolder() && !isLink && !(isSystemTree(entry.path) && !isInside(root, entry.path)))
        pending.push_back(entry.path);
    results.push_back(std::move(entry));
    ++added;
    return true;
}

} // namespace bt6::ui::library::browse
