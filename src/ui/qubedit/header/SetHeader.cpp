/*
 * Sets up the set editor's header controls, forwards their clicks to the owner and places them in
 * one row. `addTo` comes first, since it sets the fonts and the visibility that `layOut` measures
 * by. `layOut` also depends on the label texts, so it has to run again after `showTexts` changes
 * them.
 */
#include "ui/qubedit/header/SetHeader.h"

#include "core/Utf8.h"
#include "ui/qubedit/logic/NameRules.h"
#include "ui/widgets/theme/Theme.h"
#include "ui/widgets/theme/TypeSpec.h"

#include <algorithm>

namespace bt6::ui::qubedit {
namespace {

constexpr int buttonPx = 34;
constexpr int headerGapPx = 10;
constexpr int buttonGapPx = 6;
constexpr int autoSortGapPx = 16;

int labelWidth(const juce::Label& label)
{
    return textWidthCeil(label.getText(), label.getFont());
}

} // namespace

SetHeader::SetHeader(Owner& editor) : owner(editor) {}

void SetHeader::addTo(juce::Component& editor, bool shareable)
{
    for (auto* label : {&title, &summary}) {
        // Clicks on the labels pass through to the component beneath them.
        label->setInterceptsMouseClicks(false, false);
        editor.addAndMakeVisible(*label);
    }
    summary.setFont(makeFont({13.5f, 400, 0.0f}));
    title.setFont(makeFont(type::title));

    addDynamic.setTitle("Add a dynamic");
    addDynamic.setTooltip(core::utf8("Add a dynamic — splits the widest band"));
    addDynamic.onClick = [this] { owner.addDynamicPressed(); };
    editor.addAndMakeVisible(addDynamic);
    close.setTitle("Close");
    close.onClick = [this] { owner.closePressed(); };
    editor.addAndMakeVisible(close);
    newButton.setTooltip("Start an empty qub");
    newButton.onClick = [this] { owner.newPressed(); };
    resetButton.setTooltip("Discard every edit and reload the qub as it was opened");
    resetButton.onClick = [this] { owner.resetPressed(); };
    saveButton.setTooltip("Write this qub - Qub 6, FLAC inside");
    saveButton.onClick = [this] { owner.savePressed(); };
    shareButton.onClick = [this] { owner.sharePressed(); };
    // Added hidden and then shown only if shareable; `layOut` reads this visibility to decide
    // whether the button gets a slot.
    editor.addChildComponent(shareButton);
    shareButton.setVisible(shareable);
    addAudioButton.setTooltip("Extract hits live from the track, or from an audio file");
    addAudioButton.onClick = [this] { owner.addFromAudioPressed(addAudioButton); };
    editor.addAndMakeVisible(addAudioButton);
    autoSortButton.setTooltip("Sort by recorded attack strength within each articulation; preserve manual placements");
    autoSortButton.onClick = [this] { owner.autoSortPressed(); };
    editor.addAndMakeVisible(autoSortButton);
    for (auto* button : {&newButton, &resetButton, &saveButton})
        editor.addAndMakeVisible(*button);
}

void SetHeader::showTexts(const logic::QubEditModel& model)
{
    // Colours are fetched from the theme on each call, so calling this again also picks up a
    // changed theme.
    title.setColour(juce::Label::textColourId, themeColour(ThemeColour::textStrong));
    title.setText(model.name.empty() ? juce::String("No qub loaded") : core::utf8(model.name),
                  juce::dontSendNotification);
    summary.setColour(juce::Label::textColourId, themeColour(ThemeColour::textMuted));
    summary.setText(core::utf8(logic::setSummaryText(model.liveSampleCount, model.bands.size())),
                    juce::dontSendNotification);
}

// Cuts slots off the row, first from the right and then from the left. Each takes at most the
// width that remains, so in a narrow header the later ones, AUTO-SORT last, shrink to nothing
// first.
void SetHeader::layOut(juce::Rectangle<int> header)
{
    auto row = header;
    close.setBounds(row.removeFromRight(std::min(buttonPx, row.getWidth())).withSizeKeepingCentre(buttonPx, buttonPx));
    row.removeFromRight(std::min(headerGapPx, row.getWidth()));
    // Runs from right to left, so NEW ends up leftmost. A hidden button takes neither a slot nor a
    // gap.
    for (auto* button : {&saveButton, &shareButton, &addAudioButton, &resetButton, &newButton}) {
        if (!button->isVisible())
            continue;
        const auto slot = row.removeFromRight(std::min(button->bestWidth(), row.getWidth()));
        // Leaves 3 px above and below: a header 40 px high gives buttons of 34 px. The lower limit
        // of 0 prevents a negative height.
        button->setBounds(slot.withTrimmedTop(3).withHeight(std::max(0, header.getHeight() - 6)));
        row.removeFromRight(std::min(buttonGapPx, row.getWidth()));
    }
    // The title slot is the text plus 12 px, held between 120 and 360: a 90 px text gets 120, 200
    // gets 212 and 400 gets 360.
    title.setBounds(row.removeFromLeft(std::min(row.getWidth(), std::clamp(labelWidth(title) + 12, 120, 360))));
    summary.setBounds(row.removeFromLeft(std::min(row.getWidth(), labelWidth(summary) + 12)));
    addDynamic.setBounds(
        row.removeFromLeft(std::min(row.getWidth(), buttonPx)).withSizeKeepingCentre(buttonPx, buttonPx));
    row.removeFromLeft(std::min(autoSortGapPx, row.getWidth()));
    const auto sortSlot = row.removeFromLeft(std::min(autoSortButton.bestWidth(), row.getWidth()));
    autoSortButton.setBounds(sortSlot.withTrimmedTop(3).withHeight(std::max(0, header.getHeight() - 6)));
}

} // namespace bt6::ui::qubedit
