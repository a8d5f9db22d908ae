#pragma once

#include "drums/Sets.h"
#include "processor/Loadout.h"
#include "processor/RunningInstance.h"
#include "support/MessageLoop.h"
#include "support/PrivateHome.h"
#include "support/gui/Controls.h"
#include "support/gui/ScriptedChoosers.h"
#include "support/gui/StateBytes.h"
#include "ui/editor/Brontal6AudioProcessorEditor.h"
#include "ui/mix/MixView.h"

namespace bt6::test {

/// A plug-in with a snare of one sample, and its editor open on the post-trigger stage of the mix page.
struct SnareOnMixPage : RunningInstance {
    /// False when the snare's instrument never came.
    [[nodiscard]] bool open()
    {
        const auto snare = drums::writeSet(scratchPath("Snare.qub"), drums::makeSetOf({decayingNoise(4000, 1)}));
        host.prepare(rate, blockSize, true);
        host.restoreState(stateOf({laneSetsChunk({{core::Lane::Snare, snare}}), currentLaneChunk(core::Lane::Snare)}));
        if (!settle())
            return false;
        editor.setVisible(true);
        shell.viz.stopTimer();
        shell.selectView(ui::shell::ViewId::Mix);
        control<ui::mix::MixView>(editor, "MIX view").model.setPreStage(false);
        return true;
    }

    /// Waits for the snare's instrument after a restore, and lets the processor and the editor see it. False when it
    /// never came.
    [[nodiscard]] bool settle()
    {
        if (!pumpUntil([&] { return context.engine.laneInstrument(core::Lane::Snare) != nullptr; }))
            return false;
        processor.timerCallback();
        editor.timerCallback();
        return true;
    }

    std::string lastStep() { return shell.undoHost.history.getUndoDescription().toStdString(); }

    Brontal6AudioProcessorEditor editor{processor, std::make_unique<ScriptedChoosers>()};
    ui::shell::ShellEditor& shell = editor.context().shell;
};

} // namespace bt6::test
