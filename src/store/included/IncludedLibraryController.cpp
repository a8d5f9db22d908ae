/*
 * Runs a worker that polls the store host and the download queue and moves one status record from
 * Unknown through Offered and Running to Complete. Requests from other threads record what is
 * wanted under the mutex and wake the worker, which fetches the manifest, takes fingerprints and
 * enqueues the pack. Readers get copies of the status and collect the installed and replaced files
 * afterwards. The host and the queue are called with the mutex released.
 */
#include "store/included/IncludedLibraryController.h"

#include "core/text/ByteSize.h"
#include "store/FileIo.h"
#include "store/FileLedger.h"
#include "store/download/InstallFolders.h"
#include "store/host/StoreHost.h"
#include "store/included/IncludedKits.h"

#include <algorithm>
#include <chrono>

namespace bt6::core::store {
namespace {

using State = IncludedLibraryStatus::State;

constexpr const char* offerText = "The full QUB library comes with Brontal 6. Download it to use every sample set.";
constexpr const char* askingText = "Asking the store for the included library\xe2\x80\xa6";
constexpr const char* unansweredText =
    "The store could not be reached. Open this page again later to get the included library.";

/// What the offer waits for while no catalog has said whether there is an included library.
const char* waitingText(const StoreHost& host)
{
    // Asking is tested first, so a new request hides an earlier failure. With neither, the empty
    // text keeps the banner hidden.
    if (host.catalogAsking())
        return askingText;
    return host.catalogFailed() ? unansweredText : "";
}

} // namespace

IncludedLibraryController::IncludedLibraryController(StoreHost& storeHost, Setup given)
    : host(storeHost), setup(std::move(given)), libraryFolder(setup.libraryFolder)
{
    // No lock is needed here, as the worker does not run yet. A pack already in the ledger starts
    // as Complete, which makes every later step return early.
    current.invitationShown = fileio::statPath(setup.dataFolder + "/" + invitedFileName).exists;
    if (FileLedger(setup.dataFolder + "/installed-packs.txt").presentIds().contains(packId)) {
        current.state = State::Complete;
        current.statusText = "Installed";
    }
    // Started last because the first step runs at once and uses the fields set above.
    worker.start("bt6-included-library", [this] {
        step();
        while (worker.waitFor(std::chrono::milliseconds(pollMs)))
            step();
    });
}

IncludedLibraryController::~IncludedLibraryController()
{
    shutdown();
}

IncludedLibraryStatus IncludedLibraryController::status() const
{
    std::lock_guard guard(lock);
    return current;
}

// Only records the wish; followDownload takes it up on the worker. Several calls before that lead
// to one enqueue, and a resume goes the same way as a first start.
void IncludedLibraryController::startDownload()
{
    {
        std::lock_guard guard(lock);
        if (current.state == State::Complete)
            return;
        current.accepted = true;
        current.paused = false;
        current.invitationPending = false;
        downloadWanted = true;
    }
    worker.wake();
}

void IncludedLibraryController::pause()
{
    {
        std::lock_guard guard(lock);
        if (current.state == State::Complete)
            return;
        // Withdraws a start that the worker has not picked up yet.
        downloadWanted = false;
        current.paused = true;
    }
    host.downloads().cancel(packId);
    worker.wake();
}

void IncludedLibraryController::setLibraryFolder(std::string folder)
{
    {
        std::lock_guard guard(lock);
        libraryFolder = std::move(folder);
    }
    worker.wake();
}

void IncludedLibraryController::markInvitationShown()
{
    bool first = false;
    {
        std::lock_guard guard(lock);
        current.invitationPending = false;
        // The exchange returns the old value, so only the first call writes the mark file, whose
        // mere existence the constructor tests at the next start.
        first = !std::exchange(current.invitationShown, true);
    }
    if (first) {
        fileio::makeDirectory(setup.dataFolder);
        fileio::openFile(setup.dataFolder + "/" + invitedFileName, "wb");
    }
    worker.wake();
}

IncludedLibraryFiles IncludedLibraryController::takeInstalledFiles()
{
    std::lock_guard guard(lock);
    // Leaves an empty value behind, so a second call gets no files until another install hands
    // some over.
    return std::exchange(handOver, {});
}

std::vector<ReplacedFile> IncludedLibraryController::replacedFiles() const
{
    std::lock_guard guard(lock);
    return replaced;
}

void IncludedLibraryController::acknowledgeFavorites(const std::vector<ReplacedFile>& carried)
{
    std::lock_guard guard(lock);
    // Path and both fingerprints must match, so a different replacement of the same path stays
    // listed.
    std::erase_if(replaced, [&](const ReplacedFile& file) { return std::ranges::find(carried, file) != carried.end(); });
}

void IncludedLibraryController::noteFilesInTheWay(const std::string& root)
{
    // The manifest says where the files go; those already there are fingerprinted before they are replaced.
    filesInTheWay.clear();
    PackManifest manifest;
    // Without a manifest the map stays empty: the download still goes ahead, but no replacements
    // are reported for it.
    if (!host.packBackend().fetchManifest(packId, manifest, &worker.stopFlag()).ok())
        return;
    const auto target = installFolders(root, manifest.folder).back();
    for (const auto& file : manifest.files) {
        // The key must be spelled like the queue's installed paths, since noteReplacements looks
        // them up as exact strings.
        const auto path = target + "/" + file.name;
        if (!fileio::statPath(path).exists)
            continue;
        if (auto fingerprint = lib::fileFingerprint(path))
            filesInTheWay.emplace(path, fingerprint.value());
    }
}

// Compares each installed file with the fingerprint taken before the download; files that are new
// or have unchanged contents are not reported. Reading the files happens before the lock is taken,
// so status() does not wait for it.
void IncludedLibraryController::noteReplacements(const std::vector<std::string>& installed)
{
    std::vector<ReplacedFile> found;
    for (const auto& path : installed) {
        const auto before = filesInTheWay.find(path);
        if (before == filesInTheWay.end())
            continue;
        if (auto after = lib::fileFingerprint(path); after && after.value() != before->second)
            found.push_back({path, before->second, after.value()});
    }
    filesInTheWay.clear();
    std::lock_guard guard(lock);
    replaced.insert(replaced.end(), found.begin(), found.end());
}

void IncludedLibraryController::requestStop() noexcept
{
    worker.requestStop();
}

void IncludedLibraryController::shutdown()
{
    worker.stop();
}

// The caller must hold the lock, because libraryFolder can change from other threads. Locking here
// as well would deadlock, as the mutex is not recursive.
std::string IncludedLibraryController::installRoot() const
{
    return libraryFolder.empty() ? setup.defaultFolder : libraryFolder;
}

void IncludedLibraryController::step()
{
    // Goes first so that a library offered in this step can start downloading in the same step.
    learnOffer();
    followDownload();
}

void IncludedLibraryController::learnOffer()
{
    if (status().state != State::Unknown)
        return;
    // Until the catalog says whether there is an included library, the banner tells what it waits for.
    const bool loaded = host.catalogLoaded();
    const bool listed =
        loaded && std::ranges::any_of(host.catalog(), [](const StorePack& pack) { return pack.id == packId; });
    const char* waitText = loaded ? "" : waitingText(host);
    std::lock_guard guard(lock);
    if (current.state != State::Unknown)
        return;
    // A loaded catalog without the pack clears the text but leaves the state Unknown, so the next
    // step looks again.
    if (!listed) {
        current.statusText = waitText;
        return;
    }
    current.state = State::Offered;
    current.statusText = offerText;
    current.invitationPending = !current.invitationShown && !current.accepted;
}

void IncludedLibraryController::followDownload()
{
    std::string root;
    bool enqueue = false;
    {
        std::lock_guard guard(lock);
        // Returns before touching downloadWanted, so a start requested before the offer is kept
        // until the library is offered.
        if (current.state == State::Complete || current.state == State::Unknown)
            return;
        if (downloadWanted) {
            downloadWanted = false;
            root = installRoot();
            // Remembered for the hand-over, since the user may choose another library folder while
            // the download runs.
            rootInUse = root;
            enqueue = true;
        }
    }
    auto& queue = host.downloads();
    if (enqueue) {
        // Must come before the enqueue, as the install overwrites the old files and their
        // fingerprints would be lost.
        noteFilesInTheWay(root);
        queue.setInstallRoot(packId, root);
        host.attachDownloads();
        // A refusal leaves the state as it was. The wish is already used up, so another try needs
        // a new startDownload.
        if (!queue.enqueue(packId)) {
            std::lock_guard guard(lock);
            current.statusText = "The download could not start";
            return;
        }
        std::lock_guard guard(lock);
        current.state = State::Running;
    }
    const auto entry = queue.statusOf(packId);
    // Runs before the lock below because it takes the same mutex itself, and before the state
    // turns Complete, so whoever sees Complete also finds the replacements listed.
    if (entry.state == DownloadEntry::State::Installed && status().state == State::Running)
        noteReplacements(entry.installedFiles);
    std::lock_guard guard(lock);
    switch (entry.state) {
    case DownloadEntry::State::Installed:
        // Only a download followed as Running is handed over; otherwise an old Installed entry
        // would count as a new install.
        if (current.state != State::Running)
            return;
        current.state = State::Complete;
        current.statusText = "Installed";
        current.detailText.clear();
        current.installedCount = entry.installedFiles.size();
        handOver.files = entry.installedFiles;
        handOver.installRoot = rootInUse;
        // Also true when no library folder is set: the files went to the default folder, which
        // differs from the empty name.
        handOver.rootChanged = rootInUse != libraryFolder;
        return;
    // The state is left alone, so later steps keep following the entry if it gets under way again.
    case DownloadEntry::State::Failed:
        current.statusText = entry.statusText;
        current.detailText.clear();
        return;
    case DownloadEntry::State::Idle:
        // Right after an enqueue an idle entry does not overwrite the text; from the next step on
        // it does.
        if (current.state == State::Running && !enqueue)
            current.statusText = current.paused ? "Paused" : entry.statusText;
        return;
    // Covers the entries under way, and also moves an Offered library to Running when the queue is
    // already working on it.
    default:
        current.state = State::Running;
        current.statusText = entry.statusText;
        current.progress = entry.progress;
        current.detailText = entry.progress.bytesTotal > 0 ? byteSizeText(entry.progress.bytesDone) + " of " +
                                                                 byteSizeText(entry.progress.bytesTotal)
                                                           : std::string();
        return;
    }
}

} // namespace bt6::core::store
