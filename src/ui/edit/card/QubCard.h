#pragma once

#include "ui/edit/card/CardHooks.h"
#include "ui/edit/card/CardRows.h"
#include "ui/widgets/Widgets.h"
#include "ui/widgets/undo/ParamUndo.h"

namespace bt6::ui::edit {

class ArticulationSection;
class CardSlider;
class EditViewModel;
class PitchSection;

/// How the current lane plays its sample set: blend, articulation, pitch, dynamics and the choice of samples.
/// Everything is dimmed while the lane has no set.
class QubCard : public TitledComponent, public juce::SettableTooltipClient, public CardHooks {
public:
    using Rows = CardRows;

    /// Without `undo`, parameter changes leave no undo steps.
    QubCard(juce::AudioProcessorValueTreeState&, EditViewModel&, shell::ParamUndo* undo);
    ~QubCard() override;

    /// Gestures that are under way end on the lane that they began on.
    void setLane(int lane);

    /// Reads everything that the card shows again.
    void refresh();

    /// Once, after the hooks are filled.
    void restoreSpeedRevealed();

    Rows rows() const;
    int preferredHeight() const { return rows().totalHeight; }

    /// The room that the owner wants for its own panels, above and below the articulation section.
    void setInsertHeights(int above, int below);

    /// Every frame: lights the class of each new hit.
    void flashTick(juce::uint32 nowMs);

    /// The class row at a point of the card.
    std::optional<int> routeRowAt(juce::Point<int>) const;

    /// Marks where a dragged sample set would land: a class row (-1 for none) or the whole card.
    void setDropHighlight(int row, bool wholeCard);

    void paint(juce::Graphics&) override;
    void paintOverChildren(juce::Graphics&) override;
    void resized() override;
    void mouseDown(const juce::MouseEvent&) override;

private:
    void addEngineControls();
    void paintBoxes(juce::Graphics&, const Rows&) const;

    EditViewModel& model;
    int lane = -1;
    bool loaded = false;
    int insertAbove = 0, insertBelow = 0;
    int dropRow = -1;
    bool dropWhole = false;

    std::unique_ptr<CardSlider> blend;
    std::unique_ptr<ArticulationSection> articulation;
    std::unique_ptr<PitchSection> pitch;
    std::unique_ptr<CardSlider> tracking;
    widgets::B6SegmentGroup levelMatch{{"PEAK", "RMS"}, widgets::B6SegmentGroup::Style::Standard, "Level match"};
    widgets::B6Toggle roundRobin{"Round robin"};
    widgets::B6Toggle stealth{"Stealth mode"};
};

} // namespace bt6::ui::edit
