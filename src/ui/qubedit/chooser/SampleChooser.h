#pragma once

#include "ui/qubedit/QubEditDeps.h"
#include "ui/qubedit/logic/QubEditViewModel.h"
#include "ui/widgets/buttons/B6Button.h"
#include "ui/widgets/buttons/B6IconButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <string>
#include <vector>

namespace bt6::ui::qubedit {

/// What the sample chooser is opened with.
struct SampleChooserDeps {
    QubEditDeps deps;                               ///< the lane's bundle: its set, its preview hooks
    std::uint32_t currentSample = 0;                ///< from 1; 0 when unknown
    bool hasChoice = false;                         ///< the hit is pinned to a sample
    std::function<void(int sampleNumber)> onChoose; ///< 0 hands the choice back to the lane
    std::function<void()> onClose;
};

/// The popup that pins one hit to one sample of the lane's set, one column for each dynamics band. It opens the set
/// read-only with a view model of its own and never changes it. Message thread.
class SampleChooser : public juce::Component {
public:
    struct Row {
        int number = 0; ///< the sample's stored index plus 1
        std::string label;
        juce::Rectangle<int> bounds;
        int entry = 0; ///< the stored index, for previews
    };
    struct Column {
        std::string name;
        int lowVelocity = 1, highVelocity = 127;
        std::vector<Row> rows;
    };

    static constexpr int rowHeight = 26;
    static constexpr int rowBoxHeight = 22;
    static constexpr int previewZone = 20;

    explicit SampleChooser(SampleChooserDeps deps);

    const std::vector<Column>& columns() const { return columnList; }
    juce::Rectangle<int> panel() const { return panelBounds; }
    juce::Rectangle<int> list() const { return listBounds; }
    int scroll() const { return scrollOffset; }

    void paint(juce::Graphics&) override;
    void resized() override;
    bool keyPressed(const juce::KeyPress&) override;
    void mouseMove(const juce::MouseEvent&) override;
    void mouseExit(const juce::MouseEvent&) override;
    void mouseDown(const juce::MouseEvent&) override;
    void mouseWheelMove(const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void visibilityChanged() override;
    void parentHierarchyChanged() override { visibilityChanged(); }

private:
    void buildColumns();
    void layoutRows();
    const Row* rowAt(juce::Point<int> point) const;
    void preview(const Row& row);
    void paintColumn(juce::Graphics&, const Column& column, int index, int x);

    SampleChooserDeps given;
    logic::QubEditViewModel view;
    std::vector<Column> columnList;
    juce::Rectangle<int> panelBounds, listBounds;
    int columnWidth = 140;
    int contentHeight = 0;
    int scrollOffset = 0;
    int hoveredRow = 0;
    int hoveredPreview = 0;
    juce::Label title, setName, hint;
    widgets::B6Button automatic{"AUTOMATIC"};
    widgets::B6IconButton closeButton{widgets::Icon::Close, "Close"};
};

} // namespace bt6::ui::qubedit
