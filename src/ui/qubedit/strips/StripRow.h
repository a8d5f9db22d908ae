#pragma once

#include "ui/qubedit/bands/FlashTracker.h"
#include "ui/qubedit/logic/QubEditModel.h"
#include "ui/qubedit/strips/ReorderStrip.h"
#include "ui/widgets/choices/B6DropChip.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace bt6::ui::qubedit {

/// The set editor's row under its header: the room channel and articulation strips, which filter the bands, reorder
/// and add definitions, the in-place rename of an articulation, and the drum type. Tabs flash as hidden samples play.
/// Message thread.
class StripRow {
public:
    /// What the row asks of the editor.
    class Owner {
    public:
        /// The model was edited.
        virtual void afterEdit() = 0;
        /// The view filter changed.
        virtual void refreshView() = 0;
        /// A strip's menu: for the strip itself one delete item per definition, for a tab its own items.
        virtual void showDefMenu(bool isRoom, int tab, juce::Point<int> screen) = 0;
        virtual void renameRefused(const std::string& message) = 0;

    protected:
        ~Owner() = default;
    };

    StripRow(Owner&, logic::QubEditModel&);
    ~StripRow();

    /// Adds the row's controls to the editor, `levelsButton` between the room channels and the articulations.
    void addTo(juce::Component& editor, juce::Component& levelsButton);
    void layOut(juce::Rectangle<int> row, juce::Component& levelsButton);
    /// The strips, the drum type and the rename box show the model.
    void sync();

    /// The in-place rename of the articulation on `tab` (from 1); Return and the loss of focus commit it.
    void beginRenameArticulation(int tab);
    void endRenameArticulation(bool commit);
    void reorderDefinitions(bool ofLayers, int from, int to);

    /// The definitions in the order that the strips show them, after the "ALL" tab.
    const std::vector<std::int32_t>& roomOrder() const noexcept { return rooms; }
    const std::vector<std::int32_t>& articulationOrder() const noexcept { return articulations; }

    /// The flash trackers follow the model's lists.
    void resizeFlashes();
    /// A sample that plays while a filter hides it lights its tabs.
    void flashHidden(const logic::Sample& sample, std::uint32_t nowMs);
    void flashTabs(std::uint32_t nowMs);

private:
    class DrumTypeLookAndFeel;

    void wireStrips();
    void selectStripSegment(bool ofLayers, int segment);

    Owner& owner;
    logic::QubEditModel& model;
    juce::Label roomLabel, articulationLabel, drumTypeLabel;
    std::unique_ptr<DrumTypeLookAndFeel> drumTypeLook;
    widgets::B6DropChip drumType{"Drum type"};
    ReorderStrip roomStrip, articulationStrip;
    juce::TextEditor articulationName;
    std::optional<std::uint64_t> renamedArticulation;
    std::vector<std::int32_t> articulations, rooms;
    FlashTracker roomFlash, articulationFlash;
    bool tabsFlashing = false;
};

} // namespace bt6::ui::qubedit
