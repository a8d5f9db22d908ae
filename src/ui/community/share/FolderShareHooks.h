#pragma once

#include <functional>
#include <string>

namespace bt6::ui::community {

/// What the folder share sheet calls. The share service fills it; the sheet skips an empty member. Message thread.
struct FolderShareHooks {
    std::function<void()> shareAll;
    /// Closes the card on a later message.
    std::function<void()> dismiss;
    std::function<void()> stopAfterThese;
    std::function<void(const std::string& handle)> saveHandle;
    /// Lists the folder again, with or without its subfolders.
    std::function<void(bool include)> setIncludeSubfolders;
    /// Auditions the file; no lane changes.
    std::function<void(const std::string& path)> previewFile;
};

} // namespace bt6::ui::community
