#pragma once

#include "ui/library/browse/Entry.h"

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace bt6::ui::library::browse {

/// The search of a folder's whole subtree, breadth first, a slice at a time so that it can share the message thread
/// with painting. It reads at most 8000 folders and keeps at most 30000 entries, then stops with what it has. Folders
/// that are links are listed but not entered, so a link loop cannot hold it; nor does it walk into the kernel's own
/// file systems. Message thread only; two twin panes may share one.
class SubtreeWalk {
public:
    static constexpr std::uint64_t mostFolders = 8000;
    static constexpr std::size_t mostResults = 30000;

    explicit SubtreeWalk(std::string root);
    ~SubtreeWalk();

    /// Reads entries while `timeLeft` answers true, keeping a folder open across slices.
    void step(const std::function<bool()>& timeLeft);

    /// Keeps the entry with its folder below the root as subtitle, and queues a folder that is no link.
    /// False once a limit is reached.
    bool add(Entry, bool isLink);

    bool hasWork() const noexcept { return !pending.empty() || inProgress; }
    bool isFinished() const noexcept { return stopped || !hasWork(); }
    bool isActive() const noexcept { return hasWork() && !stopped; }

    const std::string root;
    std::deque<std::string> pending; ///< Folders still to read, first in first out.
    std::vector<Entry> results;      ///< Everything found, in the order found.
    std::uint64_t foldersVisited = 0;
    std::uint64_t added = 0;
    bool inProgress = false; ///< A folder is open.
    bool stopped = false;    ///< A limit was reached.

private:
    void openNextFolder();
    void closeFolder();
    std::optional<std::pair<Entry, bool>> readEntry(const std::filesystem::directory_entry&) const;

    std::optional<std::filesystem::directory_iterator> folder;
};

} // namespace bt6::ui::library::browse
