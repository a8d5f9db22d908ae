#pragma once

#include "library/settings/UiSettings.h"
#include "ui/edit/card/QubCard.h"
#include "ui/edit/panels/LayersPanel.h"
#include "ui/edit/panels/StackPanel.h"
#include "ui/edit/rail/ShapeBox.h"

namespace bt6::ui::edit {

/// The inside of the card at the right: how the current lane plays its sample sets. The room trims and the stack lie
/// in gaps that the sample-set card leaves for them; together they scroll above the box of envelope and velocity.
class Rail : public TitledComponent {
public:
    Rail(const ViewContext&, juce::AudioProcessorValueTreeState&, shell::ParamUndo&, UiSettings&);

    /// In a compact room the box stands beside the panels.
    void setCompact(bool);

    void syncFromModel();
    void tick();

    /// Commits the drags that belong to the input mode that is about to be left.
    void finishGestures();

    void resized() override;

    QubCard card;
    StackPanel stack;
    ShapeBox shapes;

private:
    void wireCard(UiSettings&);
    int layOutStack(int width);
    void keepStackInView();

    const ViewContext& context;
    juce::AudioProcessorValueTreeState& parameters;
    LayersPanel trims;
    juce::Component content{"Rail stack"};
    juce::Viewport scroll{"Rail scroll"};

    bool compact = false;
    int tickCount = 0;
    midi::NoteMap shownNoteMap;
    std::tuple<int, int, juce::Rectangle<int>, int> stackPlace;
};

} // namespace bt6::ui::edit
