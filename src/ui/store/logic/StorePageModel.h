#pragma once

#include "store/download/DownloadCoordinator.h"

#include <optional>
#include <set>
#include <string>
#include <vector>

namespace bt6::ui::store::logic {

/// One library on the store page.
struct StoreRow {
    core::store::StoreLibrary library;
    bool installed = false; ///< The ledger lists files of it that are still on disk.
    core::store::DownloadEntry download;
};

/// What the row's action shows.
enum class RowAction { Download, Buy, Progress, Installed };

/// The store page's state: the libraries as the store last listed them, which are installed, where their downloads
/// stand, and the library whose detail is asked for or shown. It has no JUCE components; the page draws it and the
/// editor's hooks fill it. Message thread.
class StorePageModel {
public:
    bool catalogLoaded = false;
    std::vector<StoreRow> rows;
    std::set<std::string> installedIds;
    std::string requestedDetail; ///< The id whose detail the page asked for; empty on the list.
    std::optional<core::store::LibraryDetail> detail;
    std::string playingClip; ///< The clip address the audition plays, while it plays.
    std::string statusText;  ///< A note under the page's title: a preview that was not heard, a download that failed.

    /// Takes the listed libraries; a row keeps its download entry and installed mark when its id stays.
    void setLibraries(std::vector<core::store::StoreLibrary> libraries);
    void setInstalled(std::set<std::string> ids);
    /// Copies the entry into the row of its id; false when no row has it. A download that has just failed is told
    /// in the page's note, which it keeps until that library's download starts again.
    bool setDownload(const std::string& id, const core::store::DownloadEntry& entry);

    /// Asks for a library's detail; the page shows it once it comes.
    void openDetail(const std::string& id);
    void backToList();
    /// Takes the detail when it is the one asked for; true when it did.
    bool takeDetail(core::store::LibraryDetail detail);
    bool showsDetail() const { return !requestedDetail.empty(); }

    /// The row of that id, or null.
    const StoreRow* row(const std::string& id) const;

    /// Marks the clip that plays; an empty address or a stopped player marks none. True when that changed.
    bool setPlaying(const std::string& address, bool playing);

    static RowAction actionOf(const StoreRow&);
    /// "DOWNLOAD", "BUY", "<n>%", "INSTALLED".
    static std::string actionText(const StoreRow&);
    static int percentOf(const core::store::DownloadEntry&);
    /// What the row tells under the library's name besides its size: the wait before the next try of its download.
    static std::string downloadNote(const StoreRow&);
    /// The note of a failed download: "<name> could not be downloaded: <reason>. Press DOWNLOAD to try again."
    static std::string failureNote(const StoreRow&);

private:
    std::string failedId;     ///< The library whose failed download the note tells of, until it starts again.
    std::string failureShown; ///< That note.
};

} // namespace bt6::ui::store::logic
