/*
 * Carries the strips' requests to the view's parameters, model, backend and undo. Mix slots take
 * one of two routes, chosen by whether `slotParameters` holds a pointer, and a gesture may mix
 * both: `beginPreFxGesture` opens it, `setSlotValue` changes values, and `commitPreFxGesture`
 * closes it as one named undo step.
 */
#include "ui/mix/HostAdapter.h"

#include "core/Utf8.h"
#include "params/Catalogue.h"
#include "params/host/ParameterTree.h"

namespace bt6::ui::mix {
namespace {

using widgets::mixSlotCount;

// A key divided by `mixSlotCount` gives the lane, and the remainder gives the slot. The key's own
// lane is left out, so the result holds one key fewer than there are lanes.
std::vector<int> sameSlotOnOtherLanes(int key)
{
    std::vector<int> keys;
    for (int lane = 0; lane < core::laneCount; ++lane)
        if (lane != key / widgets::mixSlotCount)
            keys.push_back(widgets::mixStateKey(lane, key % mixSlotCount));
    return keys;
}

} // namespace

MixView::HostAdapter::HostAdapter(MixView& owner) : view(owner)
{
    // Looked up once, so that reading a slot needs no search by name. `getParameter` gives null
    // for an ID that the tree lacks, and that null later sends the slot to the backend.
    for (int lane = 0; lane < core::laneCount; ++lane)
        for (int slot = 0; slot < widgets::mixSlotCount; ++slot)
            slotParameters[lane][slot] =
                view.apvts.getParameter(params::laneParamId(lane, widgets::mixSlotParamName(slot)));
}

double MixView::HostAdapter::sampleRate()
{
    return view.model.backend().sampleRate();
}

juce::String MixView::HostAdapter::laneName(int lane)
{
    return core::utf8(core::laneNames[lane]);
}

void MixView::HostAdapter::selectLane(int lane)
{
    // A set callback replaces the model's own selection: the lane is then not set here.
    view.model.onSelectLane ? view.model.onSelectLane(lane) : view.model.setLane(lane);
}

void MixView::HostAdapter::openSynthEditor(int lane)
{
    juce::NullCheckedInvocation::invoke(view.model.onOpenSynth, lane);
}

juce::String MixView::HostAdapter::irLabel(int lane)
{
    return core::utf8(view.model.irLabel(lane));
}

void MixView::HostAdapter::selectIr(int lane, int factoryId)
{
    view.model.setIrStatus(lane, view.model.backend().selectIr(lane, factoryId));
}

void MixView::HostAdapter::chooseIrFile(int lane)
{
    juce::NullCheckedInvocation::invoke(view.model.chooseIrFile, lane);
}

int MixView::HostAdapter::synthWave(int lane)
{
    return juce::roundToInt(params::valueOr(view.apvts, params::laneParamId(lane, "synth.wave"), 0.0f));
}

void MixView::HostAdapter::togglePhase(int lane)
{
    view.undo.record({juce::String(params::laneParamId(lane, "phase"))}, "Phase flip", [&] { view.model.togglePhase(lane); });
}

float MixView::HostAdapter::slotValue(int lane, int slot)
{
    const auto* parameter = slotParameters[lane][slot];
    // Parameters store 0 to 1, while the strips work in the parameter's real range, so reading and
    // writing convert in opposite directions.
    return parameter != nullptr ? parameter->convertFrom0to1(parameter->getValue()) : view.model.backend().laneValue(lane, slot);
}

void MixView::HostAdapter::setSlotValue(int lane, int slot, float value)
{
    auto* parameter = slotParameters[lane][slot];
    if (parameter == nullptr)
        return view.model.setLaneValue(lane, slot, value);

    parameter->setValueNotifyingHost(parameter->convertTo0to1(value));
    // Outside a gesture no undo step is being gathered from parameters, so there is nothing to
    // refresh.
    if (!inGesture.empty())
        view.undo.refreshChanged();
}

void MixView::HostAdapter::beginPreFxGesture(int lane, const std::vector<int>& slots)
{
    // Closes host gestures still open from a begin that was never committed, so that each
    // parameter's begin is matched by an end.
    endChangeGestures();

    juce::StringArray ids;
    std::vector<int> keys;
    for (const int slot : slots) {
        // Each slot goes into one list only: parameters by ID, the others by key. The host's
        // gesture begins here, before any value changes.
        if (auto* parameter = slotParameters[lane][slot]) {
            ids.add(parameter->paramID);
            inGesture.emplace_back(parameter)->beginChangeGesture();
        } else {
            keys.push_back(widgets::mixStateKey(lane, slot));
        }
    }
    view.undo.begin(ids);
    beginStateGesture(keys);
}

void MixView::HostAdapter::beginStateGesture(const std::vector<int>& keys)
{
    // The undo step may outlive the view.
    const SafePointer page(&view);
    // Once the view is gone, reading gives 0 and writing does nothing.
    const auto get = [page](int key) {
        return page != nullptr ? page->model.backend().laneValue(key / widgets::mixSlotCount, key % mixSlotCount)
                               : 0.0f;
    };
    const auto set = [page](int key, float value) {
        if (page != nullptr)
            page->model.setLaneValue(key / widgets::mixSlotCount, key % mixSlotCount, value);
    };
    view.undo.beginState(get, set, keys, sameSlotOnOtherLanes);
}

void MixView::HostAdapter::commitPreFxGesture(const juce::String& stepName, bool allLanes)
{
    endChangeGestures();
    const shell::ParamUndo::StateLinks links = sameSlotOnOtherLanes;
    // Links are passed only for a step that covers all lanes; otherwise the pointer is null.
    view.undo.commitWithState(stepName, allLanes, allLanes ? &links : nullptr);
}

void MixView::HostAdapter::endChangeGestures()
{
    // The list is emptied before the first end is sent, so a listener that calls back into
    // `setSlotValue` finds no gesture open, and a second call ends nothing twice.
    for (auto* parameter : std::exchange(inGesture, {}))
        parameter->endChangeGesture();
}

juce::String MixView::HostAdapter::sectionBlockedReason(SectionKind kind)
{
    return isPreTrigger(kind) && view.model.backend().araMode() ? "Not available in ARA mode" : "";
}

} // namespace bt6::ui::mix
