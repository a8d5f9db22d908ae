/*
 * Joins a folder's share run to the sheet layer, the share desk and the user's handle. A request
 * passes the sign-in gate and the terms before openFolder() opens the run and shows its sheet. The
 * run reaches back through the callbacks of folderEnv(), the sheet through those of folderHooks(),
 * and both sets capture this object. Answers about the handle arrive later, so they carry a weak
 * token for this object and the number of the run they were asked for. `outcomeSeen` and the
 * `shown` mark decide whether a pill, a note or the sheet itself tells the user how the run
 * stands.
 */
#include "ui/community/share/FolderShares.h"

namespace bt6::ui::community {

// `folders` is the last member and so is built last: the callbacks from folderEnv() read `env`,
// `desk` and `shown`, which are bound by then.
FolderShares::FolderShares(const ShareEnv& env, ShareDesk& desk, ShownSheet& shown, const std::string& dataFolder,
                           juce::ThreadPool& pool, const std::atomic<bool>& closing)
    : env(env), desk(desk), shown(shown),
      folders(std::make_unique<FolderShareRun>(folderEnv(), dataFolder, pool, closing))
{
}

FolderShareRun::Env FolderShares::folderEnv()
{
    FolderShareRun::Env folderEnv;
    folderEnv.host = [this] { return desk.host(); };
    folderEnv.signedIn = [this] { return desk.passesGate(); };
    folderEnv.nowMs = [this] { return desk.nowMs(); };
    folderEnv.refresh = [this] { desk.refresh(); };
    folderEnv.relayout = [this] {
        if (env.relayoutPane)
            env.relayoutPane();
    };
    // The mark alone is not enough, as the layer may show nothing while `shown` still says folder.
    folderEnv.sheetShown = [this] {
        return shown.isFolder() && env.layer != nullptr && env.layer->shown() != SharePresenter::Shown::nothing;
    };
    // The folder's sheet holds the run's model: it closes before the model goes.
    folderEnv.releaseRun = [this] {
        if (shown.isFolder() && env.layer != nullptr && env.layer->shown() == SharePresenter::Shown::folderSheet)
            env.layer->close();
    };
    folderEnv.noteFolder = [this] { noteFolder(); };
    return folderEnv;
}

void FolderShares::shareFolder(const std::string& folder)
{
    if (desk.host() == nullptr || env.layer == nullptr || folder.empty())
        return;
    if (!desk.passesGate()) {
        if (env.askSignIn)
            env.askSignIn();
        return;
    }
    // The folder is captured by value, so the callback does not depend on the caller's string.
    desk.withTerms([this, folder] { openFolder(folder); });
}

void FolderShares::openFolder(const std::string& folder)
{
    if (env.layer == nullptr || folder.empty())
        return;
    // The number is copied out because opening a folder may replace the run `before` points to. If
    // it was 3 and is 3 afterwards, the same run is shown again; if it is 4, the run is new and
    // its handle has to be learnt.
    const auto* before = folders->run();
    const auto number = before != nullptr ? before->number : 0;
    if (!folders->openFolder(folder))
        return;
    if (folders->run()->number != number)
        learnHandle();
    showFolder();
}

void FolderShares::showIfAny()
{
    if (folders->run() != nullptr && env.layer != nullptr)
        showFolder();
}

void FolderShares::showFolder()
{
    auto* run = folders->run();
    if (run == nullptr || env.layer == nullptr)
        return;
    // Showing a finished run counts as seeing its outcome. A run still in setup has no outcome, so
    // it is left out whatever allFinished() says.
    if (run->model.allFinished() && run->model.stage != logic::FolderStage::setup)
        run->outcomeSeen = true;
    shown.forgetSession();
    env.layer->showFolderSheet(run->model, folderHooks());
    shown.showFolder(); // after the show: closing the card before it clears the mark
    if (env.relayoutPane)
        env.relayoutPane();
}

std::optional<logic::ShareStatusPill> FolderShares::pendingPill() const
{
    if (const auto* run = folders->run(); run != nullptr && (run->active || !run->outcomeSeen))
        if (auto pill = run->model.statusPill(); pill.state != logic::ShareStatusPill::None)
            return logic::ShareStatusPill{pill.state, std::move(pill.text)};
    return std::nullopt;
}

bool FolderShares::showPending()
{
    if (const auto* run = folders->run(); run != nullptr && (run->active || !run->outcomeSeen)) {
        showFolder();
        return true;
    }
    return false;
}

bool FolderShares::refreshShown()
{
    if (env.layer == nullptr || env.layer->shown() != SharePresenter::Shown::folderSheet)
        return false;
    // A run that ends while its sheet is up is marked here, so pendingPill() stops reporting it
    // once it is no longer active.
    if (auto* run = folders->run(); run != nullptr && run->model.allFinished())
        run->outcomeSeen = true;
    env.layer->refreshSheet();
    return true;
}

void FolderShares::tick()
{
    folders->tick();
}

void FolderShares::close()
{
    folders.reset();
}

FolderShareHooks FolderShares::folderHooks()
{
    FolderShareHooks hooks;
    hooks.shareAll = [this] { folders->startRun(); };
    // The sheet calls this from within its own handling, so the close is put off instead of done
    // at once.
    hooks.dismiss = [this] {
        if (env.layer != nullptr)
            env.layer->closeLater();
    };
    hooks.stopAfterThese = [this] { folders->stopRun(); };
    hooks.saveHandle = [this](const std::string& handle) { saveHandle(handle); };
    hooks.setIncludeSubfolders = [this](bool include) {
        if (auto* run = folders->run())
            folders->listFolder(run->model.folder, include);
    };
    // The play button auditions the file; it never touches a lane.
    hooks.previewFile = [this](const std::string& path) {
        if (env.previewFile)
            env.previewFile(path);
    };
    return hooks;
}

void FolderShares::learnHandle()
{
    auto* community = desk.host();
    const auto* run = folders->run();
    if (community == nullptr || run == nullptr)
        return;
    Weak token = alive;
    community->fetchMine([this, token, number = run->number](cs::CommunityStatus status, cs::MineAnswer mine) {
        if (token.expired() || !status.ok())
            return;
        // If run 4 was opened while the answer for run 3 was on its way, the handle is not put
        // into run 4's model.
        if (auto* current = folders->run(); current != nullptr && current->number == number)
            current->model.handle.setKnown(mine.handle);
        desk.refresh();
    });
}

void FolderShares::saveHandle(const std::string& handle)
{
    auto* community = desk.host();
    const auto* run = folders->run();
    if (community == nullptr || run == nullptr)
        return;
    Weak token = alive;
    community->setHandle(handle, [this, token, number = run->number](cs::CommunityStatus status, std::string stored) {
        if (token.expired())
            return;
        // A failed status is passed on too, unlike in learnHandle(): takeHandleToSave() left the
        // field saving, and it gives out no other handle until that is cleared.
        if (auto* current = folders->run(); current != nullptr && current->number == number)
            current->model.handle.applySaveAnswer(status, stored);
        desk.refresh();
    });
}

void FolderShares::noteFolder()
{
    const auto* run = folders->run();
    if (run == nullptr)
        return;
    // The sheet already shows the progress, so a note is made only while it is off screen.
    if (shown.isFolder() && env.layer != nullptr && env.layer->shown() != SharePresenter::Shown::nothing)
        return;
    const auto& model = run->model;
    // With 12 members, 9 done and the rest still going, the note gets 9, 12 and true.
    const auto counts = model.stateCounts();
    auto note = makeGroupNote("folder:" + model.folder, model.name, model.drum, static_cast<std::int32_t>(counts.done),
                              static_cast<std::int32_t>(model.order.size()), !model.allFinished());
    if (note)
        desk.addNote(std::move(*note));
}

} // namespace bt6::ui::community
