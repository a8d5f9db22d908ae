/*
 * Stands between the strips and the private parts of `MixView`, so that strips know only the
 * `StripHost` interface. Short answers are forwarded right here; slot access and gestures also
 * depend on the two parameter tables at the end, one fixed at construction and one filled only
 * during a gesture.
 */
#pragma once

#include "ui/mix/MixView.h"
#include "ui/mix/StripHost.h"
#include "ui/widgets/undo/MixSlots.h"

namespace bt6::ui::mix {

/// Answers the strips from the view's parameters, model and feed. A mix slot is its parameter where the tree has one,
/// and else a value of the backend.
class MixView::HostAdapter final : public StripHost {
public:
    // Runs while the view is still initialising its members, so it may use only those declared
    // before `host`, such as `apvts`.
    explicit HostAdapter(MixView&);

    juce::AudioProcessorValueTreeState& apvts() override { return view.apvts; }
    shell::ParamUndo& paramUndo() override { return view.undo; }
    double sampleRate() override;
    juce::String laneName(int lane) override;

    viz::B6VizService& viz() override { return view.viz; }
    // False while the view is not showing or an overlay covers it.
    bool isActive() override { return view.vizActive(); }
    float laneMeter(int lane) override { return view.feed.meters().lanes[lane]; }
    LaneScopeRecord& laneScopes(int lane) override { return view.feed.laneScopes(lane); }
    int scopeWindow() override { return view.feed.scopeWindow(); }
    int pollCount() override { return view.feed.pollCount(); }

    void selectLane(int lane) override;
    // Tells whether the callback is set; without one, `openSynthEditor` does nothing.
    bool hasSynthEditor() override { return view.model.onOpenSynth != nullptr; }
    void openSynthEditor(int lane) override;
    void openZoom(int lane, SectionKind kind) override { view.openZoom(lane, kind); }

    juce::String irLabel(int lane) override;
    std::vector<IrMenuEntry> irMenu(int lane) override { return view.model.buildIrMenu(lane); }
    void selectIr(int lane, int factoryId) override;
    void chooseIrFile(int lane) override;

    int synthWave(int lane) override;
    bool phaseInverted(int lane) override { return view.model.backend().phaseInverted(lane); }
    void togglePhase(int lane) override;

    float slotValue(int lane, int slot) override;
    void setSlotValue(int lane, int slot, float value) override;
    void beginPreFxGesture(int lane, const std::vector<int>& slots) override;
    void commitPreFxGesture(const juce::String& stepName, bool allLanes) override;

    AuditionMode auditionMode(int lane) override { return view.model.auditionMode(lane); }
    void setAudition(int lane, AuditionMode mode) override { view.model.setAudition(lane, mode); }
    juce::String sectionBlockedReason(SectionKind) override;

private:
    // Handles the slots without a parameter, which undo reaches through getter and setter
    // functions.
    void beginStateGesture(const std::vector<int>& keys);
    void endChangeGestures();

    // The view owns this adapter, so the reference holds for the adapter's whole life.
    MixView& view;
    // By lane, then slot; null where the tree has no parameter. The pointers are not owned.
    core::PerLane<std::array<juce::RangedAudioParameter*, widgets::mixSlotCount>> slotParameters{};
    // Parameters whose host gesture is open. It also stays empty in a gesture that touches backend
    // slots only.
    std::vector<juce::RangedAudioParameter*> inGesture;
};

} // namespace bt6::ui::mix
