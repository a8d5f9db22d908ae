#pragma once

#include <optional>
#include <string>
#include <vector>

namespace bt6::ui::library::browse {

/// The folders a browser has shown, for Back and Forward. Message thread.
struct FolderHistory {
    static constexpr std::size_t deepestBack = 64;

    std::vector<std::string> backStack; ///< The last element is the newest.
    std::vector<std::string> forwardStack;
    std::string current;

    /// A visit to the same folder again changes nothing; any other clears Forward.
    void visit(const std::string& path);

    /// The folder to show, or none when there is nothing to go back or forward to.
    std::optional<std::string> back();
    std::optional<std::string> forward();

    bool operator==(const FolderHistory&) const = default;
};

} // namespace bt6::ui::library::browse
