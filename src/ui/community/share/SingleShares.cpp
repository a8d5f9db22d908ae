/*
 * Finds a local file for an earlier share and passes its path on, either to a new share session or
 * to the set editor. Callers reach the file through withSharedFile(), which may answer at once or
 * after the user has chosen a file, so what follows sits in callbacks. The two flows that open a
 * share sheet check the id and the sign-in gate before they ask for the terms. Slow file work runs
 * through onPool(), whose second function takes the result. The sheet actions at the end work on
 * an open session and use its model and its copying flag as shared state.
 */
#include "ui/community/share/ShareService.h"

#include "library/folders/LibraryFolders.h"
#include "store/community/CommunityAddresses.h"
#include "store/community/StoreSamples.h"
#include "ui/community/logic/ShareSheetTexts.h"

#include <chrono>

// The flows that act on one earlier share, and the set-editor and store-sample actions of the share sheet.
namespace bt6::ui::community {
namespace {

using logic::SheetStage;

juce::File fileAt(const std::string& path)
{
    return juce::File(juce::String::fromUTF8(path.c_str()));
}

// Empty and relative paths are turned down before a juce::File is made, because that class expects
// an absolute path. A folder at the path also counts as no file.
bool isExistingFile(const std::string& path)
{
    return !path.empty() && juce::File::isAbsolutePath(juce::String::fromUTF8(path.c_str())) &&
           fileAt(path).existsAsFile();
}

// Wall-clock milliseconds since the epoch in hexadecimal, so 1000 ms gives "3e8". Two calls within
// one millisecond give the same text.
std::string hexMilliseconds()
{
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    return juce::String::toHexString(static_cast<juce::int64>(ms)).toStdString();
}

} // namespace

// The action runs before this returns when the ledger knows a path that still exists. Otherwise it
// runs later from the chooser, or not at all if the user cancels, so callers must not count on it
// having run.
void ShareService::withSharedFile(const std::string& id, const std::string& name,
                                  std::function<void(std::string)> action)
{
    // The first path that still exists wins; later ones are not looked at.
    for (const auto& path : ledger.pathsOf(id))
        if (isExistingFile(path)) {
            action(path);
            return;
        }
    if (env.choosers == nullptr)
        return;
    widgets::FileRequest request;
    request.kind = widgets::FileRequest::Kind::OpenFile;
    request.title =
        juce::String::fromUTF8(("Choose the QUB you shared as \xE2\x80\x9C" + name + "\xE2\x80\x9D").c_str());
    // A new user has no "User Qubs" yet: made here, the chooser opens in it rather than beside it.
    request.start = lib::userQubsFolder();
    request.start.createDirectory();
    request.patterns = "*.qub";
    // The chooser can outlive this service. The token is tested before anything reached through
    // `this` is touched.
    Weak token = alive;
    env.choosers->choose(request,
                         [this, token, id, action = std::move(action)](const widgets::FileChoosers::Chosen& chosen) {
                             if (token.expired() || chosen.isEmpty())
                                 return;
                             const auto path = chosen[0].getFullPathName().toStdString();
                             if (!isExistingFile(path))
                                 return;
                             // Recorded so that the next call for this id finds the file without
                             // asking. Without an id there is nothing to file it under.
                             if (!id.empty())
                                 ledger.setPaths(id, {path});
                             action(path);
                         });
}

// Signing in comes before the terms, and a failed gate ends this call. The id goes on to
// openShare(), which ties the new upload to the earlier share.
void ShareService::shareNewVersion(const std::string& id, const std::string& name)
{
    if (host() == nullptr || !cs::isCommunityId(id))
        return;
    if (!passesGate()) {
        if (env.askSignIn)
            env.askSignIn();
        return;
    }
    withTerms([this, id, name] { withSharedFile(id, name, [this, id](std::string path) { openShare(path, id); }); });
}

// Opens the file in the set editor. For a "store_samples" refusal the file is scanned first, so
// that the editor receives the uids of the samples concerned.
void ShareService::fixShare(const std::string& id, const std::string& name, const std::optional<cs::Refusal>& refusal)
{
    if (!cs::isCommunityId(id))
        return;
    withSharedFile(id, name, [this, name, refusal](std::string path) {
        if (refusal && refusal->code == "store_samples") {
            onPool<std::vector<std::uint64_t>>(
                [path, refusal] {
                    auto match = cs::scanStoreSamples(path, *refusal);
                    // No match still opens the editor, just with no uids to point at.
                    return match ? match->sampleUids : std::vector<std::uint64_t>{};
                },
                [this, path, name](std::vector<std::uint64_t> uids) { openEditorAsked(path, name, std::move(uids)); });
            return;
        }
        openEditorAsked(path, name, {});
    });
}

// Opens the editor directly when editNotice() has nothing to say about the set in the current
// lane. Otherwise a card asks first, and the editor opens only on its confirmation. The last
// argument of openEditor is false on the direct way and true after the card.
void ShareService::openEditorAsked(const std::string& path, const std::string& name,
                                   std::vector<std::uint64_t> sampleUids)
{
    const auto [lanePath, laneName] = env.currentLaneSet ? env.currentLaneSet() : std::pair<std::string, std::string>{};
    const auto notice = logic::editNotice(path, lanePath, name, laneName);
    if (!notice) {
        if (env.openEditor)
            env.openEditor(path, sampleUids, false);
        return;
    }
    if (env.layer == nullptr)
        return;
    // The card takes the place of any session's sheet in the layer, so no session counts as shown
    // from here on.
    shownSession = nullptr;
    env.layer->showEditorAsk(
        *notice,
        [this, path, sampleUids] {
            env.layer->closeLater();
            if (env.openEditor)
                env.openEditor(path, sampleUids, true);
        },
        [this] { env.layer->closeLater(); });
}

// Opens a share sheet on the local file and leaves the earlier refusal on its session as the
// pending outcome. Nothing is opened when there is no refusal to show.
void ShareService::showShareDetails(const std::string& id, const std::string& name, cs::ShareState state,
                                    const std::optional<cs::Refusal>& given)
{
    if (host() == nullptr || env.layer == nullptr || !cs::isCommunityId(id))
        return;
    if (!passesGate()) {
        if (env.askSignIn)
            env.askSignIn();
        return;
    }
    auto refusal = given;
    bool removed = false;
    // A removed share gets a fresh "removed" refusal in place of the given one, except that
    // "store_samples" is kept because it says more. Removed with no refusal becomes "removed";
    // Removed with "store_samples" stays as given and keeps its id below.
    if (state == cs::ShareState::Removed && !(refusal && refusal->code == "store_samples")) {
        refusal = cs::Refusal{};
        refusal->code = "removed";
        removed = true;
    }
    if (!refusal)
        return;
    withTerms([this, id, name, refusal, removed] {
        withSharedFile(id, name, [this, id, refusal, removed](std::string path) {
            // A share replaced by "removed" is opened without its id, though the outcome below
            // still carries it.
            auto* session = openShare(path, removed ? std::string() : id);
            if (session == nullptr)
                return;
            cs::ShareOutcome outcome;
            outcome.kind = cs::ShareStep::refused;
            outcome.serverRefusal = refusal;
            outcome.qubId = id;
            session->pendingOutcome = std::move(outcome);
        });
    });
}

// Unlike openEditorAsked(), this puts the question into the open sheet's own model and redraws it,
// instead of showing another card.
void ShareService::openEditorFromSheet(Session& session)
{
    const auto [lanePath, laneName] = env.currentLaneSet ? env.currentLaneSet() : std::pair<std::string, std::string>{};
    if (auto notice = logic::editNotice(session.model.path, lanePath, session.model.validatedName(), laneName)) {
        session.model.notice = std::move(*notice);
        refresh();
        return;
    }
    openEditorFor(session, false);
}

void ShareService::openEditorFor(Session& session, bool loadFirst)
{
    // Copied before the layer is told to close the sheet that this session belongs to.
    const auto uids = session.model.storeMatch ? session.model.storeMatch->sampleUids : std::vector<std::uint64_t>{};
    if (env.layer != nullptr)
        env.layer->closeLater();
    if (env.openEditor)
        env.openEditor(session.model.path, uids, loadFirst);
}

// Writes a copy without the matched samples to the uploads folder, then points the session at that
// copy and sends it. The user's own file is only the source.
void ShareService::shareWithout(Session& session)
{
    // One copy per session, and only while the verdict stands: a second press must not share twice.
    if (session.copying || session.model.stage != SheetStage::storeSamples || !session.model.canShareWithout())
        return;
    const auto target = uploadsFolder() + "/without-" + hexMilliseconds() + ".qub";
    // Relies on canShareWithout() having held above, since the match is used here without a test
    // of its own.
    const auto uids = session.model.storeMatch->sampleUids;
    fileAt(uploadsFolder()).createDirectory();
    // Set before the work starts, so a second press during the copy returns at the top.
    session.copying = true;
    refresh();
    onPool<cs::ShareRefusal>(
        [this, source = session.model.path, target, uids] {
            // A copy that has not begun when the editor closes is never written.
            return closing ? cs::ShareRefusal::copyFailed : cs::writeCopyWithout(source, target, uids);
        },
        [this, target, uids, held = &session](cs::ShareRefusal refusal) {
            // The session may have gone while the copy was written. The pointer is looked up
            // before it is followed.
            if (!isKnown(held))
                return;
            held->copying = false;
            if (refusal != cs::ShareRefusal::none) {
                // A failed copy is shown as a refused outcome. The copying flag is already down,
                // so it does not block another try.
                cs::ShareOutcome failed;
                failed.refusal = refusal;
                held->model.applyOutcome(failed);
                refresh();
                return;
            }
            held->copyPath = target;
            held->removedSamples = uids;
            // The upload path must be the copy's before send() runs, or the file with the samples
            // would go out.
            held->model.setUploadPath(target);
            held->model.retry();
            send(*held);
        });
}

} // namespace bt6::ui::community
