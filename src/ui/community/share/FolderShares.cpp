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
