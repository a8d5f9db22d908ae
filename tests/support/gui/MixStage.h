#pragma once

#include "params/Catalogue.h"
#include "support/ManualClock.h"
#include "support/gui/ParameterProcessor.h"
#include "support/gui/PlayingMixBackend.h"
#include "support/gui/RepaintLog.h"
#include "support/gui/Stage.h"
#include "ui/mix/MixView.h"

namespace bt6::test {

/// The mix page at its design size in a window, over the real parameters. Its animation clock is ticked by hand, and
/// its time stands still.
struct MixStage {
    MixStage()
    {
        view.undo.host = &undoHost;
        view.setBackend(&backend);
        stage.show(view);
        stage.addToDesktop(juce::ComponentPeer::windowIsTemporary);
    }

    void switchEffectsOn()
    {
        for (int lane = 0; lane < core::laneCount; ++lane) {
            for (const auto* section : {"gate.on", "preeq.on", "preshaper.on", "eq.on", "shaper.on", "verb.on", "synth.on"})
                parameters.automate(params::laneParamId(lane, section), 1.0f);
            for (const auto* gain : {"eq.pre.b2.gain", "eq.low", "eq.high"})
                parameters.automate(params::laneParamId(lane, gain), 7.0f - 2.5f * static_cast<float>(lane));
        }
    }

    void tick(int times = 1)
    {
        while (times-- > 0)
            viz.timerCallback();
    }

    ParameterProcessor parameters;
    PlayingMixBackend backend;
    ui::shell::UndoHost undoHost;
    ui::viz::B6VizService viz;
    ManualClock clock;
    Stage stage{1480, 800};
    RepaintLog& repaints = RepaintLog::attachTo(stage);
    ui::mix::MixView view{parameters.apvts, viz, clock};
};

} // namespace bt6::test
