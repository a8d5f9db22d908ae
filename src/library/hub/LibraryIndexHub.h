#pragma once

#include "core/threads/Lifetime.h"
#include "core/threads/Worker.h"
#include "library/hub/Indexer.h"
#include "library/hub/ScanQueue.h"
#include "library/index/FavoritesTable.h"

namespace bt6::lib {

/// What a client's file browser shows.
struct BrowseState {
    std::string folder;
    std::uint64_t generation = 0; ///< Of the request.
    bool ready = false;           ///< Until then there is no snapshot.
    IndexSnapshot snapshot;
    std::string problem;
};

} // namespace bt6::lib

namespace bt6::core {

/// The library's index and favourites, shared by all instances in a process, and the thread that keeps the index up
/// to date. It is used through clients, and reads nothing until it has had one. Never on the audio thread.
class LibraryIndexHub {
public:
    class Client;

    LibraryIndexHub(std::string indexFile, std::string favoritesFile, LibraryHubEnv env);

    /// Waits only for the file that is being measured, and for the index to be saved.
    ~LibraryIndexHub();

private:
    /// A client, as the scan thread knows it.
    struct Seat {
        lib::BrowseState browse;
        bool browseWanted = false;
        std::function<void()> notify;
    };
    using SeatPtr = std::shared_ptr<Seat>;

    void attach(SeatPtr seat);

    /// Changes the requests and wakes the thread.
    void request(const std::function<void()>& change);

    /// Calls `access` with the mutex held.
    template <typename Access>
    std::invoke_result_t<Access> locked(const Access& access) const
    {
        const std::scoped_lock lock(mutex);
        return access();
    }

    // The scan thread.
    void run();
    void serveUrgentRequests(lib::Indexer& indexer);
    void runBrowse(lib::Indexer& indexer, Seat& seat);
    void runFolderScan(lib::Indexer& indexer, const std::string& folder);
    void publish(lib::Indexer& indexer);
    bool goIdle();

    /// With the mutex held.
    bool hasRequests() const;

    const std::string indexPath, favoritesPath;
    const LibraryHubEnv env;
    std::optional<lib::FavoritesTable> favorites; ///< From the first client on.

    mutable std::mutex mutex;
    lib::ScanQueue queue;
    std::vector<SeatPtr> seats;
    lib::IndexView view;
    bool ready = false, busy = false;

    Worker thread;
};

/// One editor's use of the hub. Made, destroyed and given its callback on the message thread; all else on any thread.
class LibraryIndexHub::Client {
public:
    explicit Client(std::shared_ptr<LibraryIndexHub> sharedHub);
    ~Client();

    /// The folders that make up the library, for all clients. When they have changed, each is scanned.
    void setRootFolders(const std::vector<std::string>& folders);

    /// With `skipRecent`, a folder that was scanned within the last minute is left alone.
    void requestFolderScan(const std::string& folder, bool skipRecent = false);

    /// Of one file that was written or deleted, or of a folder. A file goes before the scan that is under way.
    void requestRescan(const std::string& path);

    /// Lists and measures any folder for this client, abandoning the last request. Empty lists nothing.
    void setBrowseFolder(const std::string& folder);

    /// The stored index has been read.
    bool isReady() const;

    /// Scanning, or about to.
    bool isBusy() const;

    lib::IndexSnapshot snapshot() const;
    std::vector<lib::FolderStatus> folderStatuses() const;
    lib::BrowseState browseState() const;
    lib::IndexSnapshot browseSnapshot() const { return browseState().snapshot; }

    lib::FavoritesTable& favorites() const { return *hub->favorites; }
    bool saveFavorites() const { return favorites().save(); }

    /// Message thread. Called after the index or this client's browse state has changed.
    void setOnChange(std::function<void(const lib::IndexSnapshot&)> callback) { onChange = std::move(callback); }

private:
    const std::shared_ptr<LibraryIndexHub> hub;
    const SeatPtr seat = std::make_shared<Seat>();
    std::function<void(const lib::IndexSnapshot&)> onChange;
    Lifetime lifetime;
};

/// The hub of these two files, for as long as anyone holds it. Its measurements lie beside the index.
std::shared_ptr<LibraryIndexHub> acquireLibraryIndexHub(const std::string& indexFile, const std::string& favoritesFile);

} // namespace bt6::core
