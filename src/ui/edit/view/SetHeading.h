#pragma once

#include <span>
#include <string>

namespace bt6::ui::edit {

/// How a lane's sample set, or its stack of them, is announced.
struct SetHeading {
    std::string title;
    std::string detail;
    std::string line; ///< All of it on one line.
    bool isStack = false;

    bool operator==(const SetHeading&) const = default;
};

/// Stack members take the place of the name and the detail: "Stack (editing: A) — A · B".
SetHeading composeSetHeading(const std::string& name, const std::string& detail,
                             std::span<const std::string> stackMembers, bool omitLine, const std::string& editingName);

} // namespace bt6::ui::edit
