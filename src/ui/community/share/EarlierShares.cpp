/*
 * Finds the local file behind an earlier share and takes it either to a share session or to the
 * editor. Every route goes through withSharedFile, which may answer at once or only after the user
 * has picked a file, so the next step is passed in as a callback. The session routes first check
 * the id, the gate and the terms; the editor route checks only the id, and may scan the file on
 * the pool before it opens.
 */
#include "ui/community/share/EarlierShares.h"

#include "library/folders/LibraryFolders.h"
#include "store/community/CommunityAddresses.h"
#include "store/community/StoreSamples.h"
#include "ui/community/logic/ShareSheetTexts.h"
#include "ui/community/share/PoolJobs.h"

namespace bt6::ui::community {
namespace {

// The absolute path test comes first because juce::File expects a full path and asserts in debug
// builds on a relative one.
bool isExistingFile(const std::string& path)
{
    return !path.empty() && juce::File::isAbsolutePath(juce::String::fromUTF8(path.c_str())) &&
           juce::File(juce::String::fromUTF8(path.c_str())).existsAsFile();
}

} // namespace

EarlierShares::EarlierShares(const ShareEnv& env, ShareDesk& desk, ShareSessions& sessions, ShownSheet& shown,
                             core::store::FileLedger& ledger, juce::ThreadPool& pool)
    : env(env), desk(desk), sessions(sessions), shown(shown), ledger(ledger), pool(pool)
{
}

void EarlierShares::withSharedFile(const std::string& id, const std::string& name,
                                   std::function<void(std::string)> action)
{
    // The first recorded path that still exists wins, and the action then runs before this method
    // returns. Stale paths are passed over, and only when none is left is the user asked.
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
    // The chooser answers later, when this object may be gone. The token must be tested before any
    // member is touched, and that test also covers the actions passed in, which capture this
    // themselves.
    Weak token = alive;
    env.choosers->choose(request,
                         [this, token, id, action = std::move(action)](const widgets::FileChoosers::Chosen& chosen) {
                             if (token.expired() || chosen.isEmpty())
                                 return;
                             const auto path = chosen[0].getFullPathName().toStdString();
                             if (!isExistingFile(path))
                                 return;
                             // Files the choice under the share's id, where the lookup above
                             // reads; without an id there is nothing to file it under.
                             if (!id.empty())
                                 ledger.setPaths(id, {path});
                             action(path);
                         });
}

void EarlierShares::shareNewVersion(const std::string& id, const std::string& name)
{
    if (desk.host() == nullptr || !cs::isCommunityId(id))
        return;
    // A failed gate ends the request: it is not kept for after the sign-in.
    if (!desk.passesGate()) {
        if (env.askSignIn)
            env.askSignIn();
        return;
    }
    desk.withTerms(
        [this, id, name] { withSharedFile(id, name, [this, id](std::string path) { sessions.open(path, id); }); });
}

void EarlierShares::fixShare(const std::string& id, const std::string& name, const std::optional<cs::Refusal>& refusal)
{
    if (!cs::isCommunityId(id))
        return;
    withSharedFile(id, name, [this, name, refusal](std::string path) {
        // For this refusal the file is scanned on the pool to find the samples concerned. No match
        // gives an empty list, and the editor opens all the same.
        if (refusal && refusal->code == "store_samples") {
            runOnPool<std::vector<std::uint64_t>>(
                pool, alive,
                [path, refusal] {
                    auto match = cs::scanStoreSamples(path, *refusal);
                    return match ? match->sampleUids : std::vector<std::uint64_t>{};
                },
                [this, path, name](std::vector<std::uint64_t> uids) { openEditorAsked(path, name, std::move(uids)); });
            return;
        }
        openEditorAsked(path, name, {});
    });
}

void EarlierShares::openEditorAsked(const std::string& path, const std::string& name,
                                    std::vector<std::uint64_t> sampleUids)
{
    const auto [lanePath, laneName] = env.currentLaneSet ? env.currentLaneSet() : std::pair<std::string, std::string>{};
    // No notice means the editor can open straight away, with false as the last argument; after a
    // confirmed ask it is true.
    const auto notice = logic::editNotice(path, lanePath, name, laneName);
    if (!notice) {
        if (env.openEditor)
            env.openEditor(path, sampleUids, false);
        return;
    }
    if (env.layer == nullptr)
        return;
    // The layer is about to show the ask, so the shown session is dropped first.
    shown.forgetSession();
    env.layer->showEditorAsk(
        *notice,
        [this, path, sampleUids] {
            env.layer->closeLater();
            if (env.openEditor)
                env.openEditor(path, sampleUids, true);
        },
        [this] { env.layer->closeLater(); });
}

void EarlierShares::showShareDetails(const std::string& id, const std::string& name, cs::ShareState state,
                                     const std::optional<cs::Refusal>& given)
{
    if (desk.host() == nullptr || env.layer == nullptr || !cs::isCommunityId(id))
        return;
    if (!desk.passesGate()) {
        if (env.askSignIn)
            env.askSignIn();
        return;
    }
    auto refusal = given;
    bool removed = false;
    // A removed share gets a fresh "removed" refusal in place of the given one, unless that one is
    // "store_samples", which is kept. So Removed with no refusal still shows details, while any
    // other state without a refusal ends below.
    if (state == cs::ShareState::Removed && !(refusal && refusal->code == "store_samples")) {
        refusal = cs::Refusal{};
        refusal->code = "removed";
        removed = true;
    }
    if (!refusal)
        return;
    desk.withTerms([this, id, name, refusal, removed] {
        withSharedFile(id, name, [this, id, refusal, removed](std::string path) {
            // With the "removed" refusal the session opens without the share's id; otherwise it
            // opens under it. The outcome below carries the id in both cases.
            auto* session = sessions.open(path, removed ? std::string() : id);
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

} // namespace bt6::ui::community
