#pragma once

#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace bt6::lib {

/// What the hub's scan thread has been asked to do. Paths are absolute. The hub's mutex guards it.
class ScanQueue {
public:
    /// When they differ from the last ones, each is queued and the scan under way is outdated.
    void setRoots(const std::vector<std::string>& folders);
    bool hasNewRoots() const noexcept { return rootsChanged; }
    std::optional<std::vector<std::string>> takeNewRoots();

    /// A folder that is being scanned gets another pass. With `skipRecent`, one scanned within a minute gets none.
    void addFolder(const std::string& folder, bool skipRecent, double nowMs);
    std::optional<std::string> takeFolder();
    void finishFolder(const std::string& folder, double nowMs);

    void addPath(const std::string& path);
    std::optional<std::string> takePath();

    bool empty() const noexcept { return !rootsChanged && folders.empty() && paths.empty(); }

private:
    std::optional<std::vector<std::string>> roots;
    bool rootsChanged = false;
    std::deque<std::string> folders, paths;
    std::map<std::string, double> scannedAtMs;
};

} // namespace bt6::lib
