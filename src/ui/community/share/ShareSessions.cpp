/*
 * Takes one file at a time from opening to outcome. `open` starts two independent things, the
 * preparation on the pool and the question to the host about the user's own shares, and either
 * answer may come first. `send` hands the model's job to the host, and `finish` applies the
 * outcome, records the id in the ledger and may start a store-sample scan or look up a duplicate's
 * name. Answers arrive later, so they carry the session's address and look it up with `isKnown`
 * before they touch it. State lives in each session's model, and `desk.refresh()` makes a change
 * visible.
 */
#include "ui/community/share/ShareSessions.h"

#include "store/community/CommunityAddresses.h"
#include "store/community/ShareCheck.h"
#include "store/community/StoreSamples.h"
#include "ui/community/logic/ShareSheetTexts.h"
#include "ui/widgets/services/WebAddress.h"

#include <algorithm>
#include <chrono>

namespace bt6::ui::community {
namespace {

using logic::SheetProblem;
using logic::SheetStage;

// Name of the folder that holds the file, cut at either kind of slash: "/kits/Snare/a.qub" gives
// "Snare" and "a/b.qub" gives "a". A bare file name gives an empty string.
std::string parentName(const std::string& path)
{
    const auto slash = path.find_last_of("/\\");
    if (slash == std::string::npos)
        return {};
    const auto parent = path.substr(0, slash);
    const auto above = parent.find_last_of("/\\");
    return above == std::string::npos ? parent : parent.substr(above + 1);
}

// Paths are held as UTF-8, so they are decoded explicitly; otherwise names with non-ASCII
// characters would not reach the right file.
juce::File fileAt(const std::string& path)
{
    return juce::File(juce::String::fromUTF8(path.c_str()));
}

// Wall-clock time since the epoch as hex text, used to tell the copies' file names apart; 255 ms
// would give "ff".
std::string hexMilliseconds()
{
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    return juce::String::toHexString(static_cast<juce::int64>(ms)).toStdString();
}

} // namespace

ShareSessions::ShareSessions(const ShareEnv& env, ShareDesk& desk, ShownSheet& shown, core::store::FileLedger& ledger,
                             juce::ThreadPool& pool, const std::atomic<bool>& closing, std::string uploadsFolder)
    : env(env), desk(desk), shown(shown), ledger(ledger), pool(pool), closing(closing),
      uploadsFolder(std::move(uploadsFolder))
{
}

// Compares addresses only and never follows the given pointer, so a callback may pass one whose
// session no longer exists.
bool ShareSessions::isKnown(const ShareSession* session) const
{
    return std::ranges::any_of(sessions, [session](const auto& held) { return held.get() == session; });
}

ShareSession* ShareSessions::open(const std::string& path, const std::string& id)
{
    // The gate is asked last, so `passesGate` runs only when a host, a layer and a path are there.
    // Nothing has been created yet when this returns null.
    if (desk.host() == nullptr || env.layer == nullptr || path.empty() || !desk.passesGate())
        return nullptr;
    auto owned = std::make_unique<ShareSession>();
    auto& session = *owned;
    session.number = ++lastSessionNumber;
    session.model.reset(path, parentName(path));
    // Clearing `startedWithoutId` keeps `adoptLedgerId` from replacing the id the caller chose.
    if (!id.empty()) {
        session.model.setQubId(id);
        session.startedWithoutId = false;
    }
    // The session joins the list before any callback can look for it. The list holds pointers, so
    // `session` stays valid after this move and when the list grows later.
    sessions.push_back(std::move(owned));
    show(session);

    // Looked up here and copied into the job, which then passes a pointer to its own copy, or null
    // when the index has no record.
    auto record = env.indexRecord ? env.indexRecord(path) : std::nullopt;
    // `closing` goes in as a pointer to the atomic, so a preparation already running can still see
    // it change.
    onPool<cs::SharePreparation>(
        [closing = &closing, path, record] {
            return cs::prepareShare(path, record ? &*record : nullptr, closing);
        },
        [this, target = &session](cs::SharePreparation prepared) {
            // `runOnPool` is given `alive` for the life of this object, so only the session itself
            // is left to check.
            if (!isKnown(target))
                return;
            target->model.load(std::move(prepared));
            // A waiting outcome is applied only if the file turned out ready. `startSending` runs
            // first so the model passes through sending as in a normal share, and `finish`
            // refreshes the desk itself.
            if (target->pendingOutcome && target->model.stage == SheetStage::ready) {
                target->model.startSending(desk.nowMs());
                auto outcome = std::move(*target->pendingOutcome);
                target->pendingOutcome.reset();
                finish(*target, std::move(outcome));
                return;
            }
            desk.refresh();
        });
    learnHandle(&session);
    return &session;
}

// Asks the host for the user's own shares, which gives both the handle and the rows that
// `adoptLedgerId` compares with the ledger. Without a host, or on a failed answer, the handle
// stays unknown and the id unchanged.
void ShareSessions::learnHandle(ShareSession* session)
{
    auto* community = desk.host();
    if (community == nullptr)
        return;
    // The token expires with this object. Each host callback has to test it first, because even
    // `isKnown` reads a member.
    Weak token = alive;
    community->fetchMine([this, token, session](cs::CommunityStatus status, cs::MineAnswer mine) {
        if (token.expired() || !status.ok())
            return;
        if (isKnown(session)) {
            session->model.handle.setKnown(mine.handle);
            // The id may still change while the file is prepared or the form is open. Once sending
            // has begun the job is already built, so a late answer only sets the handle.
            const auto stage = session->model.stage;
            if (stage == SheetStage::preparing || stage == SheetStage::ready)
                adoptLedgerId(*session, mine);
        }
        desk.refresh();
    });
}

// Makes a file that went up before a new version of that share. Ids are tried in ledger order and
// the first usable one wins: with A and B in the ledger, A removed and B standing, the session
// takes B.
void ShareSessions::adoptLedgerId(ShareSession& session, const cs::MineAnswer& mine)
{
    if (!session.startedWithoutId)
        return;
    for (const auto& id : ledger.idsOf(session.model.path))
        for (const auto& row : mine.rows) {
            if (row.id != id)
                continue;
            // A share stands when it is neither removed nor refused. A refusal with the code
            // "store_samples" is the one exception and can still take a new version; any other
            // refusal code rules the id out.
            const bool standing = row.state != cs::ShareState::Removed && !row.removal && !row.refusal;
            const bool onlyStoreSamples = row.refusal && row.refusal->code == "store_samples";
            if (standing || onlyStoreSamples) {
                session.model.setQubId(id);
                return;
            }
        }
}

// The session is not touched until the answer comes. A failed status goes to the model as well,
// which has to end its saving state either way.
void ShareSessions::saveHandle(ShareSession* session, const std::string& handle)
{
    auto* community = desk.host();
    if (community == nullptr)
        return;
    Weak token = alive;
    community->setHandle(handle, [this, token, session](cs::CommunityStatus status, std::string stored) {
        if (token.expired())
            return;
        if (isKnown(session))
            session->model.handle.applySaveAnswer(status, stored);
        desk.refresh();
    });
}

// The sheet's way back into this class. Hooks that act on the session capture its address and
// check it when called. Only `show` builds them, after it has found a layer, which is why they use
// `env.layer` without a test.
ShareSheetHooks ShareSessions::hooksFor(ShareSession& session)
{
    auto* target = &session;
    ShareSheetHooks hooks;
    hooks.send = [this, target] {
        if (isKnown(target))
            send(*target);
    };
    hooks.dismiss = [this] { env.layer->closeLater(); };
    hooks.saveHandle = [this, target](const std::string& handle) { saveHandle(target, handle); };
    hooks.previewArticulation = [this, target](unsigned articulation) {
        if (isKnown(target) && env.previewSample)
            env.previewSample(target->model.path, static_cast<std::int32_t>(articulation));
    };
    hooks.tryAgain = [this, target] {
        if (isKnown(target))
            target->model.retry();
        desk.refresh();
    };
    hooks.signIn = [this] {
        env.layer->closeLater();
        if (env.askSignIn)
            env.askSignIn();
    };
    // The sheet closes in any case, but an id that is not a community id opens nothing.
    hooks.viewQub = [this](const std::string& id) {
        env.layer->closeLater();
        if (cs::isCommunityId(id) && env.openInCommunity)
            env.openInCommunity(id);
    };
    hooks.shareWithoutStoreSamples = [this, target] {
        if (isKnown(target))
            shareWithout(*target);
    };
    hooks.openInEditor = [this, target] {
        if (isKnown(target))
            openEditorFromSheet(*target);
    };
    // The answer to the notice that `openEditorFromSheet` puts up: the notice is cleared and the
    // editor is told to load the file first.
    hooks.loadAndEdit = [this, target] {
        if (!isKnown(target))
            return;
        target->model.notice.clear();
        openEditorFor(*target, true);
    };
    // The address is tested here to decide whether the hook exists at all, and asked for again at
    // the click, so the mail uses the value of that moment.
    if (env.supportAddress && !env.supportAddress().empty())
        hooks.contactSupport = [this, target] {
            if (!isKnown(target) || !env.supportAddress)
                return;
            const auto link = target->model.reportMailLink(env.supportAddress());
            if (link.empty())
                return;
            if (env.openLink)
                env.openLink(link);
            else
                widgets::openWebAddress(juce::String::fromUTF8(link.c_str()));
        };
    hooks.nowMs = [this] { return desk.nowMs(); };
    if (env.showMyShares)
        hooks.viewMyShares = [this] {
            env.layer->closeLater();
            env.showMyShares();
        };
    return hooks;
}

// Without a layer this changes nothing, so an unseen outcome stays unseen. `shown` remembers whose
// sheet is up; `refreshShown` and `finish` read it back.
void ShareSessions::show(ShareSession& session)
{
    if (env.layer == nullptr)
        return;
    if (logic::isFinished(session.model.stage))
        session.outcomeSeen = true;
    auto hooks = hooksFor(session);
    shown.showSession(session);
    env.layer->showSheet(session.model, std::move(hooks));
    if (env.relayoutPane)
        env.relayoutPane();
}

void ShareSessions::send(ShareSession& session)
{
    auto* community = desk.host();
    // The sheet's button makes the same test, but `shareWithout` and the hook come here directly.
    if (community == nullptr || session.model.problem() != SheetProblem::none)
        return;
    // The job is taken before `startSending` moves the model on. `outcomeSeen` is true until the
    // first send, so a session that was never sent has nothing to report; from here on it counts
    // as unseen.
    auto job = session.model.job();
    session.model.startSending(desk.nowMs());
    session.outcomeSeen = false;
    Weak token = alive;
    auto* target = &session;
    community->share(
        std::move(job),
        [this, token, target](cs::ShareProgress progress) {
            if (token.expired() || !isKnown(target))
                return;
            target->model.applyProgress(progress, desk.nowMs());
            desk.refresh();
        },
        [this, token, target](cs::ShareOutcome outcome) {
            if (!token.expired() && isKnown(target))
                finish(*target, std::move(outcome));
        });
    desk.refresh();
}

// The single end of a send. The order matters: `outcomeSeen` has to be settled before
// `noteFinished` reads it, and the outcome has to be applied before the stage decides what
// follows.
void ShareSessions::finish(ShareSession& session, cs::ShareOutcome outcome)
{
    auto& model = session.model;
    // The ledger gets the user's own file, not the copy that may have been sent in its place, so
    // that the next share of that file finds this id.
    if (cs::isCommunityId(outcome.qubId) && !model.path.empty())
        ledger.setPaths(outcome.qubId, {model.path});
    // Taking the path out leaves exactly one party to delete the copy: the scan below when it
    // needs to read it, otherwise this method.
    auto copy = std::exchange(session.copyPath, std::string());
    model.setUploadPath({});
    model.applyOutcome(outcome);
    session.outcomeSeen =
        shown.session() == &session && env.layer != nullptr && env.layer->shown() != SharePresenter::Shown::nothing;
    noteFinished(session);

    if (model.stage == SheetStage::storeSamples && model.outcome && model.outcome->serverRefusal)
        scanForStoreMatch(session, *model.outcome->serverRefusal, std::move(copy));
    else if (!copy.empty())
        fileAt(copy).deleteFile();

    // The name is only for display; if the lookup fails the sheet goes on without it.
    if (model.stage == SheetStage::duplicate && !model.duplicateOfId().empty())
        if (auto* community = desk.host()) {
            Weak token = alive;
            community->fetchQub(model.duplicateOfId(),
                                [this, token, target = &session](cs::CommunityStatus status, cs::QubDetail detail) {
                                    if (token.expired() || !isKnown(target) || !status.ok())
                                        return;
                                    target->model.duplicateName = detail.name;
                                    desk.refresh();
                                });
        }
    desk.refresh();
}

// Finds which samples the refusal means. It reads the copy when one was sent, since the refusal is
// about that file, and deletes it on the pool after reading.
void ShareSessions::scanForStoreMatch(ShareSession& session, const cs::Refusal& refusal, std::string copy)
{
    const auto scanned = copy.empty() ? session.model.path : copy;
    onPool<std::optional<cs::StoreSampleMatch>>(
        [scanned, refusal, copy] {
            auto match = cs::scanStoreSamples(scanned, refusal);
            if (!copy.empty())
                fileAt(copy).deleteFile();
            return match ? std::optional(std::move(*match)) : std::nullopt;
        },
        [this, target = &session](std::optional<cs::StoreSampleMatch> match) {
            if (!isKnown(target))
                return;
            // The next copy is written from the original file again, so samples taken out earlier
            // must be listed too. If 7 was removed before and the scan of that copy finds 9, the
            // list becomes 9, 7.
            if (match) {
                for (const auto uid : target->removedSamples)
                    if (std::ranges::find(match->sampleUids, uid) == match->sampleUids.end())
                        match->sampleUids.push_back(uid);
                target->model.storeMatch = std::move(*match);
            } else {
                // An empty match is still a value, which tells a scan that found nothing from one
                // that has not answered yet.
                target->model.storeMatch = cs::StoreSampleMatch{};
            }
            desk.refresh();
        });
}

bool ShareSessions::refreshShown()
{
    auto* session = shown.session();
    if (env.layer == nullptr || env.layer->shown() != SharePresenter::Shown::sheet || session == nullptr)
        return false;
    if (logic::isFinished(session->model.stage))
        session->outcomeSeen = true;
    env.layer->refreshSheet();
    return true;
}

// Session 3 gives "share:3". `showNoted` builds the same key again to find the session, so no note
// needs a pointer.
std::string ShareSessions::noteKey(const ShareSession& session)
{
    return "share:" + std::to_string(session.number);
}

// No note is made for an outcome the user is already looking at. A finished stage other than live
// counts as failed, and such a note carries no community id.
void ShareSessions::noteFinished(ShareSession& session)
{
    const auto& model = session.model;
    if (session.outcomeSeen || !logic::isFinished(model.stage))
        return;
    LiveNote note;
    note.failed = model.stage != logic::SheetStage::live;
    note.id = noteKey(session);
    note.name = model.validatedName();
    note.communityId = note.failed ? std::string() : model.liveId();
    note.drum = model.drum;
    note.peaks = model.previewPeaks();
    desk.addNote(std::move(note));
}

// New sessions are added at the end, so walking backwards goes from newest to oldest. `send`
// clears `outcomeSeen` too, so a session still sending is a candidate. One without a pill is
// passed over for an older one.
std::optional<logic::ShareStatusPill> ShareSessions::unseenPill() const
{
    for (auto it = sessions.rbegin(); it != sessions.rend(); ++it) {
        if ((*it)->outcomeSeen)
            continue;
        if (auto pill = (*it)->model.statusPill(); pill.state != logic::ShareStatusPill::None)
            return pill;
    }
    return std::nullopt;
}

// Walks and tests as `unseenPill` does, so that a press on the pill opens the session it
// describes; change both together.
bool ShareSessions::showNewestUnseen()
{
    for (auto it = sessions.rbegin(); it != sessions.rend(); ++it)
        if (!(*it)->outcomeSeen && (*it)->model.statusPill().state != logic::ShareStatusPill::None) {
            show(**it);
            return true;
        }
    return false;
}

void ShareSessions::showNoted(const std::string& noteId)
{
    for (const auto& session : sessions)
        if (noteKey(*session) == noteId) {
            if (env.layer != nullptr)
                show(*session);
            return;
        }
}

// When `editNotice` returns a notice for this file and the current lane's set, the sheet shows it
// and the editor stays closed until `loadAndEdit` is pressed.
void ShareSessions::openEditorFromSheet(ShareSession& session)
{
    const auto [lanePath, laneName] = env.currentLaneSet ? env.currentLaneSet() : std::pair<std::string, std::string>{};
    if (auto notice = logic::editNotice(session.model.path, lanePath, session.model.validatedName(), laneName)) {
        session.model.notice = std::move(*notice);
        desk.refresh();
        return;
    }
    openEditorFor(session, false);
}

void ShareSessions::openEditorFor(ShareSession& session, bool loadFirst)
{
    // The editor gets the user's own file and the samples the scan found; the list is empty when
    // there was no scan.
    const auto uids = session.model.storeMatch ? session.model.storeMatch->sampleUids : std::vector<std::uint64_t>{};
    if (env.layer != nullptr)
        env.layer->closeLater();
    if (env.openEditor)
        env.openEditor(session.model.path, uids, loadFirst);
}

// Writes a copy on the pool that leaves out the matched samples, then sends it through the same
// `send` and `finish` as the original.
void ShareSessions::shareWithout(ShareSession& session)
{
    // One copy per session, and only while the verdict stands: a second press must not share twice.
    if (session.copying || session.model.stage != SheetStage::storeSamples || !session.model.canShareWithout())
        return;
    const auto target = uploadsFolder + "/without-" + hexMilliseconds() + ".qub";
    const auto uids = session.model.storeMatch->sampleUids;
    fileAt(uploadsFolder).createDirectory();
    // Set before the job is queued and cleared first thing in its answer, so a press in between is
    // turned away by the test above.
    session.copying = true;
    desk.refresh();
    onPool<cs::ShareRefusal>(
        [closing = &closing, source = session.model.path, target, uids] {
            // A copy that has not begun when the editor closes is never written.
            return *closing ? cs::ShareRefusal::copyFailed : cs::writeCopyWithout(source, target, uids);
        },
        [this, target, uids, held = &session](cs::ShareRefusal refusal) {
            if (!isKnown(held))
                return;
            held->copying = false;
            // A failed copy goes straight to the model and not through `finish`, since nothing was
            // sent: the ledger stays as it is and no note is made.
            if (refusal != cs::ShareRefusal::none) {
                cs::ShareOutcome failed;
                failed.refusal = refusal;
                held->model.applyOutcome(failed);
                desk.refresh();
                return;
            }
            // All of this has to be in place before `send`, which builds its job from the model.
            // `finish` later deletes `copyPath`, and `scanForStoreMatch` adds `removedSamples` to
            // what it finds.
            held->copyPath = target;
            held->removedSamples = uids;
            held->model.setUploadPath(target);
            held->model.retry();
            send(*held);
        });
}

} // namespace bt6::ui::community
