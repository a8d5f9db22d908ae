#pragma once

#include <optional>
#include <string>
#include <unordered_map>

namespace bt6::ui::library {
class LibraryViewModel;
}

namespace bt6::ui::library::browse {

/// The file browser's MATCH column: for each set file on the map, the best match percent that the model's ranked
/// lists give it. Message thread.
class MatchScores {
public:
    /// Takes the scores afresh; none while the map is not ready or has no match for the model's lane. The model's
    /// current entry scores as its own row does, or -1 when that row has none.
    void refresh(LibraryViewModel&);

    /// -1 for "—"; none when the path has no score.
    std::optional<int> scoreFor(const std::string& path) const;

private:
    std::unordered_map<std::string, int> scores;
};

} // namespace bt6::ui::library::browse
