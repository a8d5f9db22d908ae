/*
 * Carries a folder share from listing to the last outcome: files are listed, read and converted on
 * a thread pool, and the converted members go to the community host as parts of one collection.
 * advanceRun is the hub; tick and the answers of the host call it, and it does whatever the state
 * of the model allows next. Answers that come late are checked against the alive token, the run's
 * number and, for listings, a generation, so they can't touch a run that has been replaced. An
 * active run is saved as JSON for a later service to resume. A lock keeps two services from
 * sending the same run.
 */
#include "ui/community/share/FolderShareRun.h"

#include "core/bytes/Crypto.h"
#include "library/index/FileIndexing.h"
#include "platform/FileReplace.h"
#include "store/community/CatalogAnswers.h"
#include "ui/community/share/MemberConversion.h"
#include "ui/widgets/text/UserMessages.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <optional>
#include <sys/file.h>
#include <unistd.h>

namespace bt6::ui::community {

namespace {

using logic::FolderStage;
using logic::MemberState;

// Thirty seconds, on the clock of now().
constexpr std::uint64_t retryDelayMs = 30000;
// One hour, on the clock of wallNow().
constexpr std::int64_t memberFileLifetimeMs = 3600000;
constexpr std::size_t sendingAtOnce = 2;
constexpr int unreadableAudioKind = 11;
using core::store::community::descriptorValues;

juce::File fileOf(const std::string& path)
{
    return juce::File(juce::String::fromUTF8(path.c_str()));
}

// These failures say nothing about the member or the account, so the same request may succeed
// later. Other failures are final for the run.
bool isRetryable(const cs::CommunityStatus& status) noexcept
{
    using Code = cs::CommunityStatus::Code;
    return status.code == Code::Offline || status.code == Code::Canceled || status.code == Code::Unavailable;
}

/// A refusal of the account or of the collection rather than of the member: every member after it would get it too.
bool refusesTheWholeRun(const cs::ShareOutcome& outcome) noexcept
{
    using Code = cs::CommunityStatus::Code;
    // An outcome that succeeded, or that carries a refusal of its own, concerns this one member,
    // whatever its status code says.
    if (outcome.kind == cs::ShareStep::live || outcome.kind == cs::ShareStep::processing ||
        outcome.refusal != cs::ShareRefusal::none || outcome.serverRefusal)
        return false;
    const auto code = outcome.status.code;
    return code == Code::SignIn || code == Code::HandleRequired || code == Code::CollectionFull ||
           code == Code::CollectionUnshared;
}

std::string hexOf(std::int64_t value)
{
    return juce::String::toHexString(static_cast<juce::int64>(value)).toStdString();
}

// An empty path means there is no file to send. Version 0 means that no descriptor goes with it.
struct Converted {
    std::string path;
    std::uint32_t version = 0;
    std::vector<float> descriptor;
};

// When good is false the length and the key keep their zeros, and the member is marked unreadable.
struct ReadResult {
    bool good = false;
    double seconds = 0.0;
    logic::ContentKey key{};
};

/// A member of a collection whose share was on its way when its run's service went. The share goes on in the
/// process's host; its outcome waits here for the run that the next service resumes, which would otherwise send
/// the member a second time while the first is still out. Message thread.
using OutlivingKey = std::pair<std::string, std::size_t>;

struct OutlivingShare {
    /// Held by the share's outcome callback: it expires when the host has let go of the share, which a host that
    /// shuts down does without a word.
    std::weak_ptr<const int> onItsWay;
    // Empty while the share is out. It is filled when the outcome arrives and the run that asked
    // for it is no longer there.
    std::optional<cs::ShareOutcome> outcome;
};

// The map is static, so it outlasts the individual FolderShareRun objects. The collection id and
// the member's index are both in the saved run, which lets a resumed run find its entries.
std::map<OutlivingKey, OutlivingShare>& sharesOutlivingTheirRun()
{
    static std::map<OutlivingKey, OutlivingShare> shares;
    return shares;
}

} // namespace

// The address of the run that holds the folder share in this process, or null. It serves as an
// identity to compare and is not dereferenced. It decides between services of one process, before
// the file lock decides between processes.
std::atomic<const void*>& folderShareOwner()
{
    static std::atomic<const void*> owner{nullptr};
    return owner;
}

// Entering again while the lock is held succeeds without counting, so a single exit gives it up. A
// folder that can't be created shows up as a failed open. O_CLOEXEC keeps a child program from
// inheriting the descriptor and holding the lock on after this process has let go.
bool FolderLock::tryEnter()
{
    if (descriptor >= 0)
        return true;
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::u8path(path).parent_path(), ignored);
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    // LOCK_NB makes a lock held elsewhere fail at once instead of blocking the caller; tick tries
    // again while there is a run to resume.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    descriptor = fd;
    return true;
}

void FolderLock::exit()
{
    if (descriptor < 0)
        return;
    ::flock(descriptor, LOCK_UN);
    ::close(descriptor);
    // Marks the lock as free, so that a second exit does nothing and a later tryEnter opens the
    // file afresh.
    descriptor = -1;
}

// lockPath() reads dataFolder, so dataFolder has to be declared before lock. The pool and the
// closing flag are kept by reference and have to outlive this object.
FolderShareRun::FolderShareRun(Env environment, std::string folder, juce::ThreadPool& threads,
                               const std::atomic<bool>& closingFlag)
    : env(std::move(environment)), dataFolder(std::move(folder)), pool(threads), closing(closingFlag), lock(lockPath())
{}

FolderShareRun::~FolderShareRun()
{
    // Expires the token first, so that callbacks still on their way return before they touch this
    // object. The saved run stays on disk, and giving up the lock lets another service resume it.
    alive.reset();
    releaseLock();
}

std::string FolderShareRun::folderSharePath() const
{
    return dataFolder + "/Community Uploads/folder-share.json";
}

std::string FolderShareRun::memberFolder() const
{
    return dataFolder + "/Community Uploads/Folder";
}

std::string FolderShareRun::lockPath() const
{
    return dataFolder + "/Community Uploads/folder-share.lock";
}

// Measures retry waits and has no relation to the date. The age of files is measured with
// wallNow().
std::uint64_t FolderShareRun::now() const
{
    return env.nowMs ? env.nowMs() : static_cast<std::uint64_t>(juce::Time::getMillisecondCounter());
}

std::int64_t FolderShareRun::wallNow() const
{
    return env.wallClockMs ? env.wallClockMs() : juce::Time::currentTimeMillis();
}

void FolderShareRun::changed()
{
    if (env.refresh)
        env.refresh();
}

// Merges a burst of changes into one refresh: the scan reports file by file, and results that
// arrive before the posted message runs share it.
void FolderShareRun::changedSoon()
{
    if (refreshPosted)
        return;
    refreshPosted = true;
    juce::MessageManager::callAsync([this, token = Weak(alive)] {
        if (token.expired())
            return;
        // Cleared before the refresh, so a change made during it can post another one.
        refreshPosted = false;
        changed();
    });
}

// Takes the place within the process first and the file lock second. When the file lock fails the
// place is given back, otherwise no service of this process could try again.
bool FolderShareRun::acquireLock()
{
    auto& owner = folderShareOwner();
    if (owner.load() == this)
        return true;
    const void* expected = nullptr;
    if (!owner.compare_exchange_strong(expected, this))
        return false;
    if (lock.tryEnter())
        return true;
    owner.store(nullptr);
    return false;
}

// Does nothing unless this object is the owner, so it can be called on paths where the lock was
// never taken.
void FolderShareRun::releaseLock()
{
    const void* expected = this;
    if (folderShareOwner().compare_exchange_strong(expected, nullptr))
        lock.exit();
}

void FolderShareRun::replaceRun(std::unique_ptr<FolderRun> next)
{
    // The sheet holds the model by reference: it has to let go before the model goes.
    if (current != nullptr && env.releaseRun)
        env.releaseRun();
    // Numbers only grow, so an answer meant for an earlier run doesn't match the current one.
    next->number = ++lastRunNumber;
    current = std::move(next);
}

// A run that is active and unfinished is kept, and the given folder is then ignored, though the
// answer is still true. Otherwise a new run starts with an empty listing, which names the folder
// while the pool is still walking it.
bool FolderShareRun::openFolder(const std::string& folder)
{
    if (folder.empty())
        return false;
    if (current == nullptr || !current->active || current->model.allFinished()) {
        replaceRun(std::make_unique<FolderRun>());
        logic::setListing(current->model, folder, {}, false);
        listFolder(folder, false);
    }
    return true;
}

void FolderShareRun::listFolder(const std::string& folder, bool withSubfolders)
{
    if (current == nullptr)
        return;
    // Switching subfolders on and off quickly leaves two listings under way. Just the newer
    // generation is accepted, in whatever order they finish.
    const auto generation = ++current->listGeneration;
    const auto number = current->number;
    onPool<std::vector<logic::ListedFile>>(
        [folder, withSubfolders] {
            std::vector<logic::ListedFile> files;
            std::error_code error;
            if (std::filesystem::is_directory(std::filesystem::u8path(folder), error))
                logic::walkFolder(folder, "", 0, withSubfolders, files);
            return files;
        },
        [this, number, generation, folder, withSubfolders](std::vector<logic::ListedFile> files) {
            // Once a run is active its order points into the members by index, so a late listing
            // must not replace them.
            if (!isCurrent(number) || current->listGeneration != generation || current->active)
                return;
            logic::setListing(current->model, folder, files, withSubfolders);
            changed();
            scanFolder(generation);
        });
}

void FolderShareRun::scanFolder(std::int32_t generation)
{
    if (current == nullptr)
        return;
    // Indexes and paths are copied here because the job runs on the pool and must not read the
    // model.
    std::vector<std::pair<std::size_t, std::string>> pending;
    for (std::size_t index : current->model.pendingReads())
        pending.emplace_back(index, current->model.members[index].path);
    Weak token = alive;
    const auto number = current->number;
    const std::atomic<bool>* stopping = &closing;
    pool.addJob([this, stopping, token, number, generation, pending = std::move(pending)] {
        for (const auto& [index, path] : pending) {
            if (stopping->load() || token.expired())
                return;
            ReadResult result;
            if (auto audio = readMemberAudio(path);
                audio && audio->frames > 0 && audio->sampleRate > 0 && !audio->bytes.empty()) {
                result.good = true;
                result.seconds = static_cast<double>(audio->frames) / audio->sampleRate;
                // The key comes from the bytes of the file, so two files with the same content
                // match under different names.
                result.key = fmt::blake2b128(audio->bytes);
            }
            // Results are posted one by one, so the rows fill in while the scan goes on. The
            // checks are made again on the message thread, since the run or the listing may have
            // changed since the job looked.
            juce::MessageManager::callAsync([this, token, number, generation, index, result] {
                if (token.expired() || !isCurrent(number) || current->listGeneration != generation)
                    return;
                auto& model = current->model;
                if (index >= model.members.size() || !model.members[index].listed)
                    return;
                auto& member = model.members[index];
                member.read = true;
                member.seconds = result.seconds;
                member.contentKey = result.key;
                if (!result.good)
                    member.skip = logic::SkipReason::unreadable;
                // The new key may match that of another file already read, so repeats are worked
                // out again after each result.
                model.markRepeats();
                changedSoon();
            });
        }
    });
}

// Shares the files that are listed, read and not skipped. With five files, where 1 is skipped and
// 3 is still unread, the order becomes 0, 2, 4. Nothing happens when the model reports a problem
// or another service holds the lock.
void FolderShareRun::startRun()
{
    if (current == nullptr || current->model.problem() != logic::FolderProblem::none || !acquireLock())
        return;
    auto& model = current->model;
    model.order.clear();
    for (std::size_t i = 0; i < model.members.size(); ++i) {
        auto& m = model.members[i];
        if (!m.listed || m.skip != logic::SkipReason::none || !m.read)
            continue;
        m.state = MemberState::waiting;
        m.percent = 0;
        m.qubId.clear();
        m.reason.clear();
        model.order.push_back(i);
    }
    model.stopped = false;
    model.stage = model.order.empty() ? FolderStage::done : FolderStage::running;
    // Has to come before saveRun, which writes nothing for a run that isn't active.
    current->active = true;
    current->outcomeSeen = false;
    saveRun();
    changed();
    advanceRun();
}

// Members already being converted or sent carry on to their outcome. The run is closed by a later
// advanceRun, once these have finished.
void FolderShareRun::stopRun()
{
    if (current == nullptr)
        return;
    stopWaitingMembers();
    saveRun();
    changed();
}

// Needs a current run. Saving and refreshing are left to the caller.
void FolderShareRun::stopWaitingMembers()
{
    auto& model = current->model;
    model.stopped = true;
    for (std::size_t i : model.order)
        if (i < model.members.size() && model.members[i].state == MemberState::waiting)
            model.members[i].state = MemberState::stopped;
    model.updateStage();
}

// Safe to call at any time on the message thread, as it works out the next step from the state
// alone: close a finished run, create the collection, or start members while there is room.
void FolderShareRun::advanceRun()
{
    if (current == nullptr || !current->active)
        return;
    auto& model = current->model;
    // Comes first, so that shares taken over from an earlier service count as sending or finished
    // before the tests below.
    takeUpOutlivingShares();
    if (model.allFinished()) {
        current->active = false;
        current->outcomeSeen = env.sheetShown && env.sheetShown();
        // The file goes before the lock does, otherwise another process could take the lock and
        // resume a run that is already finished.
        fileOf(folderSharePath()).deleteFile();
        releaseLock();
        changed();
        return;
    }
    auto* host = env.host ? env.host() : nullptr;
    // Without a host the run stays active and waits for a later call.
    if (host == nullptr)
        return;
    const auto at = now();
    if (model.collectionId.empty()) {
        // Members need the collection's id, so nothing else starts before it is there. The flag
        // keeps the calls that come in the meantime from creating a second collection.
        if (!current->collectionRequested && at >= model.nextAttemptMs) {
            current->collectionRequested = true;
            createCollection(*host);
        }
        return;
    }
    while (model.stage == FolderStage::running && !model.stopped && !model.collectionId.empty() &&
           at >= model.nextAttemptMs) {
        // Recounted on each pass: with one member busy one more may start, with two the loop ends.
        const auto busy = std::count_if(model.order.begin(), model.order.end(),
                                        [&](std::size_t i) { return model.members[i].busy(); });
        if (static_cast<std::size_t>(busy) >= sendingAtOnce)
            return;
        const auto next = std::find_if(model.order.begin(), model.order.end(),
                                       [&](std::size_t i) { return model.members[i].state == MemberState::waiting; });
        if (next == model.order.end())
            return;
        // Moves the member out of waiting at once, so the next pass can't pick it again.
        startMember(*next);
    }
}

void FolderShareRun::createCollection(cs::CommunityHost& host)
{
    Weak token = alive;
    const auto number = current->number;
    host.createCollection(current->model.collectionFields(),
                          [this, token, number](cs::CommunityStatus status, std::string id) {
                              if (token.expired() || !isCurrent(number))
                                  return;
                              auto& model = current->model;
                              // Cleared for success and failure alike; after a failure that may
                              // pass, this is what allows another attempt.
                              current->collectionRequested = false;
                              if (status.ok()) {
                                  model.collectionId = std::move(id);
                              } else if (isRetryable(status)) {
                                  // The larger value wins, so a wait already set is not shortened.
                                  // At 100000 the next attempt comes at 130000 or later.
                                  model.nextAttemptMs = std::max(model.nextAttemptMs, now() + retryDelayMs);
                              } else {
                                  // Without a collection no member can be sent, so all of the
                                  // order gets the same reason and the run can end.
                                  const auto text = usermsg::shareRefusalMessage(logic::refusalKindOfStatus(status));
                                  for (std::size_t i : model.order)
                                      model.setNotShared(i, text);
                                  if (env.noteFolder)
                                      env.noteFolder();
                              }
                              // Writes the new id to disk, so a resumed run goes on in the same
                              // collection instead of creating another.
                              saveRun();
                              changed();
                              advanceRun();
                          });
}

void FolderShareRun::startMember(std::size_t index)
{
    auto& model = current->model;
    if (index < model.members.size()) {
        model.members[index].state = MemberState::converting;
        model.members[index].percent = 0;
        model.updateStage();
    }
    saveRun();
    changed();
    const auto& member = model.members.at(index);
    // Copied, because the run may be replaced while the pool is still converting.
    const std::string path = member.path, name = member.name, drum = model.effectiveDrum(index);
    const std::string staging = memberFolder();
    // The time gives a retried member a new file name: index 3 at 255 would be member-3-ff. The
    // member- prefix is what sweepMemberFiles looks for.
    const std::string stem = "member-" + std::to_string(index) + "-" + hexOf(wallNow());
    const auto trim = lib::trim::autoTrimSettings();
    const auto number = current->number;
    const std::atomic<bool>* stopping = &closing;
    onPool<Converted>(
        [stopping, path, name, drum, staging, stem, trim] {
            Converted out;
            if (stopping->load())
                return out;
            out.path =
                convertMember(path, name, drum, staging, stem, readMemberAudio, trim.enabled, trim.thresholds).path;
            if (out.path.empty())
                return out;
            if (auto record = lib::indexSampleFile(out.path); record && record->hasFeatures) {
                out.descriptor.assign(record->features.begin(), record->features.end());
                out.version = 2;
                // One value that isn't finite spoils the whole descriptor. The member is then sent
                // without it rather than refused.
                if (std::any_of(out.descriptor.begin(), out.descriptor.end(),
                                [](float v) { return !std::isfinite(v); })) {
                    out.descriptor.clear();
                    out.version = 0;
                }
            }
            return out;
        },
        [this, number, index](Converted converted) {
            // No one is left to send the file for a replaced run, so it is deleted here.
            if (!isCurrent(number)) {
                if (!converted.path.empty())
                    fileOf(converted.path).deleteFile();
                return;
            }
            sendMember(index, converted.path, converted.version, std::move(converted.descriptor));
        });
}

// Takes charge of the converted file: it is deleted here when it can't be sent, and otherwise when
// the outcome arrives.
void FolderShareRun::sendMember(std::size_t index, const std::string& path, std::uint32_t descriptorVersion,
                                std::vector<float> descriptor)
{
    auto& model = current->model;
    auto* host = env.host ? env.host() : nullptr;
    if (path.empty() || host == nullptr) {
        if (!path.empty())
            fileOf(path).deleteFile();
        model.setNotShared(index, usermsg::shareRefusalMessage(unreadableAudioKind));
        saveRun();
        changed();
        return;
    }
    auto job = model.memberJob(index, path);
    // A descriptor of another length is left out, and the share goes ahead without it.
    if (descriptorVersion != 0 && descriptor.size() == descriptorValues) {
        job.descriptorVersion = descriptorVersion;
        job.descriptor = std::move(descriptor);
    }
    model.setSending(index, 0);
    changed();
    Weak token = alive;
    const auto number = current->number;
    OutlivingKey key{model.collectionId, index};
    auto onItsWay = std::make_shared<const int>(0);
    // Entered before the host is called, so an outcome finds its entry however early it comes. The
    // entry holds the marker weakly; the callback's copy is the one that keeps it alive.
    sharesOutlivingTheirRun()[key] = {onItsWay, std::nullopt};
    host->share(
        std::move(job),
        [this, token, number, index](cs::ShareProgress progress) {
            if (token.expired() || !isCurrent(number))
                return;
            // 1500000 of 6000000 bytes gives 25. A total of zero is passed over, as it can't be
            // divided by.
            if (progress.step == cs::ShareStep::uploading && progress.total > 0)
                current->model.setSending(index, static_cast<std::int32_t>(progress.sent * 100 / progress.total));
            changed();
        },
        [this, token, number, index, path, key, onItsWay](cs::ShareOutcome outcome) {
            // Uses the captured path and not this object, so the file is removed even when the run
            // or its service has gone.
            fileOf(path).deleteFile();
            auto& outliving = sharesOutlivingTheirRun();
            if (token.expired() || !isCurrent(number)) {
                if (const auto found = outliving.find(key); found != outliving.end())
                    found->second.outcome = std::move(outcome);
                return;
            }
            // Has to go before advanceRun. This callback still holds the marker, so
            // takeUpOutlivingShares would take the entry for a share under way and set a member
            // that is back in waiting to sending.
            outliving.erase(key);
            applyOutcome(index, std::move(outcome));
            advanceRun();
        });
}

// Matches the entries of this collection with the members of the order. Those still out are marked
// as sending, and outcomes that came in between are applied. Shares that this run started itself
// are in the map too and, being in the sending state, are left alone.
void FolderShareRun::takeUpOutlivingShares()
{
    auto& model = current->model;
    auto& outliving = sharesOutlivingTheirRun();
    if (model.collectionId.empty() || outliving.empty())
        return;
    for (const std::size_t index : model.order) {
        const auto found = outliving.find({model.collectionId, index});
        if (found == outliving.end() || index >= model.members.size())
            continue;
        if (!found->second.outcome && found->second.onItsWay.expired()) {
            outliving.erase(found); // it ended unheard, and goes again
            continue;
        }
        // The saved run knows it only as waiting, or as stopped when the run was stopped.
        const auto state = model.members[index].state;
        const bool unsettled =
            state == MemberState::waiting || state == MemberState::stopped || state == MemberState::sending;
        if (!found->second.outcome) {
            // Still on its way: it counts among those sending, and nothing starts it again.
            if (state != MemberState::sending && unsettled)
                model.setSending(index, 0);
            continue;
        }
        // Moved out first, because erasing destroys the entry. A member that is already settled
        // keeps its state, and the outcome is dropped.
        auto outcome = std::move(*found->second.outcome);
        outliving.erase(found);
        if (unsettled)
            applyOutcome(index, std::move(outcome));
    }
}

// Settles a member in one of three ways: shared, put back for another attempt, or not shared with
// a reason. It doesn't start the next member; that is left to advanceRun.
void FolderShareRun::applyOutcome(std::size_t index, cs::ShareOutcome outcome)
{
    auto& model = current->model;
    if (index >= model.members.size())
        return;
    auto& member = model.members[index];
    if (outcome.kind == cs::ShareStep::live || outcome.kind == cs::ShareStep::processing) {
        member.state = outcome.kind == cs::ShareStep::live ? MemberState::live : MemberState::sent;
        member.percent = 100;
        member.qubId = outcome.qubId;
        model.updateStage();
    } else if (outcome.kind == cs::ShareStep::failed && outcome.refusal == cs::ShareRefusal::none &&
               isRetryable(outcome.status)) {
        // After a stop nothing starts again, so a member put back to waiting would hold the run open.
        member.state = model.stopped ? MemberState::stopped : MemberState::waiting;
        member.percent = 0;
        model.updateStage();
        // The wait holds back the whole run, not just this member, since the cause would meet the
        // others as well.
        model.nextAttemptMs = std::max(model.nextAttemptMs, now() + retryDelayMs);
    } else {
        model.setNotShared(index, logic::memberReason(outcome));
        // The members still waiting would meet the same refusal: they are not sent, and the run ends with its reason.
        if (refusesTheWholeRun(outcome))
            stopWaitingMembers();
    }
    if (env.noteFolder)
        env.noteFolder();
    saveRun();
    changed();
}

// The test for an active run also keeps a late call from writing the file again after advanceRun
// has deleted it.
void FolderShareRun::saveRun()
{
    if (current == nullptr || !current->active)
        return;
    const auto path = folderSharePath();
    fileOf(path).getParentDirectory().createDirectory();
    fs::replaceContent(path, fmt::asBytes(current->model.toJson()));
}

// True means that there is nothing left to try, whether or not a run was resumed; false makes tick
// ask again. It waits for a host and a signed-in user, because the members can't be sent without
// them.
bool FolderShareRun::resumeRun()
{
    if (current != nullptr && current->active)
        return true;
    const auto file = fileOf(folderSharePath());
    if (!file.existsAsFile())
        return true;
    if (env.host == nullptr || env.host() == nullptr || !(env.signedIn && env.signedIn()))
        return false;
    // The lock comes first: another process may be sending this very file.
    if (!acquireLock())
        return false;
    auto parsed = logic::fromJson(file.loadFileAsString().toStdString());
    // A file that can't be parsed is deleted, so it isn't tried again at the next start, and the
    // lock is given back since no run needs it.
    if (!parsed) {
        file.deleteFile();
        releaseLock();
        return true;
    }
    auto next = std::make_unique<FolderRun>();
    next->model = std::move(*parsed);
    next->active = true;
    next->outcomeSeen = false;
    replaceRun(std::move(next));
    if (env.relayout)
        env.relayout();
    return true;
}

// Removes converted files that no outcome has cleared away. A saved run stops the sweep, as its
// files may still be on their way.
void FolderShareRun::sweepMemberFiles()
{
    if (fileOf(folderSharePath()).existsAsFile())
        return;
    const auto cutOff = wallNow() - memberFileLifetimeMs;
    for (const auto& file : fileOf(memberFolder()).findChildFiles(juce::File::findFiles, false, "member-*.qub")) {
        const auto written = file.getLastModificationTime().toMilliseconds();
        // Another process may be sending a recent file, so just those older than an hour go. A
        // time of zero or less tells nothing about the age and counts as old.
        if (written <= 0 || written < cutOff)
            file.deleteFile();
    }
}

// Sweeps once per object, and does so before resuming. Resuming is tried on each tick until
// resumeRun answers true. advanceRun follows in the same call, so a resumed run goes on at once.
void FolderShareRun::tick()
{
    if (!swept) {
        swept = true;
        sweepMemberFiles();
    }
    if (!resumed)
        resumed = resumeRun();
    advanceRun();
}

} // namespace bt6::ui::community
