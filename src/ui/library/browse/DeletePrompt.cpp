#include "ui/library/browse/DeletePrompt.h"

#include "platform/Trash.h"
#include "ui/widgets/services/EditorRoot.h"

namespace bt6::ui::library::browse {
namespace {

/// Keeps the box inside the editor's window, where it cannot fall behind. A box inside the window is centred in it:
/// JUCE places a box around its associated component before it has a parent, in screen coordinates, and then keeps
/// that place inside the parent, which can put the buttons beyond the window's edge.
juce::MessageBoxOptions optionsOver(juce::Component& owner)
{
    auto& root = edit::findEditorRoot(owner);
    const auto options = juce::MessageBoxOptions().withIconType(juce::MessageBoxIconType::WarningIcon);
    return &root == &owner ? options.withAssociatedComponent(&owner) : options.withParentComponent(&root);
}

} // namespace

juce::String deletePromptMessage(const std::vector<juce::File>& files)
{
    const auto what = files.size() == 1 ? files.front().getFileName()
                                        : juce::String(static_cast<juce::int64>(files.size())) + " selected files";
    return "Move " + what + " to the Trash?";
}

void confirmDelete(juce::Component& owner, std::vector<juce::File> files,
                   std::function<void(const std::vector<juce::File>&)> onDelete)
{
    constexpr int deleteAnswer = 1;
    const auto options = optionsOver(owner)
                             .withTitle("Delete samples?")
                             .withMessage(deletePromptMessage(files))
                             .withButton("Delete")
                             .withButton("Cancel");
    juce::AlertWindow::showAsync(options, [alive = juce::Component::SafePointer(&owner), files = std::move(files),
                                           onDelete = std::move(onDelete)](int answer) {
        if (alive != nullptr && answer == deleteAnswer && onDelete)
            onDelete(files);
    });
}

std::vector<juce::String> trashFiles(const std::vector<juce::File>& files, const std::string& trashFolder)
{
    std::vector<juce::String> failed;
    for (const auto& file : files) {
        if (file.getFullPathName().isEmpty() || file.isDirectory() || !file.existsAsFile())
            continue;
        const auto outcome = platform::moveToTrash(file.getFullPathName().toStdString(), trashFolder);
        if (outcome != platform::TrashResult::Moved && outcome != platform::TrashResult::NotFound)
            failed.push_back(file.getFileName());
    }
    return failed;
}

void showDeleteFailures(juce::Component& owner, const std::vector<juce::String>& failedNames)
{
    if (failedNames.empty())
        return;
    juce::StringArray names;
    for (const auto& name : failedNames)
        names.add(name);
    juce::AlertWindow::showAsync(
        optionsOver(owner).withTitle("Could not delete samples").withMessage(names.joinIntoString("\n")).withButton("OK"),
        [](int) {}); // A null callback would pick the overload that waits in a modal loop.
}

} // namespace bt6::ui::library::browse
