#pragma once

#include "ui/qubedit/flows/OverlayPrompts.h"
#include "ui/qubedit/history/JuceQubHistorySink.h"
#include "ui/qubedit/logic/QubEditViewModel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace bt6::ui::qubedit {

/// The set editor's context menus and what they delete: the menu of a chip, of a room-channel or articulation tab
/// and of a dynamic group, with the questions before anything goes. A menu or an answer that comes after this is gone,
/// or after the set has changed meanwhile, does nothing. Message thread.
class SetMenus {
public:
    struct Hooks {
        std::function<void()> afterEdit;
        /// The in-place rename of the articulation on a tab (from 1).
        std::function<void(int tab)> renameArticulation;
        std::function<void(std::uint64_t uid)> openSampleEditor;
    };

    /// `roomOrder` and `articulationOrder` are the strips' orders, which the owner keeps up to date. Menus open over
    /// the editor root of `owner`.
    SetMenus(logic::QubEditViewModel&, JuceQubHistorySink&, OverlayPrompts&, juce::Component& owner,
             const std::vector<std::int32_t>& roomOrder, const std::vector<std::int32_t>& articulationOrder, Hooks);
    ~SetMenus();

    void showChipMenu(std::uint64_t uid, juce::Point<int> screen);
    void applyChipMenuChoice(const std::vector<std::uint64_t>& targets, int choice);
    void showDefMenu(bool isRoom, int tab, juce::Point<int> screen);
    bool canDeleteDef(bool isRoom, int index) const;
    void confirmDeleteDef(bool isRoom, int index);
    void showBandMenu(std::int32_t band, juce::Point<int> screen);
    void confirmDeleteBand(std::int32_t band);
    void confirmDelete(std::vector<std::uint64_t> uids);

private:
    logic::QubEditViewModel& view;
    JuceQubHistorySink& history;
    OverlayPrompts& prompts;
    juce::Component& owner;
    const std::vector<std::int32_t>& roomOrder;
    const std::vector<std::int32_t>& articulationOrder;
    Hooks hooks;
    std::shared_ptr<SetMenus*> self;
};

} // namespace bt6::ui::qubedit
