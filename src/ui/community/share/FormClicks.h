#pragma once

#include "ui/community/share/HandleBox.h"
#include "ui/community/share/TagEditor.h"

#include <functional>
#include <string>
#include <vector>

// The controls that both share sheets' forms have alike, the rights tick, the handle box's links and the tags'
// remove crosses, and what a click on one of them does. Message thread.
namespace bt6::ui::community {

/// Where those controls are and what they change; the sheet owns them all.
struct FormControls {
    juce::Rectangle<int> rights;
    const HandleBoxLayout& handleLayout;
    const TagBoxLayout& tagLayout;
    juce::TextEditor& handleField;
    bool& rightsConfirmed;
    logic::HandleField& handle;
    std::vector<std::string>& tags;
    std::string& tagError;
};

/// Toggles the rights tick, opens or leaves the handle editor, or removes a tag, then calls `refresh`. False when
/// `at` reaches none of them.
bool pressFormControl(const FormControls&, juce::Point<int> at, const std::function<void()>& refresh);

} // namespace bt6::ui::community
