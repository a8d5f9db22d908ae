#include "ui/community/share/ShareService.h"

namespace bt6::ui::community {

FolderShareRun::Env ShareService::folderEnv()
{
    FolderShareRun::Env folderEnv;
    folderEnv.host = [this] { return host(); };
    folderEnv.signedIn = [this] { return passesGate(); };
    folderEnv.nowMs = [this] { return nowMs(); };
    folderEnv.refresh = [this] { refresh(); };
    folderEnv.relayout = [this] {
        if (env.relayoutPane)
            env.relayoutPane();
    };
    folderEnv.sheetShown = [this] {
        return folderShown && env.layer != nullptr && env.layer->shown() != SharePresenter::Shown::nothing;
    };
    // The folder's sheet holds the run's model: it closes before the model goes.
    folderEnv.releaseRun = [this] {
        if (folderShown && env.layer != nullptr && env.layer->shown() == SharePresenter::Shown::folderSheet)
            env.layer->close();
    };
    folderEnv.noteFolder = [this] { noteFolder(); };
    return folderEnv;
}

void ShareService::shareFolder(const std::string& folder)
{
    if (host() == nullptr || env.layer == nullptr || folder.empty())
        return;
    if (!passesGate()) {
        if (env.askSignIn)
            env.askSignIn();
        return;
    }
    withTerms([this, folder] { openFolder(folder); });
}

void ShareService::openFolder(const std::string& folder)
{
    if (env.layer == nullptr || folder.empty())
        return;
    const auto* before = folders->run();
    const auto number = before != nullptr ? before->number : 0;
    if (!folders->openFolder(folder))
        return;
    if (folders->run()->number != number)
        learnFolderHandle();
    showFolder();
}

void ShareService::showFolder()
{
    auto* run = folders->run();
    if (run == nullptr || env.layer == nullptr)
        return;
    if (run->model.allFinished() && run->model.stage != logic::FolderStage::setup)
        run->outcomeSeen = true;
    shownSession = nullptr;
    env.layer->showFolderSheet(run->model, folderHooks());
    folderShown = true; // after the show: closing the card before it clears the flag
    if (env.relayoutPane)
        env.relayoutPane();
}

FolderShareHooks ShareService::folderHooks()
{
    FolderShareHooks hooks;
    hooks.shareAll = [this] { folders->startRun(); };
    hooks.dismiss = [this] {
        if (env.layer != nullptr)
            env.layer->closeLater();
    };
    hooks.stopAfterThese = [this] { folders->stopRun(); };
    hooks.saveHandle = [this](const std::string& handle) { saveFolderHandle(handle); };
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

void ShareService::learnFolderHandle()
{
    auto* community = host();
    const auto* run = folders->run();
    if (community == nullptr || run == nullptr)
        return;
    Weak token = alive;
    community->fetchMine([this, token, number = run->number](cs::CommunityStatus status, cs::MineAnswer mine) {
        if (token.expired() || !status.ok())
            return;
        if (auto* current = folders->run(); current != nullptr && current->number == number)
            current->model.handle.setKnown(mine.handle);
        refresh();
    });
}

void ShareService::saveFolderHandle(const std::string& handle)
{
    auto* community = host();
    const auto* run = folders->run();
    if (community == nullptr || run == nullptr)
        return;
    Weak token = alive;
    community->setHandle(handle, [this, token, number = run->number](cs::CommunityStatus status, std::string stored) {
        if (token.expired())
            return;
        if (auto* current = folders->run(); current != nullptr && current->number == number)
            current->model.handle.applySaveAnswer(status, stored);
        refresh();
    });
}

void ShareService::noteFolder()
{
    const auto* run = folders->run();
    if (run == nullptr)
        return;
    if (folderShown && env.layer != nullptr && env.layer->shown() != SharePresenter::Shown::nothing)
        return;
    const auto& model = run->model;
    const auto counts = model.stateCounts();
    auto note = makeGroupNote("folder:" + model.folder, model.name, model.drum, static_cast<std::int32_t>(counts.done),
                              static_cast<std::int32_t>(model.order.size()), !model.allFinished());
    if (note)
        notes.push_back(std::move(*note));
}

} // namespace bt6::ui::community
