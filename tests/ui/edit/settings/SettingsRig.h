/*
 * Gives the settings tests a view model that runs on an in-memory backend and records into a real
 * undo history. The model writes to the backend through the overrides, and tests read or change
 * the backend's public fields directly to play an instrument that changes under the model.
 * SettingsRig connects the parts in its constructor, so a fixture that derives from it can edit at
 * once and then count the recorded steps with undoAll.
 */
#pragma once

#include "ui/edit/commands/JuceHistorySink.h"
#include "ui/edit/EditViewModel.h"
#include "ui/widgets/undo/UndoHost.h"

#include <map>

namespace bt6::ui::edit {

/// The same sample set on every lane, and one stack.
struct OneSetBackend : EmptyBackend {
    // The first field follows articulations, so a test that empties that list changes what each
    // lane reports.
    LaneQubInfo laneQubInfo(int) const override { return {!articulations.empty(), "Maple", {}, {}}; }
    std::vector<std::string> laneArticulations(int) const override { return articulations; }
    int selectedArticulation(int) const override { return articulation; }
    void selectArticulation(int, int chosen) override { articulation = chosen; }
    std::vector<std::string> slotChannelNames(int, int) const override { return channels; }
    std::vector<bool> slotLayerMask(int, int) const override { return channelsInUse; }
    std::uint64_t instrumentRevision() const override { return revision; }

    std::vector<StackSlotInfo> stackSlots(int lane) const override
    {
        // The stack shows up on the snare alone, although the methods that change it ignore the
        // lane they are given.
        return lane == core::Lane::Snare ? stack : std::vector<StackSlotInfo>();
    }
    void removeStackedSample(int, int slot) override { std::erase(stack, at(slot)); }
    void setSlotLevel(int, int slot, int level) override { at(slot).level = level; }
    // Reading a block that was not set yet inserts a default one, which is why the map is mutable.
    // The index comes from stackSlotKey and not from the bare slot number.
    state::LayerBlock layerBlock(int lane, int slot) const override { return blocks[stackSlotKey(lane, slot)]; }
    void setLayerBlock(int lane, int slot, const state::LayerBlock& block) override { blocks[stackSlotKey(lane, slot)] = block; }

    void addStackedSample(int) override
    {
        const int slot = static_cast<int>(stack.size());
        // Slot, name and key come from the size before the push: the first entry is slot 0, Layer
        // 1, key 100, the second slot 1, Layer 2, key 101.
        stack.push_back({.slot = slot, .name = "Layer " + std::to_string(slot + 1), .key = 100u + stack.size()});
    }

    void setSlotPitch(int, int slot, bool own, LanePitch pitch) override
    {
        auto& info = at(slot);
        std::tie(info.pitchOverride, info.pitch, info.speed, info.pitchLock) = std::tuple(own, pitch.pitch, pitch.speed, pitch.pitchLock);
    }

    // Looks for the slot number, not the position, so an entry at the front may well be slot 7.
    // The slot must exist, since the result is dereferenced at once.
    StackSlotInfo& at(int slot) { return *std::ranges::find(stack, slot, &StackSlotInfo::slot); }

    std::vector<std::string> articulations{"Open", "Closed", "Half"};
    int articulation = 1;
    std::vector<std::string> channels{"Maple — Direct", "Overhead", "", "Hall"};
    // Runs parallel to channels: the third has no name and is not in use.
    std::vector<bool> channelsInUse{true, true, false, true};
    std::vector<StackSlotInfo> stack;
    mutable std::map<std::uint64_t, state::LayerBlock> blocks;
    std::uint64_t revision = 0;
};

/// A model on that backend, with an undo history.
struct SettingsRig {
    SettingsRig()
    {
        // The model gets pointers to members of this object, so it must not outlive the rig.
        model.attachBackend(&backend);
        model.setHistorySink(&sink);
    }

    state::LanePanel panel(int lane = core::Lane::Snare) const { return model.panelSnapshot().lanes[lane]; }

    /// Undoes everything, and returns the names of the steps from the last to the first.
    juce::String undoAll()
    {
        juce::StringArray steps;
        for (auto& manager = history.activeManager(); manager.canUndo(); manager.undo())
            steps.add(manager.getUndoDescription());
        return steps.joinIntoString(", ");
    }

    OneSetBackend backend;
    EditViewModel model;
    shell::UndoHost history;
    // Built from history, so it has to be declared after it.
    JuceHistorySink sink{history};
};

} // namespace bt6::ui::edit
