#pragma once

#include "ui/mix/eq/EqStage.h"
#include "ui/widgets/services/Accessibility.h"

namespace bt6::ui::mix {

/// The bands that are on, each with a button that removes it, and then one that adds another.
/// It lives as long as its stage.
class EqBandList final : public TitledComponent {
public:
    /// The compact form is a line of chips, the other a column of rows with their values.
    EqBandList(EqStage&, bool compact);
    ~EqBandList() override;

    void resized() override;

private:
    class BandRow;
    class RemoveButton;
    class AddRow;

    void refresh();
    void showAddMenu();
    void layOutChips(const std::vector<Component*>& shown);

    EqStage& stage;
    const bool compact;
    std::vector<std::unique_ptr<BandRow>> rows;
    std::unique_ptr<AddRow> addRow;
};

/// The list at the left of the graph, for the zoom. It owns neither.
class EqEditorBody final : public TitledComponent {
public:
    EqEditorBody(Component& eqView, EqBandList& bandList) : TitledComponent("EQ editor body"), view(eqView), list(bandList)
    {
        addAndMakeVisible(list);
        addAndMakeVisible(view);
    }

    void resized() override
    {
        auto area = getLocalBounds();
        list.setBounds(area.removeFromLeft(280).withTrimmedRight(10));
        view.setBounds(area);
    }

private:
    Component& view;
    EqBandList& list;
};

} // namespace bt6::ui::mix
