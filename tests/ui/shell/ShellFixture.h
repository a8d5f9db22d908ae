#pragma once

#include "support/MessageLoop.h"
#include "support/gui/Controls.h"
#include "support/gui/ParameterProcessor.h"
#include "support/gui/Snapshot.h"
#include "support/gui/Stage.h"
#include "ui/shell/ShellEditor.h"
#include "ui/shell/frame/FrameMetrics.h"

#include <gmock/gmock.h>

namespace bt6::ui::shell {

/// A shell over the real parameters, with all its hooks empty.
class ShellFixture : public testing::Test {
protected:
    ShellFixture() { stage.show(shell); }

    /// The editor changes its size by scaling the whole shell.
    void saveAtScale(const juce::String& name, double scale) { test::saveSnapshot(stage, name, static_cast<float>(scale)); }

    void resize(int width, int height)
    {
        stage.setSize(width, height);
        shell.setSize(width, height);
    }

    template <typename Control = juce::Component>
    Control& control(const std::string& title)
    {
        return test::control<Control>(stage, title);
    }

    bool shows(const std::string& title) { return test::findControl(stage, title) != nullptr; }

    test::ParameterProcessor processor;
    ViewState viewState;
    test::Stage stage{designWidth, designHeight};
    ShellEditor shell{processor.apvts, viewState};
};

} // namespace bt6::ui::shell
