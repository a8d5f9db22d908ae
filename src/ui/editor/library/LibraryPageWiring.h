#pragma once

#include "library/importing/ImportRunner.h"
#include "ui/edit/samples/SamplePane.h"
#include "ui/editor/EditorContext.h"

namespace bt6::ui::shell {
class LibraryPage;
}

namespace bt6::ui::editor {

class LibraryServices;

/// Ties the library page and the hit editor's sample pane to the processor and the library: installs the page, hands
/// the four list models to the library's feeds, and fills the hooks through which they load, preview, compare, mark
/// favourites, browse and import. Message thread.
class LibraryPageWiring final : public ViewWiring {
public:
    LibraryPageWiring(EditorContext&, LibraryServices&);
    ~LibraryPageWiring() override;

    void tick(bool sessionRestored) override;
    void laneLoaded(int lane) override;
    void editorClosing() override;

    /// What the lane holds, with the file's fingerprint, which is read once for each set.
    edit::SamplePane::LoadedQub loadedQub(int lane);

    /// Shows the import runner's progress in the page's banner.
    void syncImportStatus();

private:
    void wireServices();
    void wireFileBrowser(library::FileBrowserPane&);
    std::vector<library::FileBrowserPane*> fileBrowsers();
    void syncViews();
    void wireModel(library::LibraryViewModel&, bool pageModel);
    void wirePanes();
    /// The browsers and the index learn of files that the user moved to the Trash, or tried to.
    void filesDeleted(const std::vector<juce::File>&);
    void previewEntry(const library::QubEntry&, int articulation);
    /// Keeps the row's new favourite mark, with the settings of the lane that plays the set.
    void favouriteToggled(const library::LibraryViewModel&, int lane, int row);
    /// Selects what the current lane holds whenever that changes, also when an automatic load changed it.
    void followLoadedSet();
    /// Tells of what a finished import did and opens the library's folder when it wrote sets.
    void finishImport(const core::ImportRunner::Outcome&);

    EditorContext& editor;
    LibraryServices& services;
    shell::LibraryPage& page;
    edit::SamplePane* pane = nullptr;
    int shownLane = -1;
    std::string shownPath;
};

} // namespace bt6::ui::editor
