#pragma once

#include "store/update/UpdateChecker6.h"
#include "ui/editor/ViewWiring.h"
#include "ui/editor/store/IncludedLibraryOffer.h"
#include "ui/editor/store/StoreServices.h"
#include "ui/library/store/StorePurchases.h"
#include "ui/store/StoreAudition.h"
#include "ui/store/StorePage.h"

#include <memory>

namespace bt6::ui::shell {
class LibraryPage;
}

namespace bt6::ui::editor {

class LibraryServices;

/// Ties the store to the editor: the store page's hooks, the library page's store chip, offer card and purchases,
/// the included library, the preview clips and the update check. It makes nothing and sends nothing while
/// "ui.store.address" is empty. Built after the library page's wiring. Message thread.
class StoreWiring final : public ViewWiring {
public:
    static constexpr const char* previewCacheName = "Preview Cache";
    static constexpr const char* versionPageSegment = "brontal6version";

    StoreWiring(EditorContext&, LibraryServices&);
    ~StoreWiring() override;

    void tick(bool sessionRestored) override;
    void editorClosing() override;

    /// The hooks of a new store page.
    store::StorePage::Hooks buildStoreHooks();
    void syncModel(store::logic::StorePageModel&);
    /// After a catalog refresh: the library's store flag and lists, and the open store page.
    void refreshLibraryAndStore();
    /// A purchase from the library page installed these files.
    void onStoreFilesInstalled(const std::vector<std::string>& paths);

private:
    void wireLibraryPage();
    /// The library page's banner and the sample pane's start, pause and hide the same offer.
    void answerBanner(library::IncludedLibraryBanner&);
    void wireUpdates();
    void playPreview(const std::string& clipAddress);
    /// The instance through which the previews sound: this one, or the one its player hands them to.
    std::uint64_t audioBlockStamp() const;
    /// Tells the user, once for each preview, when no audio block has reached that instance since it started.
    void checkPreviewAudio(store::StorePage&);
    /// True when a row's download moved on.
    bool syncDownloads(store::logic::StorePageModel&);
    void tickStorePage();
    std::string versionPageAddress() const;

    EditorContext& editor;
    LibraryServices& library;
    shell::LibraryPage& page;
    std::unique_ptr<StoreServices> storeServices;
    std::unique_ptr<store::StoreAudition> audition;
    std::unique_ptr<IncludedLibraryOffer> offer;
    std::unique_ptr<library::StorePurchases> purchases;
    std::unique_ptr<core::UpdateChecker6> updates;
    std::string shownUpdateText;
    std::uint64_t previewStamp = 0;
    double previewCheckAtMs = 0.0; ///< on the processor's clock; 0 while no check is due
};

} // namespace bt6::ui::editor
