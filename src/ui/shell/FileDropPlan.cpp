/*
 * Turns a drop into one action: outside the set editor the first qub file wins over any audio,
 * otherwise the audio files are kept and their number picks the kind.
 */
#include "ui/shell/FileDropPlan.h"

#include "platform/PathText.h"

#include <algorithm>
#include <iterator>

namespace bt6::ui::shell {

FileDropPlan planFileDrop(const std::vector<std::string>& paths, bool qubEditorOpen, int target)
{
    FileDropPlan plan{.target = target};
    const auto firstSet = std::ranges::find(paths, "qub", fs::lowerExtension);
    if (firstSet != paths.end() && !qubEditorOpen) {
        plan.kind = FileDropKind::LoadQub;
        plan.paths = {*firstSet};
    } else {
        std::ranges::copy_if(paths, std::back_inserter(plan.paths), fs::isAudioFileExtension);
        if (!plan.paths.empty())
            plan.kind = qubEditorOpen            ? FileDropKind::AddToEditor
                        : plan.paths.size() == 1 ? FileDropKind::LoadAudio
                                                 : FileDropKind::NewQub;
    }
    // One qub and two audio files with the editor closed give LoadQub and 2 ignored.
    plan.ignored = static_cast<int>(paths.size() - plan.paths.size());
    return plan;
}

} // namespace bt6::ui::shell
