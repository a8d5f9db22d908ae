#pragma once

#include "core/Utf8.h"
#include "ui/widgets/theme/TypeSpec.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace bt6::ui::widgets {
class B6Chip;
}

// The pieces every share dialog is drawn from, so that the share sheets and their cards share one backdrop, header,
// labels, steps, check box, preview card and fields. Free functions that keep nothing. Message thread, from paint or
// from a constructor.
namespace bt6::ui::community {

/// One share step: 0 ahead, 1 current, 2 done.
enum class StepState : std::uint8_t { ahead = 0, current = 1, done = 2 };

/// The drum choices of the share sheets: the key, the chip's text and its lane marker (-1 for none).
struct ShareDrumRow {
    const char* key;
    const char* text;
    int marker;
};
inline constexpr ShareDrumRow shareDrumRows[] = {{"kick", "KICK", 0}, {"snare", "SNARE", 1},    {"hh", "HI-HAT", 2},
                                                 {"tom", "TOMS", 3},  {"cymbal", "CYMBALS", 4}, {"other", "PERC", -1}};

/// A chip for each of `shareDrumRows`. A click on one that names a known drum sets `drum` to its key; any click then
/// calls `changed`. `drum` must outlive the chips.
std::vector<std::unique_ptr<widgets::B6Chip>> makeShareDrumChips(std::string& drum, std::function<void()> changed);

inline constexpr int sheetHeaderHeight = 76;
inline constexpr int sheetFooterHeight = 70;

/// Scrim, panel, header line and footer band.
void drawSheetBackdrop(juce::Graphics&, juce::Rectangle<int> whole, juce::Rectangle<int> panel);
/// The tinted left column of a two-column body.
void drawSidePanel(juce::Graphics&, juce::Rectangle<int> body, int columnWidth);
/// The title, and a subtitle below it unless that is empty.
void drawSheetHeader(juce::Graphics&, juce::Rectangle<int> header, const juce::String& title,
                     const juce::String& subtitle);
void drawSectionLabel(juce::Graphics&, juce::Rectangle<int> area, const juce::String& text, int themeColourIndex);
/// DETAILS, SEND and SHARED, right-aligned in the area; a narrow area does not shrink them.
void drawShareSteps(juce::Graphics&, juce::Rectangle<int> area, std::array<StepState, 3> steps);
void drawCheckBox(juce::Graphics&, juce::Rectangle<float> box, bool ticked);
/// How the set will look to others. `playButton`, when given, receives the play button's box (empty without one).
void drawShareCard(juce::Graphics&, juce::Rectangle<int> card, int waveHeight, const std::vector<std::uint8_t>& peaks,
                   const std::string& drumKey, const std::string& name, const std::string& subtitle,
                   juce::Rectangle<int>* playButton, bool showPlayButton);

void styleSheetField(juce::TextEditor&, const juce::String& placeholder, bool multiLine);
/// A field that sits inside the tag box without a frame of its own.
void styleTagField(juce::TextEditor&);

/// Takes `height` off the top of what is left, or all that is left.
juce::Rectangle<int> sliceTop(juce::Rectangle<int>& rest, int height);

/// Lays the chips out from the top left of `rest`, at `left` and `width` wide, in rows that wrap before a chip would
/// overflow, and takes the rows they fill off `rest`.
void flowChips(juce::Rectangle<int>& rest, int left, int width,
               const std::vector<std::unique_ptr<widgets::B6Chip>>& chips);

} // namespace bt6::ui::community
