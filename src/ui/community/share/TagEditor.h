#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <string>
#include <vector>

// The tag box of the share sheets: the chosen tags as chips with a remove mark, the field after them, and the row of
// suggested tags below. Layout and painting are free functions over the tag list, which the sheet's model holds.
// Message thread.
namespace bt6::ui::community {

struct TagBoxLayout {
    juce::Rectangle<int> box;
    juce::Rectangle<int> field;
    std::vector<juce::Rectangle<int>> chips;
    std::vector<juce::Rectangle<int>> removes; ///< the remove mark of each chip
};

/// Chips from the box's top left, wrapping before `x + width - 8`; the field follows the last chip.
TagBoxLayout layoutTagBox(int x, int top, int width, const std::vector<std::string>& tags);
void paintTagBox(juce::Graphics&, const TagBoxLayout&, const std::vector<std::string>& tags);

/// One line of suggestion chips after the words "Suggested from the sound:".
std::vector<juce::Rectangle<int>> layoutSuggestions(juce::Rectangle<int> row, const std::vector<std::string>& tags);
/// The tag error in place of the suggestions when there is one.
void paintSuggestions(juce::Graphics&, juce::Rectangle<int> row, const std::vector<juce::Rectangle<int>>& chips,
                      const std::vector<std::string>& tags, const std::string& tagError);

/// Removes the tag whose remove mark is at the point, and the tag error with it; false when no mark is there.
bool removeTagAt(const TagBoxLayout&, juce::Point<int> at, std::vector<std::string>& tags, std::string& tagError);

/// What a ninth tag is refused for: one set, or a collection of them.
enum class TagOwner : std::uint8_t { qub, collection };

/// Adds the comma-separated tags of a typed text. Only the last piece's refusal stays in `tagError`. True when the
/// field is to be emptied: something was taken, or no refusal stands.
bool commitTagText(const std::string& text, std::vector<std::string>& tags, std::string& tagError,
                   TagOwner owner = TagOwner::qub);

} // namespace bt6::ui::community
