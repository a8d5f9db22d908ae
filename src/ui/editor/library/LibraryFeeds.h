#pragma once

#include "core/Lane.h"
#include "library/index/Fingerprint.h"
#include "ui/widgets/sets/QubEntry.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace bt6::ui::library {
class LibraryFeedBuilder;
class LibrarySessionFeed;
class LibraryViewModel;
} // namespace bt6::ui::library

namespace bt6::ui::editor {

struct EditorContext;
class FavouriteSets;
class LibraryLink;
class LibraryMatching;

/// The lists of the library page and of the hit editor's sample pane, rebuilt on one background builder from the
/// index, the lanes and the rankings. The feeds' hooks run on the message thread and only copy what the editor has
/// published there. The models belong to the views, which hand them over with `setModels`. Message thread.
class LibraryFeeds {
public:
    /// Each may be null while its view does not exist.
    struct Models {
        library::LibraryViewModel* page = nullptr;       ///< the similarity map and ranked list
        library::LibraryViewModel* pageBrowse = nullptr; ///< the file browser's map
        library::LibraryViewModel* pane = nullptr;
        library::LibraryViewModel* paneBrowse = nullptr;
    };

    LibraryFeeds(EditorContext&, LibraryLink&, LibraryMatching&, FavouriteSets&);
    ~LibraryFeeds();

    void setModels(const Models&);

    /// The lists of the first models, from the index and the lane matches.
    void rebuildLists();
    /// The maps, from the focus ranking; then `onPanesFed`.
    void refreshLibraryPanes();
    std::function<void()> onPanesFed;

    /// The library's folders changed: no set of the lists counts as the one the user asked for.
    void forgetLoadedPath();

    /// Once the index has settled and the current lane's first match is in, the lists are built as ranked.
    void primeOnce(int paneLane);
    bool primed() const noexcept { return feedsPrimed; }

    /// The set that the lane plays: empty without one.
    std::string lanePath(int lane) const;
    /// 1..16; 1 for a lane outside 0..5.
    std::uint64_t laneArticulation(int lane) const;
    /// Of the lane's set, read once for each set and articulation.
    std::optional<lib::Fingerprint> laneFingerprint(int lane);

    /// The sample pane shows another lane.
    void paneLaneChanged(int lane);

    /// The community rows of a lane's map, for the library page's first list. Set while the community is wired.
    std::function<std::vector<library::QubEntry>(int lane)> communityEntries;
    /// The library page's first list takes the community rows again.
    void refreshCommunityRows();

    /// Points the library page at what the hit editor's lane holds. An empty path only follows a change of the lane.
    void syncLibraryToLane(const std::string& path);

private:
    struct FingerprintCache {
        std::string path;
        std::uint64_t articulation = 0;
        std::optional<lib::Fingerprint> fingerprint;
        bool valid = false;
    };
    struct LibrarySync {
        int lane = -1;
        std::uint64_t articulation = 0;
        std::string path;
    };

    void logLibraryCount(library::LibraryViewModel&);

    EditorContext& editor;
    LibraryLink& link;
    LibraryMatching& matching;
    FavouriteSets& favourites;

    Models models;
    std::shared_ptr<library::LibraryFeedBuilder> builder;
    std::unique_ptr<library::LibrarySessionFeed> libraryFeed, samplePaneFeed, mapFeed, mapPaneFeed;
    bool feedsPrimed = false;
    std::optional<std::size_t> loggedCount;
    core::PerLane<FingerprintCache> fingerprints{};
    LibrarySync lastLibrarySync;
};

} // namespace bt6::ui::editor
