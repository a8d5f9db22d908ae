#pragma once

#include "library/importing/ImportRunner.h"
#include "ui/edit/samples/SamplePane.h"
#include "ui/editor/EditorContext.h"
#include "ui/library/model/LibraryModelHooks.h"

#include <list>

namespace bt6::ui::shell {
class LibraryPage;
}

namespace bt6::ui::editor {

class LibraryServices;

/// Ties the library page and the hit editor's sample pane to the processor and the library: installs the page, hands
/// the four list models to the library's feeds, and is what they load, preview, compare and mark favourites through,
/// and fills the hooks through which they browse and import. Message thread.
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
    /// One list model's way to the lanes and the preview player.
    class ModelLink final : public library::LibrarySets, public library::LibraryPreviews {
    public:
        /// The first model of its view (the map and ranked list's) is told what the other one loads.
        ModelLink(LibraryPageWiring&, library::LibraryViewModel&, bool firstModel);

        void loadEntry(int lane, const library::QubEntry&) override;
        bool isSameFile(const std::string& path, const std::string& candidate) override;
        void favouriteToggled(int lane, int index) override;

        void previewEntry(int lane, const library::QubEntry&, int articulation) override;
        void stopPreview() override;
        library::logic::ListPreviewTransport previewTransport() override;
        bool autoPreviewEnabled() override;
        std::uint32_t nowMs() override;

    private:
        LibraryPageWiring& wiring;
        library::LibraryViewModel& model;
        const bool firstModel;
    };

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
    std::list<ModelLink> links;
};

} // namespace bt6::ui::editor
