#pragma once

#include "processor/standalone/StandaloneWorkflow.h"
#include "support/MessageLoop.h"
#include "support/PrivateHome.h"
#include "support/gui/Controls.h"
#include "support/gui/ScriptedChoosers.h"
#include "support/gui/StandaloneInstance.h"
#include "ui/editor/Brontal6AudioProcessorEditor.h"

#include <gtest/gtest.h>

namespace bt6::test {

/// The standalone program without its window and without an audio device.
class EditorRig : public testing::Test {
protected:
    EditorRig() = default;
    /// The processor keeps the time of `clock`, which outlives the rig.
    explicit EditorRig(const core::Clock& clock) : processor(makeStandaloneInstance(clock)) {}

    void press(const std::string& title)
    {
        editor.timerCallback();
        click(control<juce::Button>(editor, title));
    }

    void drop(const juce::StringArray& paths) { editor.filesDropped(paths, 0, 0); }

    bool comesToPlay(const std::string& path, int lane = core::Lane::Snare)
    {
        return pumpUntil([&] { return loadout.sets.path(lane) == path && !loadout.sets.requests.isAnyInFlight(); });
    }

    /// Leaves the lane's sets to the test. The editor's first tick may already have begun an automatic load, if the
    /// library was indexed by then: that one lands, and the pane follows it, before the test goes on.
    void keepScoutOff(int lane)
    {
        editor.libraryServices().scout.userLoadStarted(lane);
        ASSERT_TRUE(pumpUntil([&] { return !loadout.sets.requests.isAnyInFlight(); }));
        pumpPending();
        editor.timerCallback();
    }

    /// What a screen reader would say of the notice; empty without one.
    std::string notice()
    {
        auto* shown =
            findVisible(editor, [](auto& c) { return dynamic_cast<ui::shell::EditorNotice6*>(&c) != nullptr; });
        return shown != nullptr
                   ? (shown->getTitle().replace("Notice: ", "") + ": " + shown->getDescription()).toStdString()
                   : "";
    }

    std::string awaitNotice()
    {
        pumpUntil([this] { return !notice().empty(); });
        return notice();
    }

    void setMode(params::InputMode mode)
    {
        params::setValueNotifying(processor->context().parameters, "input.mode", static_cast<float>(mode));
        processor->timerCallback();
        editor.timerCallback();
    }

    const std::unique_ptr<Brontal6AudioProcessor> processor = makeStandaloneInstance();
    Loadout& loadout = processor->loadout();
    StandaloneWorkflow& workflow = processor->standalone();
    Brontal6AudioProcessorEditor editor{*processor, std::make_unique<ScriptedChoosers>()};
    ui::shell::ShellEditor& shell = editor.context().shell;
    ScriptedChoosers& choosers = static_cast<ScriptedChoosers&>(editor.context().choosers);
};

} // namespace bt6::test
