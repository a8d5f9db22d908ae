#pragma once

#include "ui/community/logic/ShareFieldRules.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>
#include <string>

// The box of the share sheets in which the user sees, chooses or changes the handle they share under. Layout and
// painting are free functions over the model's handle field; the sheet owns the text field and SAVE. Message thread.
namespace bt6::ui::community {

struct HandleBoxLayout {
    juce::Rectangle<int> box;
    juce::Rectangle<int> field;      ///< while editing
    juce::Rectangle<int> save;       ///< while editing
    juce::Rectangle<int> cancelLink; ///< while editing a known handle
    juce::Rectangle<int> changeLink; ///< while not editing
};

/// What `text` holds now, as the draft to send when it is valid and no save is out; the field is then saving.
std::optional<std::string> takeHandleToSave(logic::HandleField&, const juce::TextEditor& text);

/// Opens the editor on the handle with its draft in `text`, calls `refresh`, and gives `text` the keyboard when it
/// shows.
void beginHandleEdit(logic::HandleField&, juce::TextEditor& text, const std::function<void()>& refresh);

/// Leaves the editor without saving; the handle stays as it was.
void cancelHandleEdit(logic::HandleField&);

/// 86 while editing, else 58.
int handleBoxHeight(const logic::HandleField&) noexcept;
HandleBoxLayout layoutHandleBox(juce::Rectangle<int> box, const logic::HandleField&, int saveBestWidth);
/// `typed` is the text in the field, for its hint line.
void paintHandleBox(juce::Graphics&, const HandleBoxLayout&, const logic::HandleField&, const std::string& drumKey,
                    const juce::String& typed);

} // namespace bt6::ui::community
