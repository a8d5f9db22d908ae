/*
 * Holds the roots, folders and single paths that wait to be scanned, each queue in order of
 * arrival and without duplicates. A changed root list blocks both queues until takeNewRoots has
 * handed it out. finishFolder stamps a folder with its time, which lets later requests skip it.
 */
#include "library/hub/ScanQueue.h"

#include <algorithm>
#include <utility>

namespace bt6::lib {

namespace {

constexpr double recentMs = 60'000.0;

void addOnce(std::deque<std::string>& queue, const std::string& item)
{
    if (std::ranges::find(queue, item) == queue.end())
        queue.push_back(item);
}

std::optional<std::string> takeFirst(std::deque<std::string>& queue)
{
    if (queue.empty())
        return std::nullopt;
    std::string first = std::move(queue.front());
    queue.pop_front();
    return first;
}

} // namespace

void ScanQueue::setRoots(const std::vector<std::string>& newRoots)
{
    // An unset list differs from an empty one, so even a first empty list reaches takeNewRoots.
    if (roots == newRoots)
        return;
    roots = newRoots;
    rootsChanged = true;
    for (const std::string& root : newRoots)
        addOnce(folders, root);
}

std::optional<std::vector<std::string>> ScanQueue::takeNewRoots()
{
    return std::exchange(rootsChanged, false) ? roots : std::nullopt;
}

void ScanQueue::addFolder(const std::string& folder, bool skipRecent, double nowMs)
{
    const auto scanned = scannedAtMs.find(folder);
    // Scanned at 100,000 ms, a folder is skipped at 159,999 and queued at 160,000.
    if (!skipRecent || scanned == scannedAtMs.end() || nowMs - scanned->second >= recentMs)
        addOnce(folders, folder);
}

std::optional<std::string> ScanQueue::takeFolder()
{
    return rootsChanged ? std::nullopt : takeFirst(folders);
}

void ScanQueue::finishFolder(const std::string& folder, double nowMs)
{
    scannedAtMs[folder] = nowMs;
}

void ScanQueue::addPath(const std::string& path)
{
    addOnce(paths, path);
}

std::optional<std::string> ScanQueue::takePath()
{
    return rootsChanged ? std::nullopt : takeFirst(paths);
}

} // namespace bt6::lib
