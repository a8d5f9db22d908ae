#pragma once

#include "ui/community/logic/ShareSheetModel.h"
#include "ui/community/share/HandleBox.h"
#include "ui/community/share/SendProgress.h"
#include "ui/community/share/ShareBlocked.h"
#include "ui/community/share/ShareSheetHooks.h"
#include "ui/community/share/TagEditor.h"
#include "ui/widgets/buttons/B6Chip.h"
#include "ui/widgets/buttons/B6IconButton.h"

#include <memory>
#include <vector>

namespace bt6::ui::community {

/// The modal sheet in which the user shares one set: how it will look to others, its name, drum, tags,
/// description, the handle it goes up under and the rights tick; then SHARE. While it is sent and afterwards the
/// send-progress or store-samples card covers the body. It edits the session's model, which outlives it, and calls
/// out only through its hooks. The share layer owns it. Message thread.
class ShareSheet final : public juce::Component, private juce::Timer {
public:
    ShareSheet(logic::ShareSheetModel& model, ShareSheetHooks hooks);
    ~ShareSheet() override;

    /// Mirrors the model into the children, lays out and repaints.
    void refresh();

    /// The centred panel.
    juce::Rectangle<int> panelBounds() const;

    void paint(juce::Graphics&) override;
    void resized() override;
    void mouseDown(const juce::MouseEvent&) override;
    bool keyPressed(const juce::KeyPress&) override;

    /// The sheet's fields, buttons and rows as last laid out, for the tests that drive and check them.
    juce::TextEditor& nameEditor() noexcept { return nameField; }
    juce::TextEditor& tagEditor() noexcept { return tagField; }
    juce::TextEditor& handleEditor() noexcept { return handleField; }
    widgets::B6Button& shareButton() noexcept { return share; }
    widgets::B6Button& saveButton() noexcept { return save; }
    const std::vector<std::unique_ptr<widgets::B6Chip>>& articulationChips() const noexcept { return artChips; }
    SendProgress& progressCard() noexcept { return progress; }
    ShareBlocked& blockedCard() noexcept { return blocked; }
    juce::Rectangle<int> rightsRow() const noexcept { return rights; }
    juce::Rectangle<int> playButton() const noexcept { return cardPlay; }

private:
    void timerCallback() override;
    void rebuildArtChips(bool visible);
    void commitTags();
    void saveHandle();
    void layoutForm(juce::Rectangle<int> panel);
    void paintForm(juce::Graphics&, juce::Rectangle<int> panel);
    bool editing() const;

    logic::ShareSheetModel& model;
    ShareSheetHooks hooks;
    bool seeded = false;
    widgets::B6IconButton closeButton{widgets::Icon::Close, "B6IconButton", widgets::B6IconButton::Variant::Framed};
    juce::TextEditor nameField;
    juce::TextEditor tagField;
    juce::TextEditor descriptionField;
    juce::TextEditor handleField;
    std::vector<std::unique_ptr<widgets::B6Chip>> drumChips;
    std::vector<std::unique_ptr<widgets::B6Chip>> artChips;
    std::vector<std::int32_t> artIds;
    widgets::B6Button save{"SAVE"};
    widgets::B6Button cancel{"CANCEL"};
    widgets::B6Button share{"SHARE", widgets::B6Button::Variant::Primary};
    SendProgress progress;
    ShareBlocked blocked;

    juce::Rectangle<int> card, cardPlay, previewRow, coverRow, coverBox, notesArea, nameRow, drumRow, tagsRow,
        suggestionRow, descriptionRow, rights;
    TagBoxLayout tagLayout;
    HandleBoxLayout handleLayout;
    std::vector<juce::Rectangle<int>> suggestionChips;
};

} // namespace bt6::ui::community
