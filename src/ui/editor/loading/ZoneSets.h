#pragma once

#include "ui/editor/EditorContext.h"
#include "ui/editor/edit/backend/SessionBackend.h"

namespace bt6::ui::editor {

/// Loads a set for one zone of the hi-hat or the toms, in the background, and installs it as an undo step unless the
/// session has moved on meanwhile. A negative `articulation` picks the one that suits the zone. Message thread.
void pickRowQub(EditorContext& editor, edit::SessionBackend& backend, int lane, int row, const std::string& path,
                int articulation);

} // namespace bt6::ui::editor
