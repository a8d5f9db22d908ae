#pragma once

#include "ui/edit/samples/SamplePane.h"
#include "ui/editor/EditorContext.h"
#include "ui/library/feed/LibrarySessionFeed.h"

namespace bt6::ui::shell {
class LibraryPage;
}

namespace bt6::ui::editor {

class LibraryServices;

/// Ties the library page and the hit editor's sample pane to the processor and the library: installs the page, feeds
/// the four list models from the index on one builder thread, and fills the hooks through which they load, preview,
/// compare and import. Message thread only.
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
    struct CachedFingerprint {
        std::string path;
        std::optional<lib::Fingerprint> fingerprint;
        bool valid = false;
    };

    library::LibrarySessionFeed::Hooks laneFeedHooks();
    library::LibrarySessionFeed::Hooks rankingFeedHooks();
    void wireServices();
    void wireModel(library::LibraryViewModel&, bool pageModel);
    void wirePanes();
    void rebuildLists();
    void previewEntry(const library::QubEntry&, int articulation);
    std::string lanePath(int lane) const;
    int laneArticulation(int lane) const;

    EditorContext& editor;
    LibraryServices& services;
    shell::LibraryPage& page;
    edit::SamplePane* pane = nullptr;
    std::shared_ptr<library::LibraryFeedBuilder> builder;
    library::LibrarySessionFeed libraryFeed, paneFeed, libraryBrowseFeed, paneBrowseFeed;
    PerLane<CachedFingerprint> fingerprints{};
};

} // namespace bt6::ui::editor
