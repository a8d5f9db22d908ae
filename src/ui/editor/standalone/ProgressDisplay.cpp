/*
 * Decides whether the progress box is open and feeds it while it is. standaloneProgressInputs()
 * gathers the job's status and the awaited alignment, and serves both the decision in
 * syncStandaloneProgressBox() and the open box, which calls it through a hook. The sync has to be
 * called repeatedly, since nothing here opens the box by itself.
 */
#include "ui/editor/standalone/ProgressDisplay.h"

#include "processor/standalone/StandaloneWorkflow.h"
#include "processor/transport/HostTransport.h"
#include "ui/shell/notices/StandaloneProgressBox.h"

namespace bt6::ui::editor {

using shell::logic::ProgressInputs;

void ProgressDisplay::syncStandaloneProgressBox()
{
    auto& overlays = editor.shell.overlayHost;
    if (!describeJobProgress(standaloneProgressInputs()).visible)
        return closeStandaloneProgressBox();
    if (overlays.progressBox() != nullptr)
        return;

    // The close is posted because it takes away the box whose own hook is still running.
    // `onCancel` is handed over here, so it must be set before the box opens.
    overlays.setProgressBox(std::make_unique<shell::StandaloneProgressBox>(shell::StandaloneProgressBox::Hooks{
        .inputs = [this] { return standaloneProgressInputs(); },
        .detail = [this] { return editor.processor.standalone().standaloneFileStatus().busyLabel; },
        .cancel = onCancel,
        .finished = [this] { editor.lifetime.post([this] { closeStandaloneProgressBox(); }); }}));
}

void ProgressDisplay::closeStandaloneProgressBox()
{
    // Without this return, each sync with nothing to show would pull the keyboard focus back to
    // the shell.
    if (editor.shell.overlayHost.progressBox() == nullptr)
        return;
    editor.shell.overlayHost.setProgressBox(nullptr);
    editor.shell.reclaimFocus();
}

ProgressInputs ProgressDisplay::standaloneProgressInputs() const
{
    const auto lock = editor.lockState();
    const auto status = editor.processor.standalone().standaloneFileStatus();
    const auto alignment = awaitedAlignment();
    // The cast needs both enumerations to number their states alike. The edit gesture is passed on
    // as a flag, not applied here.
    return {.standalone = editor.processor.context().host.isStandalone(),
            .job = static_cast<ProgressInputs::Job>(status.state),
            .fraction = status.progress,
            .elapsedMs = status.elapsedMs,
            .canceling = status.stopping,
            .aligning = alignment.has_value(),
            .alignFraction = alignment.value_or(0.0),
            .hideAlignment = std::ranges::any_of(editor.views, &ViewWiring::isEditGestureInProgress)};
}

/// How far the measuring has come, if a hit near the play head waits for it and no older plan stands in meanwhile.
std::optional<double> ProgressDisplay::awaitedAlignment() const
{
    // Nothing is awaited when no lane job runs, playback stands still or the position is negative,
    // nor when an active, unarmed window already covers the play head.
    const auto& session = editor.processor.context().map;
    const auto& windows = session.store.liveWindows;
    const auto progress = session.plans.measuring.progress();
    const std::int64_t position = editor.processor.transport().position();
    if (!session.plans.measuring.laneJobRunning() || !progress || position < 0 || !session.port.hostPlaying() ||
        (windows.active && !windows.armed && windows.focus.contains(position)))
        return {};

    const auto near = map::FocusWindows::around({position}, session.store.sessionRate, session.store.decimation);
    if (std::ranges::none_of(session.plans.publishedPositions(), [&](auto hit) { return near.contains(hit); }))
        return {};
    // 30 of 120 gives 0.25. A total of 0 gives 0.0, which still counts as waiting, unlike the
    // empty results above.
    return progress->total > 0 ? static_cast<double>(progress->processed) / static_cast<double>(progress->total) : 0.0;
}

} // namespace bt6::ui::editor
