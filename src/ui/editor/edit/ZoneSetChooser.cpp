/*
 * Opens a card that lists the library's hi-hat or tom sets for one row and passes the choice on to
 * pickRowQub. Choosing and closing go through the overlay host's deferred callbacks, while a
 * preview plays directly.
 */
#include "ui/editor/edit/ZoneSetChooser.h"

#include "sources/preview/PreviewPlayer.h"
#include "ui/edit/samples/TomQubChooser.h"
#include "ui/editor/loading/ZoneSets.h"

namespace bt6::ui::editor {

void openZoneSetChooser(EditorContext& editor, edit::SessionBackend& backend, int lane, int row)
{
    if (!editor.librarySnapshot || (lane != core::Lane::Hat && lane != core::Lane::Toms))
        return;
    const bool hiHat = lane == core::Lane::Hat;
    auto chooser = std::make_unique<edit::TomQubChooser>(
        row, edit::tomqub::buildChoices(editor.librarySnapshot(), hiHat), hiHat ? edit::TomQubChooser::hiHat : 2);
    auto& overlays = editor.shell.overlayHost;
    chooser->onClose = overlays.deferredClose();
    // The editor and backend are held by reference, so both must outlive the card and its deferred
    // choice.
    chooser->onChoose = overlays.deferredFollowUp([&editor, &backend, lane, row](const edit::tomqub::Choice& choice) {
        // A choice without a sound name passes -1, whatever its sound number.
        pickRowQub(editor, backend, lane, row, choice.path, choice.soundName.empty() ? -1 : choice.sound);
    });
    chooser->onPreview = [&editor](const edit::tomqub::Choice& choice) {
        editor.processor.previewPlayer().previewQub(choice.path, choice.sound > 0 ? choice.sound : -1);
    };
    chooser->rebuildRows();
    overlays.showCard(std::move(chooser), shell::OverlayKind::RowChooser);
}

} // namespace bt6::ui::editor
