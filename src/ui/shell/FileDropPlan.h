#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace bt6::ui::shell {

enum class FileDropKind : std::uint8_t {
    Nothing = 0,
    AddToEditor = 1, ///< Audio files go into the open sample-set editor.
    LoadQub = 2,
    LoadAudio = 3,
    NewQub = 4, ///< Several audio files become a new sample set.
};

struct FileDropPlan {
    FileDropKind kind = FileDropKind::Nothing;
    std::vector<std::string> paths; ///< The files that the drop would use.
    int target = 0;                 ///< The caller's own value.
    int ignored = 0;                ///< How many it would not use.
};

/// What dropping these files on the editor would do, judged by their names alone so that a drag can show it.
FileDropPlan planFileDrop(const std::vector<std::string>& paths, bool qubEditorOpen, int target);

} // namespace bt6::ui::shell
