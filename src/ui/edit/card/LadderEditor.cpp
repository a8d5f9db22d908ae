/*
 * Turns the ribbon's callbacks into model edits for the hat lane. A cut drag writes each step to
 * the model at once, while `gesture` keeps the cuts from before the drag: a release commits
 * against those, a cancel writes them back. refresh() feeds the ribbon from the model and ends a
 * drag that no longer fits its target.
 */
#include "ui/edit/card/LadderEditor.h"

#include "core/Utf8.h"

namespace bt6::ui::edit {

LadderEditor::LadderEditor(EditViewModel& edited) : model(edited)
{
    ribbon.onCutDragBegin = [this](int) {
        gesture =
            CutGesture{TargetSnapshot::of(model), model.ladderRungs(core::Lane::Hat), currentCuts(), currentCuts()};
    };
    ribbon.onCutDrag = [this](int cut, int percent) { moveCut(cut, percent); };
    ribbon.onCutDragEnd = [this] { finishCutGesture(); };
    ribbon.onCutDragCancel = [this] { cancelCutGesture(); };
    ribbon.onCutReset = [this](int cut) { model.resetLadderCut(cut); };
    ribbon.onToggleRung = [this](int articulation) { model.toggleLadderRung(articulation); };
    ribbon.onMoveRung = [this](int from, int to) { model.moveLadderRung(from, to); };
    ribbon.clampCut = [this](int cut, int percent) { return model.clampLadderCut(core::Lane::Hat, cut, percent); };
}

void LadderEditor::refresh(bool shown)
{
    // The ribbon answers with onCutDragCancel, so cancelCutGesture() has put the cuts back before
    // the ladder is read below.
    if (!shown || (gesture && !gestureHolds()))
        ribbon.cancelCutDrag();
    ribbon.setVisible(shown);
    if (!shown)
        return;

    const auto named = [facts = model.articulationNames(core::Lane::Hat)](const std::vector<int>& articulations) {
        std::vector<PedalLadder::Rung> rungs;
        for (const int articulation : articulations)
            rungs.push_back({articulation, core::utf8(facts.nameOf(articulation))});
        return rungs;
    };
    ribbon.setLadder({named(model.ladderRungs(core::Lane::Hat)), model.ladderCuts(core::Lane::Hat),
                      named(model.selectableArticulations(core::Lane::Hat))});
}

bool LadderEditor::gestureHolds() const
{
    return gesture && gesture->snapshot == TargetSnapshot::of(model) &&
           gesture->rungs == model.ladderRungs(core::Lane::Hat);
}

void LadderEditor::moveCut(int cut, int percent)
{
    if (!gestureHolds())
        return ribbon.cancelCutDrag();
    const auto cuts = model.cutsWith(core::Lane::Hat, cut, percent);
    // The last cuts this drag wrote; cancelCutGesture() compares them with the model's.
    gesture->after = cuts;
    model.setLadderCuts(core::Lane::Hat, cuts);
}

void LadderEditor::finishCutGesture()
{
    // `gesture` is emptied before the commit runs, so a refresh() during it finds nothing to
    // cancel.
    if (gestureHolds())
        model.commitLadderCuts(core::Lane::Hat, std::exchange(gesture, std::nullopt)->before);
    else
        cancelCutGesture();
}

void LadderEditor::cancelCutGesture()
{
    // Cuts that something else has changed meanwhile are left as they are.
    const auto abandoned = std::exchange(gesture, std::nullopt);
    // Asks only that the target still exists, not that it is still the edited one as
    // gestureHolds() does.
    if (abandoned && abandoned->snapshot.stillExists(model) && currentCuts() == abandoned->after)
        model.setLadderCuts(core::Lane::Hat, abandoned->before);
}

} // namespace bt6::ui::edit
