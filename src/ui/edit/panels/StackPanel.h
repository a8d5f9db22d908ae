#pragma once

#include "ui/widgets/Widgets.h"

namespace bt6::ui::edit {

class EditViewModel;

/// The sample sets that are stacked on the current lane, each with its level. Clicking one makes it the edit target.
/// Beyond three rows the list scrolls.
class StackPanel : public TitledComponent {
public:
    explicit StackPanel(EditViewModel&);
    ~StackPanel() override;

    void refreshFromModel();

    int rowCount() const;
    int preferredHeight() const;

    void paint(juce::Graphics&) override;
    void resized() override;

private:
    class Rows;

    bool overflows() const;

    EditViewModel& model;
    widgets::B6IconButton addButton{widgets::Icon::Plus, "Add stack", widgets::B6IconButton::Variant::FramedMuted};
    std::unique_ptr<Rows> rows;
    juce::Viewport viewport;
};

} // namespace bt6::ui::edit
