/*
 * Composes the texts that announce a single sample set or a stack; for a stack the name, the
 * detail and omitLine have no effect.
 */
#include "ui/edit/view/SetHeading.h"

namespace bt6::ui::edit {

SetHeading composeSetHeading(const std::string& name, const std::string& detail,
                             std::span<const std::string> stackMembers, bool omitLine, const std::string& editingName)
{
    // Name and detail are joined as they are, so the detail must bring its own separator.
    if (stackMembers.empty())
        return {.title = name, .detail = detail, .line = omitLine ? std::string() : name + detail};

    const std::string title = editingName.empty() ? "Stack" : "Stack (editing: " + editingName + ")";
    std::string line = title + " — " + stackMembers.front();
    for (const auto& member : stackMembers.subspan(1))
        line += " · " + member;
    return {.title = title, .line = line, .isStack = true};
}

} // namespace bt6::ui::edit
