/*
 * Keeps the current folder between two stacks whose newest entries are last; stepping back or
 * forward moves it onto the opposite stack, so either step can be reversed.
 */
#include "ui/library/browse/FolderHistory.h"

namespace bt6::ui::library::browse {

void FolderHistory::visit(const std::string& path)
{
    if (!current.empty() && current == path)
        return;
    if (!current.empty())
        backStack.push_back(current);
    current = path;
    forwardStack.clear();
    // A visit pushes at most one folder, so dropping one suffices: 65 entries become 64.
    if (backStack.size() > deepestBack)
        backStack.erase(backStack.begin());
}

std::optional<std::string> FolderHistory::back()
{
    if (backStack.empty())
        return std::nullopt;
    forwardStack.push_back(current);
    current = backStack.back();
    backStack.pop_back();
    return current;
}

std::optional<std::string> FolderHistory::forward()
{
    if (forwardStack.empty())
        return std::nullopt;
    backStack.push_back(current);
    current = forwardStack.back();
    forwardStack.pop_back();
    return current;
}

} // namespace bt6::ui::library::browse
