/*
 * Loads a set for one zone in the background and hands the result to the session backend. The
 * state that the load depends on is recorded under the lock when it is asked for and compared
 * again when it finishes; if it differs, the result is dropped, errors included.
 */
#include "ui/editor/loading/ZoneSets.h"

#include "sources/names/SoundOrder.h"
#include "ui/editor/edit/backend/ArticulationMeasures.h"

namespace bt6::ui::editor {
namespace {

/// What must not change while a zone's set loads.
auto circumstancesOf(ProcessorContext& context)
{
    const bool isKit = context.isKitInputMode();
    // In kit mode the current lane is replaced by -1, so that choosing another lane doesn't void
    // the load; outside it, a change of lane does.
    return std::tuple(std::uint64_t{context.restoreCount}, isKit, isKit ? -1 : context.currentLane.load());
}

int suitableArticulation(const Instrument& set, int lane, int row, const midi::NoteMap& notes)
{
    const auto measures = editor::measureArticulations(set, lane);
    return edit::tomqub::pickSound(
        {set.articulationNames, set.layers.articulationsWithSamples(), measures, notes.hatAuto, set.layers.pedalMask},
        row, lane == core::Lane::Hat);
}

} // namespace

void pickRowQub(EditorContext& editor, edit::SessionBackend& backend, int lane, int row, const std::string& path,
                int articulation)
{
    auto& context = editor.processor.context();
    const auto lock = editor.lockState();
    const auto finish = [=, &editor, &backend, &context, started = circumstancesOf(context)](QubLoadOutcome outcome,
                                                                                             RetainedStackSlot built) {
        if (circumstancesOf(context) != started)
            return;
        if (!outcome.error.empty())
            return editor.laneLoading.showLoadFailure(
                lane == core::Lane::Hat ? usermsg::LoadTarget::HiHatRow : usermsg::LoadTarget::TomRow, path, outcome);

        // The sounds can only be measured once the set is loaded, so a negative `articulation`
        // loads with band 0 and the fitting band is put in here, before the slot is installed.
        if (articulation < 0 && built.instrument)
            built.slot.band = static_cast<std::uint8_t>(
                suitableArticulation(*built.instrument, lane, row, context.retainedState.noteMap.map));
        backend.setClassSlot(lane, row, std::move(built));
    };
    editor.laneLoading.loadZoneSet(lane, row, path, std::max(articulation, 0), finish);
}

} // namespace bt6::ui::editor
