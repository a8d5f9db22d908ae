/*
 * Runs a re-detect of the hits, with a question first when it would cost edits. request() works
 * out the loss: if describe() has no words for it, run() starts at once; otherwise confirm() puts
 * a card on the overlay host, and a yes leads to run(). run() clears the undo history when the
 * model worked in place, logs which path was taken and refreshes the button.
 */
#include "ui/shell/pages/RedetectFlow.h"

#include "core/Utf8.h"
#include "ui/widgets/overlay/RedetectConfirmPrompt.h"

namespace bt6::ui::shell {
namespace {

constexpr std::uint16_t runTrace = 0x0830, promptTrace = 0x0832;

enum class RunPath { Undoable, HistoryCleared, NoTrack, HandedToAnalysis };
enum class PromptStep { Shown, Confirmed, Declined, Dismissed };

/// Empty when nothing would be lost.
juce::String describe(const map::RedetectLoss& loss)
{
    const juce::String rest = " The sounds you picked and your other changes to hits stay.";
    // The widest loss is tested first and hides the others: with changesCleared 3 and addedCleared
    // 2, only this sentence is shown. changesKept has no text, so a loss of that alone asks
    // nothing.
    if (loss.changesCleared > 0)
        return "Every change you made to the hits will be cleared.";
    if (loss.addedCleared > 0 && loss.similarRestored > 0)
        return "The hits you added by hand will be cleared and hits you took out with Remove Similar or Keep Similar "
               "will come back." + rest;
    if (loss.addedCleared > 0)
        return "The hits you added by hand will be cleared." + rest;
    if (loss.similarRestored > 0)
        return "Hits you took out with Remove Similar or Keep Similar will come back." + rest;
    return {};
}

} // namespace

RedetectFlow::RedetectFlow(edit::EditView& editView, OverlayHost& overlayHost, UndoHost& history)
    : view(editView), overlays(overlayHost), undoHost(history)
{}

void RedetectFlow::request()
{
    if (const auto lost = loss(); describe(lost).isNotEmpty())
        confirm(lost);
    else
        run();
}

void RedetectFlow::refreshControl()
{
    auto& model = view.model;
    const bool clearsCapture = model.backend().lacksTrackSource();
    // Off in capture view and in live mode, and also during playback when there is no track
    // source, where a run would clear the captured waveform.
    view.setRedetectEnabled(!model.captureView() && model.mode() != edit::ViewMode::Live &&
                            !(clearsCapture && model.backend().isPlaying()));
    view.setRedetectTooltip(
        core::utf8(clearsCapture ? "Re-detect — clears every trigger and the captured waveform; play to capture again"
                                 : "Re-detect hits — manual edits are preserved"));
}

map::RedetectLoss RedetectFlow::loss() const
{
    const auto& model = view.model;
    const auto& backend = model.backend();
    if (model.captureView())
        return {};
    if (backend.lacksTrackSource())
        return backend.editCounts(false);
    // A kit analysed again in place from the host's track loses only what was made in the kit's own map.
    if (model.mode() == edit::ViewMode::Kit && backend.isHostTrackMode())
        return backend.editCounts(true);
    // In the remaining cases the empty loss makes request() run without asking.
    return {};
}

void RedetectFlow::confirm(const map::RedetectLoss& lost)
{
    // The card outlives this call, so the loss is captured by value. The callbacks are guarded
    // because the overlay host, not this object, owns the card that holds them.
    const std::function<void(PromptStep)> traceStep = lifetime.guard([this, lost](PromptStep step) {
        trace(promptTrace, {step, lost.addedCleared, lost.similarRestored, lost.changesCleared, lost.changesKept});
    });
    const std::function<void(bool)> runIfConfirmed = lifetime.guard([this](bool confirmed) {
        if (confirmed)
            run();
    });
    const std::function<void(bool)> answerLater = overlays.deferredAnswer(OverlayKind::Redetect, runIfConfirmed);
    // The log tells what the user answered, also when the answer comes too late to count.
    const auto onAnswer = [traceStep, answerLater](bool confirmed) {
        traceStep(confirmed ? PromptStep::Confirmed : PromptStep::Declined);
        answerLater(confirmed);
    };
    overlays.showCard(std::make_unique<RedetectConfirmPrompt>(
                          RedetectConfirmPrompt::Hooks{.body = describe(lost),
                                                       .onAnswer = onAnswer,
                                                       .onDismissed = [traceStep] { traceStep(PromptStep::Dismissed); }}),
                      OverlayKind::Redetect);
    traceStep(PromptStep::Shown);
}

void RedetectFlow::run()
{
    auto& model = view.model;
    // Read before redetect(), so that the log tells the state the run started from.
    const bool hadNoTrack = model.backend().lacksTrackSource();

    // Steps from before would refer to hits that are gone.
    const bool ranInPlace = model.redetect();
    if (ranInPlace) {
        undoHost.history.noteChange();
        undoHost.history.clearUndoHistory();
    }
    // The first match wins: a run in place counts as HistoryCleared even when there was no track
    // source.
    const auto path = ranInPlace                         ? RunPath::HistoryCleared
                      : hadNoTrack                       ? RunPath::NoTrack
                      : model.redetectHandedToAnalysis() ? RunPath::HandedToAnalysis
                                                         : RunPath::Undoable;
    trace(runTrace, {path});
    refreshControl();
}

void RedetectFlow::trace(std::uint16_t code, const diag::TraceArgs& args) const
{
    // Without a diagnostics sink the line is dropped; nothing else here depends on it.
    if (view.hooks.diagnostics != nullptr)
        view.hooks.diagnostics->log(core::utf8(core::formatTraceLine(code, args)));
}

} // namespace bt6::ui::shell
