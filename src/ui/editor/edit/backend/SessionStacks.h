/*
 * Declares the editor's access to the stacks of an instance, with hooks through which the owner
 * hears of refusals and slot changes. Setting a mode key redirects slot reads and edits to parked
 * stacks until it is set again. Class slots are replaced and cleared by the same undoable edit,
 * and choosing a set for one is left to an optional hook.
 */
#pragma once

#include "ui/edit/backend/LaneStacks.h"
#include "ui/editor/edit/backend/SessionAccess.h"
#include "ui/editor/edit/undo/StackHistoryAction.h"

namespace bt6::ui::editor {

/// The instance's stacks, live or parked.
class SessionStacks : public virtual edit::LaneStacks {
public:
    /// The first two are required.
    struct Hooks {
        // Called with the title of the edit and the reason it was refused.
        std::function<void(const juce::String& title, const juce::String& reason)> refused;
        std::function<void()> slotsChanged;
        std::function<void(int lane, int drumClass)> chooseQub = {}; ///< Without it no class row offers a set.
    };

    // Session access and undo host are kept by reference and must outlive this object.
    SessionStacks(SessionAccess& shared, shell::UndoHost& history, Hooks given)
        : access(shared), undoHost(history), hooks(std::move(given))
    {}

    std::optional<int> modeKey() const override;
    std::optional<int> setModeKey(std::optional<int> key) override;
    std::vector<edit::StackSlotInfo> stackSlots(int lane) const override;
    void addStackedSample(int lane) override;
    void removeStackedSample(int lane, int slot) override;
    void setSlotLevel(int lane, int slot, int percent) override;
    void setSlotVelocityRange(int lane, int slot, int low, int high) override;
    void setSlotRouting(int lane, int slot, int zones) override;
    void setSlotPitch(int lane, int slot, bool pitchOverride, edit::LanePitch pitch) override;
    edit::LanePitch lanePitch(int lane) const override;
    state::LayerBlock layerBlock(int lane, int slot) const override;
    void setLayerBlock(int lane, int slot, const state::LayerBlock& layers) override;
    edit::ClassSlotInfo classSlot(int lane, int drumClass) const override;
    // An empty slot stands for clearing, so this can be undone like a replacement.
    void clearClassSlot(int lane, int drumClass) override { setClassSlot(lane, drumClass, {}); }
    void chooseClassSlotQub(int lane, int drumClass) override
    {
        // Does nothing when the hook is not set.
        juce::NullCheckedInvocation::invoke(hooks.chooseQub, lane, drumClass);
    }
    bool canChooseClassSlotQub() const override { return hooks.chooseQub != nullptr; }

    /// As an undo step.
    void setClassSlot(int lane, int drumClass, RetainedStackSlot slot);

private:
    ui::editor::SlotEditReport reportUnder(const juce::String& title) const;
    // Takes the parked target as it is at the time of the call, so an address must be built anew
    // after setModeKey.
    SlotAddress addressOf(int lane, int slot) const { return {lane, slot, access.parkedTarget}; }

    SessionAccess& access;
    shell::UndoHost& undoHost;
    // Fixed at construction, so the answer of canChooseClassSlotQub does not change during the
    // object's life.
    const Hooks hooks;
};

} // namespace bt6::ui::editor
