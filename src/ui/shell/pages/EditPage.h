#pragma once

#include "ui/edit/EditView.h"
#include "ui/shell/pages/Page.h"
#include "ui/shell/pages/RedetectFlow.h"

namespace bt6::ui::edit {
class SamplePane;
}

namespace bt6::ui::shell {

class ShellEditor;

/// The hit editor in the shell. It keeps the view's model in step with the lane, the input mode and the engine fields.
class EditPage final : public Page, private edit::EditViewOwner {
public:
    explicit EditPage(ShellEditor&, const core::Clock& = core::systemClock());
    ~EditPage() override;

    juce::Component& view() override { return editView; }
    void setCompact(bool compact) override { editView.setCompact(compact); }
    void laneSelected(int lane) override { editView.model.selectLane(lane); }
    void engineFieldsChanged() override;
    void inputModeChanged(params::InputMode) override;
    void setEditLocked(bool) override;
    void finishGestures() override { editView.finishGestures(); }
    bool handleShortcut(const juce::KeyPress&) override;
    void backgroundPressed(juce::Component&) override;
    juce::Component* kitNoticeAnchor() override;

    /// Asks the sample pane again what the lane holds.
    void shown(ViewId previous) override;

    /// Null until it is installed.
    edit::SamplePane* samplePane() const;

    edit::EditView editView;

private:
    void afterSync() override;
    void requestRedetect() override;
    bool canEditHits() const;
    void installSamplePane();
    bool stepSamplePane(const juce::KeyPress&);

    ShellEditor& shell;
    RedetectFlow redetect;
};

} // namespace bt6::ui::shell
