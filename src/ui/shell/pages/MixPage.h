#pragma once

#include "ui/mix/MixView.h"
#include "ui/shell/ShellEditor.h"

namespace bt6::ui::shell {

/// The mix console in the shell: it shares the undo history and the selected lane, and remembers its stage tab.
class MixPage final : public Page {
public:
    MixPage(ShellEditor& shell, const core::Clock& clock) : mixView(shell.apvts, shell.viz, clock)
    {
        mixView.undo.host = &shell.undoHost;
        mixView.model.setPreStage(shell.viewState.mixStagePre());
        mixView.onStageChanged = [&shell](bool pre) { shell.viewState.setMixStagePre(pre); };
        mixView.model.onSelectLane = [&shell](int lane) { shell.laneSelection.select(lane); };
        mixView.model.onOpenSynth = [&shell](int lane) { shell.openSynthEditor(lane); };
    }

    mix::MixView& view() override { return mixView; }
    void setCompact(bool compact) override { mixView.setCompact(compact); }
    void laneSelected(int lane) override { mixView.model.setLane(lane); }
    void inputModeChanged(params::InputMode mode) override { mixView.model.setViewMode(mode); }
    void setCoveredByPanel(bool covered) override { mixView.coveredByOverlay = covered; }

private:
    mix::MixView mixView;
};

} // namespace bt6::ui::shell
