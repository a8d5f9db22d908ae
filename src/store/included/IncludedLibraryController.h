#pragma once

#include "core/threads/Worker.h"
#include "library/index/Fingerprint.h"
#include "store/download/DownloadCoordinator.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace bt6::core::store {

class StoreHost;

/// Where the included library stands, as the banner and the invitation read it.
struct IncludedLibraryStatus {
    enum class State : std::uint8_t { Unknown = 0, Offered = 1, Running = 2, Complete = 3 };

    State state = State::Unknown;
    std::string statusText;
    std::string detailText; ///< Sizes while it downloads: "12.0 MB of 40.0 MB".
    DownloadProgress progress;
    bool paused = false;
    bool accepted = false; ///< The user asked for the download.
    bool invitationPending = false;
    bool invitationShown = false;
    std::size_t installedCount = 0;
};

/// What an install added, handed out once.
struct IncludedLibraryFiles {
    std::vector<std::string> files;
    std::string installRoot;
    bool rootChanged = false; ///< The files went somewhere other than the library folder the user browses.
};

/// A file that the install replaced with other contents, whose favourite mark may follow it.
struct ReplacedFile {
    std::string path;
    lib::Fingerprint previous{};
    lib::Fingerprint next{};

    bool operator==(const ReplacedFile&) const = default;
};

/// Installs the full sample library that comes with the product: the catalog's pack "included-library", through
/// the store's download queue, below the user's library folder (the default sample-set folder while none is set).
/// It offers the library once the catalog lists it and the ledger does not (until a catalog comes, its status text
/// says whether the store is being asked or could not be reached), invites the user once in the
/// program's life (remembered in the data folder) and follows the download to its end. Its worker
/// ("bt6-included-library") wakes on every request and twice a second; the other calls are for any thread but the
/// audio thread.
class IncludedLibraryController {
public:
    static constexpr const char* packId = "included-library";
    static constexpr const char* invitedFileName = "included-library-invited";
    static constexpr std::int64_t pollMs = 500;

    struct Setup {
        std::string dataFolder;    ///< Holds "installed-packs.txt" and the invitation mark.
        std::string defaultFolder; ///< The default sample-set folder.
        std::string libraryFolder; ///< The user's primary library folder; may be empty.
    };

    IncludedLibraryController(StoreHost& host, Setup setup);
    ~IncludedLibraryController();
    IncludedLibraryController(const IncludedLibraryController&) = delete;
    IncludedLibraryController& operator=(const IncludedLibraryController&) = delete;

    IncludedLibraryStatus status() const;

    /// Starts or resumes the download.
    void startDownload();
    /// Stops the running download, keeping what it staged for a resume.
    void pause();
    void setLibraryFolder(std::string folder);
    /// The invitation is on screen: it is not pending again, in this program or a later one.
    void markInvitationShown();
    IncludedLibraryFiles takeInstalledFiles();

    /// The files that the install replaced, until they are acknowledged.
    std::vector<ReplacedFile> replacedFiles() const;
    void acknowledgeFavorites(const std::vector<ReplacedFile>& carried);

    /// Asks the worker to stop without waiting.
    void requestStop() noexcept;
    /// Stops and joins the worker. A second call does nothing.
    void shutdown();

private:
    void step();
    void learnOffer();
    void followDownload();
    std::string installRoot() const;
    void noteFilesInTheWay(const std::string& root);
    void noteReplacements(const std::vector<std::string>& installed);

    StoreHost& host;
    const Setup setup;
    mutable std::mutex lock;
    IncludedLibraryStatus current;
    std::string libraryFolder;
    std::string rootInUse;
    bool downloadWanted = false;
    IncludedLibraryFiles handOver;
    std::map<std::string, lib::Fingerprint> filesInTheWay; ///< Worker thread only.
    std::vector<ReplacedFile> replaced;
    Worker worker;
};

} // namespace bt6::core::store
