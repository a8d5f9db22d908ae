/*
 * Runs pack downloads one at a time on one worker thread. A request puts its key on the queue;
 * workerLoop takes keys in order and runOne repeats fetchAndInstall, which stages files through
 * stageFile, until the pack ends Installed, Failed or Idle. One mutex guards the queue, the
 * entries and the settings, and it is free during backend calls, hashing, file moves and the state
 * callback. The atomic cancelRunning reaches those long calls, so that a cancel can end them
 * early. Staged files keep the same names from try to try, which is what makes resuming possible.
 */
#include "store/download/DownloadCoordinator.h"

#include "platform/FileReplace.h"
#include "platform/PathText.h"
#include "store/FileIo.h"
#include "store/download/InstallFolders.h"

#include <algorithm>
#include <chrono>

namespace bt6::core::store {
namespace {

using Code = StoreStatus::Code;

// The name depends on the key, the index and the count alone, so a later try finds the same
// partial file. Key "a:b/c" gives "a-b-c.part" for a single file and "a-b-c-1.part" for the second
// of three.
std::string stagingName(const std::string& key, std::size_t index, std::size_t count)
{
    std::string name;
    for (char c : key)
        name += c == ':' || c == '/' || c == '\\' ? '-' : c;
    if (count > 1)
        name += "-" + std::to_string(index);
    return name + ".part";
}

/// Whether the path is the root or lies below it, by its text: the install folders never hold "." or "..".
bool liesBelow(const std::string& path, const std::string& root)
{
    // The added slash keeps "/lib/Store2" from counting as below "/lib/Store".
    return path == root || path.starts_with(root + "/");
}

} // namespace

DownloadCoordinator::DownloadCoordinator(const Clock& time) : clock(time) {}

DownloadCoordinator::~DownloadCoordinator()
{
    // Destroying a thread that is still joinable ends the program, and the worker uses these
    // members, so it must be joined first.
    stop();
}

void DownloadCoordinator::start(StoreBackend* storeBackend, DownloadDirs folders, StateChange change)
{
    // The backend is borrowed and must outlive the worker. runOne copies backend and folders when
    // a pack starts, so a change reaches the next pack, while update reads the callback anew each
    // time.
    std::lock_guard guard(lock);
    backend = storeBackend;
    dirs = std::move(folders);
    onChange = std::move(change);
}

void DownloadCoordinator::setWait(Wait replacement)
{
    std::lock_guard guard(lock);
    wait = std::move(replacement);
}

bool DownloadCoordinator::enqueueWithNote(const std::string& key, const std::string& note)
{
    if (key.empty())
        return false;
    std::lock_guard guard(lock);
    // Nothing sets stopped back to false, so a stopped coordinator takes no more requests.
    if (backend == nullptr || stopped)
        return false;
    // A duplicate request leaves the entry and its earlier note as they are.
    if (current == key || std::find(queue.begin(), queue.end(), key) != queue.end())
        return true;
    if (!note.empty())
        notes[key] = note;
    auto& entry = entries[key];
    // Drops the result, file list and progress of an earlier run. This write bypasses update, so
    // the callback is not told of this first Queued state.
    entry = DownloadEntry{};
    entry.key = key;
    entry.state = DownloadEntry::State::Queued;
    entry.statusText = "Waiting to start";
    queue.push_back(key);
    // The lock is held here, so two requests at once cannot start two threads. The worker stays
    // joinable until stop takes it, so one thread serves all packs.
    if (!worker.joinable())
        worker = std::thread([this] { workerLoop(); });
    wake.notify_all();
    return true;
}

void DownloadCoordinator::cancel(const std::string& key)
{
    {
        std::lock_guard guard(lock);
        // Without the first test an empty key would match the empty `current` of an idle worker
        // and create an entry.
        if (!current.empty() && current == key) {
            cancelRunning = true;
            entries[key].statusText = "Stopping";
        } else if (const auto waiting = std::find(queue.begin(), queue.end(), key); waiting != queue.end()) {
            queue.erase(waiting);
            entries.erase(key);
            notes.erase(key);
        }
    }
    // The running pack may be sleeping in waitBackoff on this same condition variable.
    wake.notify_all();
}

void DownloadCoordinator::setInstallRoot(const std::string& key, std::string installRoot)
{
    std::lock_guard guard(lock);
    ownRoots[key] = std::move(installRoot);
}

DownloadEntry DownloadCoordinator::statusOf(const std::string& key) const
{
    std::lock_guard guard(lock);
    if (const auto found = entries.find(key); found != entries.end())
        return withBackoffLeft(found->second);
    DownloadEntry fresh;
    fresh.key = key;
    return fresh;
}

// Must not be called from the state callback: that runs on the worker, and a thread cannot join
// itself.
void DownloadCoordinator::stop()
{
    std::thread joining;
    {
        std::lock_guard guard(lock);
        if (stopped && !worker.joinable())
            return;
        stopped = true;
        cancelRunning = true;
        queue.clear();
        notes.clear();
        // Taken out under the lock but joined after it is released, because the worker needs the
        // lock to finish.
        joining = std::move(worker);
    }
    wake.notify_all();
    if (joining.joinable())
        joining.join();
}

void DownloadCoordinator::workerLoop()
{
    while (true) {
        std::string key;
        {
            std::unique_lock guard(lock);
            // The condition is tested before sleeping too, so a wake sent while the worker was
            // busy is not lost.
            wake.wait(guard, [&] { return stopped || !queue.empty(); });
            if (stopped)
                return;
            key = queue.front();
            queue.pop_front();
            // Set under the same lock as the pop, so a key is found either in the queue or here.
            // Clearing the flag in this block keeps a cancel of the previous pack from ending this
            // one, and cannot erase a stop, since `stopped` was just tested under the lock.
            current = key;
            cancelRunning = false;
        }
        runOne(key);
        std::lock_guard guard(lock);
        current.clear();
    }
}

// `change` runs with the lock held and must not call a method that takes it, since the mutex is
// not recursive.
void DownloadCoordinator::update(const std::string& key, const std::function<void(DownloadEntry&)>& change)
{
    DownloadEntry copy;
    StateChange callback;
    {
        std::lock_guard guard(lock);
        auto& entry = entries[key];
        entry.key = key;
        change(entry);
        copy = withBackoffLeft(entry);
        callback = onChange;
    }
    // Called with a copy and without the lock, so the callback may itself call statusOf, enqueue
    // or cancel.
    if (callback)
        callback(copy);
}

DownloadEntry DownloadCoordinator::withBackoffLeft(DownloadEntry entry) const
{
    constexpr std::int64_t microsPerMs = 1000;
    // Rounds up, so a wait does not read 0 before it is over: 1500 microseconds left give (1500 +
    // 999) / 1000 = 2 ms. A due time in the past is held at 0.
    entry.retryInMs =
        entry.retryDueMicros == 0
            ? 0
            : std::max<std::int64_t>(0, (entry.retryDueMicros - clock.nowMicros() + microsPerMs - 1) / microsPerMs);
    return entry;
}

bool DownloadCoordinator::waitBackoff(std::int64_t milliseconds)
{
    Wait custom;
    {
        std::lock_guard guard(lock);
        custom = wait;
    }
    // The flag is tested again because a replaced wait may return true although a cancel came
    // meanwhile; stop raises the same flag.
    if (custom)
        return custom(milliseconds) && !cancelRunning.load();
    std::unique_lock guard(lock);
    // Releases the lock while asleep. The result is true when the time ran out with neither a
    // cancel nor a stop.
    wake.wait_for(guard, std::chrono::milliseconds(milliseconds), [&] { return stopped || cancelRunning.load(); });
    return !stopped && !cancelRunning.load();
}

void DownloadCoordinator::runOne(const std::string& key)
{
    StoreBackend* active = nullptr;
    DownloadDirs folders;
    {
        std::lock_guard guard(lock);
        active = backend;
        folders = dirs;
        if (const auto own = ownRoots.find(key); own != ownRoots.end())
            folders.installRoot = own->second;
    }
    // `attempt` counts every pass, whatever its failure, while the other two count one kind each.
    // Three malformed answers followed by five dropped connections therefore reach the limit of 8.
    int malformedAnswers = 0, checksumFailures = 0, attempt = 0;
    std::int64_t backoff = firstBackoffMs;
    while (true) {
        // Malformed and checksum failures loop back without waiting, so this is where a cancel
        // between two such tries is noticed.
        if (cancelRunning.load()) {
            update(key, [](DownloadEntry& e) {
                e.state = DownloadEntry::State::Idle;
                e.statusText = "Stopped";
            });
            return;
        }
        ++attempt;
        std::vector<std::string> installed;
        const auto status = fetchAndInstall(key, *active, folders, installed);
        switch (status.code) {
        case Code::Ok:
            update(key, [&](DownloadEntry& e) {
                e.state = DownloadEntry::State::Installed;
                e.statusText = "Installed";
                e.installedFiles = installed;
            });
            return;
        // A refusal is final: asking again would meet the same answer, so there is no retry.
        case Code::Refused:
            update(key, [&](DownloadEntry& e) {
                e.state = DownloadEntry::State::Failed;
                e.statusText = status.message.empty() ? codeName(status.code) : status.message;
            });
            return;
        case Code::Canceled:
            update(key, [](DownloadEntry& e) {
                e.state = DownloadEntry::State::Idle;
                e.statusText = "Stopped";
            });
            return;
        case Code::Malformed:
        case Code::ChecksumMismatch: {
            // Each kind has its own count and is retried at once, without back-off; the fifth
            // failure of a kind ends the pack.
            int& count = status.code == Code::Malformed ? malformedAnswers : checksumFailures;
            if (++count >= attemptsPerKind) {
                update(key, [&](DownloadEntry& e) {
                    e.state = DownloadEntry::State::Failed;
                    e.statusText = status.code == Code::Malformed
                        ? "the store kept answering with something unexpected"
                        : "the download kept failing its checksum \xe2\x80\x94 please contact support";
                });
                return;
            }
            continue;
        }
        default:
            if (attempt >= triesWhileFailing) {
                update(key, [&](DownloadEntry& e) {
                    e.state = DownloadEntry::State::Failed;
                    e.statusText = "gave up after " + std::to_string(attempt) + " tries: "
                        + (status.message.empty() ? codeName(status.code) : status.message);
                });
                return;
            }
            // The state says Queued, but the key stays in `current` and not in the queue, so a
            // cancel now goes through cancelRunning.
            update(key, [&](DownloadEntry& e) {
                e.state = DownloadEntry::State::Queued;
                e.statusText = "Retrying (attempt " + std::to_string(attempt + 1) + ")";
                e.retryDueMicros = clock.nowMicros() + backoff * 1000;
            });
            const bool waited = waitBackoff(backoff);
            // Cleared whether the wait ran out or was cut short, so that no countdown stays in the
            // entry.
            update(key, [](DownloadEntry& e) { e.retryDueMicros = 0; });
            if (!waited) {
                update(key, [](DownloadEntry& e) {
                    e.state = DownloadEntry::State::Idle;
                    e.statusText = "Stopped";
                });
                return;
            }
            // Seven failures in a row wait 1, 2, 4, 8, 16, 32 and 60 s, 123 s in all; the eighth
            // gives up without waiting.
            backoff = std::min(backoff * 2, maxBackoffMs);
            continue;
        }
    }
}

StoreStatus DownloadCoordinator::stageFile(const std::string& key, StoreBackend& active, const ManifestFile& file,
    const std::string& stagingPath, DownloadProgress pack)
{
    const std::string expected = fs::asciiLower(file.sha256);
    const auto staged = fileio::statPath(stagingPath);
    // For a file of 1000 bytes, 400 staged bytes resume at 400, 1000 are hashed and kept if they
    // match, and 1200 are deleted and fetched from 0.
    std::uint64_t resume = staged.exists && !staged.isFolder ? staged.size : 0;
    if (resume >= file.bytes && resume > 0) {
        // Whole already: no range can be asked for, so the bytes on disk decide.
        if (resume == file.bytes && fileio::sha256File(stagingPath, &cancelRunning) == expected)
            return StoreStatus::success();
        // A hash cut short by a cancel also differs from the expected one. Testing the flag before
        // deleting keeps a good file for the next request.
        if (cancelRunning.load())
            return StoreStatus::make(Code::Canceled);
        fileio::removeFile(stagingPath);
        resume = 0;
    }
    update(key, [&](DownloadEntry& e) {
        e.state = DownloadEntry::State::Downloading;
        e.statusText = "Downloading";
        e.progress = {pack.bytesDone + resume, pack.bytesTotal};
    });
    const auto progress = [&](const DownloadProgress& p) {
        std::lock_guard guard(lock);
        // Written straight into the entry without the callback, so progress is seen by polling
        // statusOf. The cap keeps one file from counting for more than its manifest size.
        entries[key].progress = {pack.bytesDone + std::min(p.bytesDone, file.bytes), pack.bytesTotal};
    };
    auto status = active.downloadFile(key, file, stagingPath, resume, progress, &cancelRunning);
    // The partial file stays on disk, so the next try resumes it.
    if (!status.ok())
        return status;
    if (fileio::sha256File(stagingPath, &cancelRunning) != expected) {
        if (cancelRunning.load())
            return StoreStatus::make(Code::Canceled);
        // Removed so that no later try appends to bytes already known to be wrong.
        fileio::removeFile(stagingPath);
        return StoreStatus::make(Code::ChecksumMismatch, "the download did not match its checksum");
    }
    return StoreStatus::success();
}

// Works in two phases: all files are staged and checked before the first one is moved, so a failed
// transfer leaves the install folder untouched.
StoreStatus DownloadCoordinator::fetchAndInstall(const std::string& key, StoreBackend& active,
    const DownloadDirs& folders, std::vector<std::string>& installed)
{
    update(key, [](DownloadEntry& e) {
        e.state = DownloadEntry::State::Fetching;
        e.statusText = "Asking the store";
    });
    PackManifest manifest;
    auto status = active.fetchManifest(key, manifest, &cancelRunning);
    if (!status.ok())
        return status;
    if (manifest.files.empty())
        return StoreStatus::make(Code::Malformed, "the manifest lists no files");
    fileio::makeDirectory(folders.stagingFolder);
    std::vector<std::string> staged;
    DownloadProgress pack;
    for (const auto& file : manifest.files)
        pack.bytesTotal += file.bytes;
    for (std::size_t i = 0; i < manifest.files.size(); ++i) {
        const auto& file = manifest.files[i];
        // The name is joined to the install folder below, so a separator or a dot name such as
        // ".." could lead out of it.
        if (file.name.empty() || file.name.find_first_of("/\\") != std::string::npos || file.name == "."
            || file.name == "..")
            return StoreStatus::make(Code::Refused, "a file name of the pack is not one this build accepts");
        staged.push_back(folders.stagingFolder + "/" + stagingName(key, i, manifest.files.size()));
        if (fileio::isLink(staged.back()) && fileio::statPath(staged.back()).exists)
            return StoreStatus::make(Code::Refused, "download staging path is a link");
        // On a retry, files already whole pass here by their hash alone and are not fetched again.
        status = stageFile(key, active, file, staged.back(), pack);
        if (!status.ok())
            return status;
        pack.bytesDone += file.bytes;
    }

    // From here on cancelRunning is not looked at, so a cancel that comes now does not leave half
    // of the files moved.
    update(key, [](DownloadEntry& e) {
        e.state = DownloadEntry::State::Installing;
        e.statusText = "Installing";
    });
    fileio::makeDirectory(folders.installRoot);
    if (fileio::isLink(folders.installRoot))
        return StoreStatus::make(Code::Refused, "the install folder is a link");
    const auto chain = installFolders(folders.installRoot, manifest.folder);
    // Parents come before children, so each level is tested for a link before anything is made
    // below it. The chain is never empty: without a usable segment it holds the root itself, which
    // liesBelow accepts.
    for (const auto& folder : chain) {
        if (!liesBelow(folder, folders.installRoot))
            return StoreStatus::make(Code::Refused, "the install folder lies outside the library");
        if (fileio::isLink(folder))
            return StoreStatus::make(Code::Refused, "the install folder is a link");
        if (!fileio::makeDirectory(folder))
            return StoreStatus::make(Code::Refused, "could not make the install folder");
    }
    const std::string& target = chain.back();
    for (std::size_t i = 0; i < manifest.files.size(); ++i) {
        const std::string destination = target + "/" + manifest.files[i].name;
        if (fileio::statPath(destination).isFolder)
            return StoreStatus::make(Code::Refused, "a folder stands where the file goes");
        // `staged` was filled in manifest order, so index i names the same file in both lists.
        if (!fs::moveReplacing(staged[i], destination))
            return StoreStatus::make(Code::Refused, "could not move the download into place");
        installed.push_back(destination);
    }
    return StoreStatus::success();
}

} // namespace bt6::core::store
