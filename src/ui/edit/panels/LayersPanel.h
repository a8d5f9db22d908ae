#pragma once

#include "ui/widgets/Widgets.h"

namespace bt6::ui::edit {

class EditViewModel;
class RoomChannelEditor;

/// The room channels of the edit target: a level, solo, mute and a draggable trim for each. Clicking a row chooses
/// the channel whose curve and envelope the other panels edit.
class LayersPanel : public TitledComponent, private juce::Timer {
public:
    explicit LayersPanel(EditViewModel&);
    ~LayersPanel() override;

    void refreshFromModel();

    /// Room for three or four rows.
    int preferredHeight() const;

    void paint(juce::Graphics&) override;
    void resized() override;
    void mouseDown(const juce::MouseEvent&) override;
    void mouseDrag(const juce::MouseEvent&) override;
    void mouseUp(const juce::MouseEvent&) override;

    /// When `preferredHeight` has changed.
    std::function<void()> onLayoutChanged;

private:
    struct RowControls;

    void addRow(int row);
    void paintHeader(juce::Graphics&) const;
    void paintRow(juce::Graphics&, int row) const;
    void traceState();
    void timerCallback() override;

    EditViewModel& model;
    std::unique_ptr<RoomChannelEditor> editor;
    std::vector<std::unique_ptr<RowControls>> controls;
    widgets::B6Toggle curveLink{"Curve link"};

    std::string tracedLine;
    std::optional<juce::uint32> tracedAtMs;
};

} // namespace bt6::ui::edit
