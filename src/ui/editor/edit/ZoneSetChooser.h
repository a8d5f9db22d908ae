#pragma once

#include "ui/editor/EditorContext.h"
#include "ui/editor/edit/backend/SessionBackend.h"

namespace bt6::ui::editor {

/// Shows the library's hi-hat or tom sets for one zone of that lane. A choice loads as `pickRowQub` does, with the
/// chosen sound; a preview plays that sound. Nothing happens without the library's index. Message thread.
void openZoneSetChooser(EditorContext& editor, edit::SessionBackend& backend, int lane, int row);

} // namespace bt6::ui::editor
