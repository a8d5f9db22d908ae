#pragma once

#include "store/included/BannerContent.h"
#include "store/included/IncludedLibraryController.h"
#include "ui/library/banner/IncludedLibraryBanner.h"

#include <memory>
#include <string>
#include <vector>

namespace bt6::ui::shell {
class EditorNotice6;
}
namespace bt6::ui::library {
class LibraryView;
}

namespace bt6::ui::editor {

struct EditorContext;
class LibraryServices;
struct StoreServices;

/// The banner's content in the library page's terms.
library::IncludedLibraryBanner::Content toBannerContent(const core::store::BannerContent&);

/// The full sample library that comes with the product, and the store packs that belong to it: the one-time
/// invitation to download the library, the library page's banner with its download, pause and close, and the
/// bookings of what the installer and the kit downloads installed. The kits that the user closed away stay in
/// "ui.library.includedKitsHidden". Message thread; `sync` runs on every tick.
class IncludedLibraryOffer {
public:
    static constexpr const char* hiddenKitsKey = "ui.library.includedKitsHidden";
    static constexpr std::uint32_t catalogRefreshMs = 600000;

    IncludedLibraryOffer(EditorContext&, LibraryServices&, StoreServices&, library::LibraryView&);
    ~IncludedLibraryOffer();

    void sync();

    /// The banner's three actions.
    void primaryAction();
    void pauseAction();
    void hideIncludedKits();

    /// Ends the invitation and stops the installer's worker; the editor is closing.
    void editorClosing();

    core::store::IncludedLibraryController& controller() noexcept { return installer; }

private:
    void pushLibraryFolder(bool becameVisible);
    void showIncludedLibraryInvitation();
    void followInvitation(const core::store::IncludedLibraryStatus&);
    void carryFavourites();
    void takeInstalledFiles();
    void registerInstalledKits();
    void startKitDownloads();
    void stopIncludedKitDownloads();
    void chooseBannerContent(const core::store::IncludedLibraryStatus&);
    std::set<std::string> hiddenKits() const;
    void storeHiddenKits(const std::set<std::string>&);

    EditorContext& editor;
    LibraryServices& services;
    StoreServices& store;
    library::LibraryView& view;
    core::store::IncludedLibraryController installer;
    std::unique_ptr<shell::EditorNotice6> invitation;
    bool pageWasVisible = false;
    std::string pushedFolder;
    std::vector<core::store::KitItem> kits, pendingKits;
    bool kitsPaused = false;
    bool kitsMode = false;
    enum class LibraryState : std::uint8_t { Unknown = 0, Complete = 1, Incomplete = 2 };
    LibraryState libraryState = LibraryState::Unknown;
    std::uint32_t lastStoreRefreshMs = 0;
};

} // namespace bt6::ui::editor
